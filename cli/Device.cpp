#include "Device.h"

Device::Device(std::chrono::milliseconds espera)
    : session_(sat_, {[this] { return sessoes_.geranumsessao(); }, false, false})
{
    session_.setLockWait(espera);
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
