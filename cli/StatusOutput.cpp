#include "StatusOutput.h"

#include "StatusListing.h"
#include "Text.h"

#include <stdexcept>

QStringList listagemStatus(const CamposRetorno& campos, QString* motivo)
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

std::optional<QJsonObject> statusJson(const CamposRetorno& campos, QString* motivo)
{
    QJsonObject objeto;
    for (int i = StatusCampo::Primeiro; i < campos.count(); ++i) {
        const QByteArray& v = campos.items.at(i);
        const QString texto = fromUtf8(v);
        QJsonValue valor = texto;
        switch (tipoCampoStatus(i)) {
        case TipoCampoStatus::Texto: break;
        case TipoCampoStatus::DataHora:
            if (v.isEmpty())
                valor = QJsonValue::Null;
            else if (const auto t = lerDataHora(v))
                valor = t->toString(Qt::ISODate);
            break;
        case TipoCampoStatus::Data:
            if (v.isEmpty())
                valor = QJsonValue::Null;
            else if (const auto d = lerData(v))
                valor = d->toString(Qt::ISODate);
            break;
        case TipoCampoStatus::Memoria:
            if (v.isEmpty())
                valor = QJsonValue::Null;
            else if (const auto bytes = lerMemoria(v))
                valor = double(*bytes);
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

