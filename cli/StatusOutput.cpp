#include "StatusOutput.h"

#include "StatusListing.h"
#include "Text.h"

#include <stdexcept>

QStringList listagemStatus(const AnswerFields& campos, QString* motivo)
{
    QStringList linhas;
    for (int i = StatusCampo::Primeiro; i < campos.count(); ++i) {
        try {
            linhas << linhaStatus(i, campos.items.at(i));
        } catch (const std::invalid_argument&) {
            *motivo = QStringLiteral("Resposta do SAT ilegível: %1 não é um número (\"%2\").")
                          .arg(rotuloStatus(i), fromUtf8(campos.items.at(i)));
            break;
        }
    }
    return linhas;
}

namespace {

// An empty value is null, a value of its field's form its reading, any other its text.
template <typename Ler, typename Json>
QJsonValue lido(const QByteArray& v, const QString& texto, Ler ler, Json json)
{
    if (v.isEmpty())
        return QJsonValue::Null;
    const auto leitura = ler(v);
    return leitura ? json(*leitura) : QJsonValue(texto);
}

} // namespace

std::optional<QJsonObject> statusJson(const AnswerFields& campos, QString* motivo)
{
    QJsonObject objeto;
    for (int i = StatusCampo::Primeiro; i < campos.count(); ++i) {
        const QByteArray& v = campos.items.at(i);
        const QString texto = fromUtf8(v);
        QJsonValue valor = texto;
        switch (tipoCampoStatus(i)) {
        case TipoCampoStatus::Texto: break;
        case TipoCampoStatus::DataHora:
            valor = lido(v, texto, lerDataHora, [](const QDateTime& t) { return QJsonValue(t.toString(Qt::ISODate)); });
            break;
        case TipoCampoStatus::Data:
            valor = lido(v, texto, lerData, [](const QDate& d) { return QJsonValue(d.toString(Qt::ISODate)); });
            break;
        case TipoCampoStatus::Memoria:
            valor = lido(v, texto, lerMemoria, [](qint64 bytes) { return QJsonValue(double(bytes)); });
            break;
        case TipoCampoStatus::Estado: {
            const std::optional<int> n = lerEstado(v);
            if (!n) {
                *motivo = QStringLiteral("Resposta do SAT ilegível: ESTADO_OPERACAO não é um número (\"%1\").").arg(texto);
                return std::nullopt;
            }
            const std::optional<QString> nome = nomeEstado(*n);
            valor = QJsonObject{{QStringLiteral("codigo"), *n},
                                {QStringLiteral("nome"), nome ? QJsonValue(*nome) : QJsonValue(QJsonValue::Null)}};
            break;
        }
        }
        objeto.insert(rotuloStatus(i), valor);
    }
    return objeto;
}

