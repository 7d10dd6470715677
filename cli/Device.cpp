#include "Device.h"

Device::Device(std::chrono::milliseconds espera)
    : session_(sat_, {[this] { return sessoes_.draw(); }, false, false, true}),
      prazo_(std::chrono::steady_clock::now() + espera)
{
}

bool Device::abrir(const QString& caminho, QString* motivo)
{
    QString razao;
    if (!sat_.load(caminho, &razao)) {
        *motivo = QStringLiteral("Erro ao carregar a DLL: %1 (%2)").arg(caminho, razao);
        return false;
    }
    sat_.bind();
    return true;
}
