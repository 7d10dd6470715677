/*
 * Opens the device's library and makes one call at a time, turning what comes back into a
 * Resposta. After abrir(), chamar() takes a new session number, passes the call to callDevice and
 * gives the bytes to lerResposta(), which splits and judges them. A failure leaves obtida false
 * and its reason in motivo.
 */
#include "Runner.h"

#include "DeviceLock.h"
#include "ExtractStrings.h"
#include "StatusLine.h"
#include "Text.h"

QString Resposta::texto() const
{
    try {
        return mensagemComum(campos);
    } catch (const CamposRetorno::MissingField&) {
        return fromUtf8(codigo());
    }
}

Resposta lerResposta(const QByteArray& bruta)
{
    Resposta r;
    r.bruta = bruta;
    ExtractStrings2(CharSet{'|'}, CharSet{}, r.bruta.constData(), &r.campos.items);
    // Field 1 is the text after the first bar: "123456|08000|..." gives "08000". A missing field
    // gives an empty text, which fails the length test.
    const QByteArray codigo = r.codigo();
    bool digitos = codigo.size() == 5;
    for (const char c : codigo)
        digitos = digitos && c >= '0' && c <= '9';
    if (!digitos) {
        r.motivo = QStringLiteral("Resposta do SAT ilegível: \"%1\"").arg(statusLineText(r.bruta));
        return r;
    }
    r.obtida = true;
    return r;
}

bool Runner::abrir(const QString& caminho, QString* motivo)
{
    QString razao;
    if (!sat_.load(caminho, &razao)) {
        *motivo = QStringLiteral("Erro ao carregar a DLL: %1 (%2)").arg(caminho, razao);
        return false;
    }
    sat_.bind();
    return true;
}

Resposta Runner::chamar(const char* name, const void* entry, const SatCall& call)
{
    Resposta r;
    // Once a call has crashed, the library's state is unknown, so this Runner refuses further
    // calls for good.
    if (falha_) {
        r.motivo = QStringLiteral("A DLL do SAT falhou numa chamada anterior e não será mais chamada.");
        return r;
    }
    if (!sat_.loaded() || !entry) {
        r.motivo = QStringLiteral("Função \"%1\" não encontrada na DLL do SAT.").arg(QLatin1String(name));
        return r;
    }
    // Taken after the checks above, so a refused call uses up no session number.
    sessaoAtual_ = sessoes_.geranumsessao();
    const DeviceCallResult result = callDevice(sat_, call, sessaoAtual_.toInt(), espera_);
    switch (result.status) {
    case DeviceCallResult::Status::Answered: break;
    case DeviceCallResult::Status::Busy: r.motivo = kSatOcupado; return r;
    case DeviceCallResult::Status::LockFailed:
        r.motivo = QStringLiteral("Não foi possível obter o bloqueio do SAT: ") + result.error;
        return r;
    case DeviceCallResult::Status::Crashed:
        falha_ = result.fault;
        r.motivo = QStringLiteral("A DLL do SAT falhou durante \"%1\" (sinal %2). Nenhuma resposta foi recebida.")
                       .arg(QLatin1String(name))
                       .arg(result.fault);
        return r;
    }
    if (result.nullAnswer) {
        r.motivo = QStringLiteral("A DLL do SAT não devolveu resposta a \"%1\".").arg(QLatin1String(name));
        return r;
    }
    return lerResposta(result.answer);
}
