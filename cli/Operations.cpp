#include "Operations.h"

#include "Commands.h"
#include "Cnpj.h"
#include "CodigoAtivacao.h"
#include "ConfRedeDocument.h"
#include "DeviceRules.h"
#include "Invocation.h"
#include "Output.h"
#include "ParameterStore.h"
#include "SignatureReader.h"
#include "StoredSale.h"
#include "StoredSettings.h"
#include "TestSale.h"
#include "Text.h"
#include "XmlFormatter.h"

#include <QJsonDocument>

namespace {

QByteArray answerMessage(const AnswerFields& campos)
{
    return campos.items.value(campos.hasExtraCode() ? 3 : 2);
}

// Both block requests take the same arguments; deactivation is the block request.
int blockRequest(Invocation& c, bool block, const QString& question, const QString& notice = {})
{
    if (!c.open())
        return SemResposta;
    if (!notice.isEmpty())
        erro(QString(notice).remove(QLatin1Char('\r')));
    if (!c.confirm(question))
        return SemResposta;
    const QByteArray& code = c.codigo();
    const auto call = [&](auto fn, int sessao) { return fn(sessao, const_cast<char*>(code.constData())); };
    const Resposta answer = block ? c.device().chamar<SatFunction::BloquearSAT>(call)
                                  : c.device().chamar<SatFunction::DesbloquearSAT>(call);
    if (!answer.obtida)
        return c.falha(answer.motivo);
    return reportAnswer(c, answer, block ? "16000" : "17000", answer.texto());
}

} // namespace

void printAnswerJson(Invocation& c, const Resposta& answer, int exit, const QJsonObject& extra)
{
    const std::optional<SefazMessage> sefaz = sefazMessage(answer.campos);
    QJsonObject object{{QStringLiteral("saida"), exit},
                       {QStringLiteral("retorno"), fromUtf8(answer.codigo())},
                       {QStringLiteral("mensagem"), fromUtf8(answerMessage(answer.campos))},
                       {QStringLiteral("sessao"), c.device().sessaoAtual()},
                       {QStringLiteral("codigoSefaz"), sefaz ? fromUtf8(sefaz->code) : QString()},
                       {QStringLiteral("mensagemSefaz"), sefaz ? fromUtf8(sefaz->text) : QString()}};
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        object.insert(it.key(), it.value());
    escrever(stdout, jsonSeguro(QJsonDocument(object).toJson(QJsonDocument::Indented)));
}

int reportAnswer(Invocation& c, const Resposta& answer, const QByteArray& success, const QString& message,
                 const QJsonObject& extra)
{
    const int exit = answer.codigo() == success ? Sucesso : RecusadoPeloSat;
    if (c.json()) {
        printAnswerJson(c, answer, exit, extra);
        return exit;
    }
    const auto line = exit == Sucesso ? saida : erro;
    line(message);
    if (const std::optional<SefazMessage> sefaz = sefazMessage(answer.campos))
        line(QStringLiteral("SEFAZ %1: %2").arg(fromUtf8(sefaz->code), fromUtf8(sefaz->text)));
    return exit;
}

int runBloquear(Invocation& c)
{
    return blockRequest(c, true, QStringLiteral("Bloquear o SAT?"));
}

int runDesbloquear(Invocation& c)
{
    return blockRequest(c, false, QStringLiteral("Desbloquear o SAT?"));
}

int runDesativar(Invocation& c)
{
    return blockRequest(c, true, QStringLiteral("Desativar o SAT?"), kAvisoDesativacao);
}

int runAtualizar(Invocation& c)
{
    if (!c.open())
        return SemResposta;
    if (!c.confirm(QStringLiteral("Atualizar o software básico do SAT?")))
        return SemResposta;
    const QByteArray& code = c.codigo();
    // The call lasts as long as the update.
    const Resposta answer = c.device().chamar<SatFunction::AtualizarSoftwareSAT>(
        [&](auto fn, int sessao) { return fn(sessao, const_cast<char*>(code.constData())); });
    if (!answer.obtida)
        return c.falha(answer.motivo);
    return reportAnswer(c, answer, "14000", answer.texto());
}

int runTrocarCodigo(Invocation& c)
{
    const bool emergency = c.isSet(kEmergencia);
    // The authorising code has no length rule of its own; the new one has the window's rules.
    if (!c.open({.lengthRule = false, .emergency = emergency}))
        return SemResposta;
    const Secret typed = readSecret({kVariavelNovoCodigo, c.optional(kNovoCodigoArquivo),
                                     QStringLiteral("novo-codigo-arquivo"), QStringLiteral("Novo código de ativação não informado"),
                                     "Novo código de ativação: ", "Confirme o novo código de ativação: "});
    if (!typed.text)
        return c.falha(typed.error);
    if (const std::optional<QString> refusal = newCodeRefusal(*typed.text, typed.confirmation))
        return c.falha(*refusal);
    if (!c.confirm(emergency ? QStringLiteral("Trocar o código de ativação do SAT com o código de emergência?")
                             : QStringLiteral("Trocar o código de ativação do SAT?")))
        return SemResposta;
    const QByteArray& code = c.codigo();
    const QByteArray newCode = ansi(trimBlanks(*typed.text));
    const QByteArray confirmation = ansi(trimBlanks(typed.confirmation));
    const int option = codeChangeOption(emergency);
    const Resposta answer = c.device().chamar<SatFunction::TrocarCodigoDeAtivacao>([&](auto fn, int sessao) {
        return fn(sessao, const_cast<char*>(code.constData()), option, const_cast<char*>(newCode.constData()),
                  const_cast<char*>(confirmation.constData()));
    });
    if (!answer.obtida)
        return c.falha(answer.motivo);
    return reportAnswer(c, answer, "18000", answer.texto());
}

int runSessaoFiscal(Invocation& c)
{
    if (!c.open())
        return SemResposta;
    const std::optional<QString> cfe = c.optional(kCfe);
    if (cfe && cfe->isEmpty())
        return c.falha(kSemNomeArquivo);
    const QByteArray& code = c.codigo();
    const Resposta answer = c.device().chamar<SatFunction::ConsultarUltimaSessaoFiscal>(
        [&](auto fn, int sessao) { return fn(sessao, const_cast<char*>(code.constData())); });
    return mostrarGuardada(c, answer, cfe, QStringLiteral("A última sessão fiscal"));
}

int runFimAFim(Invocation& c)
{
    const QStringList arguments = c.arguments();
    const QString which = arguments.size() == 1 ? arguments.first() : QString();
    if (which != QLatin1String("ativacao") && which != QLatin1String("producao"))
        return c.falha(QStringLiteral("Diga qual teste: brevant fim-a-fim ativacao|producao"));
    const VendaTeste variant = which == QLatin1String("producao") ? VendaTeste::Producao : VendaTeste::Ativacao;
    const std::optional<QString> cfe = c.optional(kCfeTeste);
    if (cfe && cfe->isEmpty())
        return c.falha(kSemNomeArquivo);
    if (c.isSet(kAssinatura) && c.isSet(kAssinaturaArquivo))
        return c.falha(QStringLiteral("Use --assinatura ou --assinatura-arquivo, não os dois."));

    // The code first, as the window asks it before its test dialog.
    if (!c.open())
        return SemResposta;
    // The test's data as the window's test dialog fills it in: the stored values unless given.
    ParameterStore* stored = c.store();
    if (!stored)
        return SemResposta;
    const ParameterStore& store = *stored;
    DadosVendaTeste data;
    data.cnpjContribuinte = trimBlanks(c.optional(kCnpj).value_or(store.FieldAsString(Campo::CNPJContribuinte)));
    if (variant == VendaTeste::Producao) {
        data.ie = trimBlanks(c.value(kIe));
        data.cnpjSoftwareHouse = trimBlanks(c.optional(kCnpjSh).value_or(store.FieldAsString(Campo::CNPJSH)));
        data.assinatura = trimBlanks(c.isSet(kAssinaturaArquivo) ? c.value(kAssinaturaArquivo)
                                                                  : c.optional(kAssinatura).value_or(
                                                                        store.FieldAsString(Campo::Assinatura)));
    }
    if (const std::optional<QString> refusal = testDataRefusal(variant, data))
        return c.falha(*refusal);
    if (variant == VendaTeste::Producao && c.isSet(kAssinaturaArquivo)) {
        const SignatureRead read = readSignatureFile(data.assinatura);
        if (!read.signature)
            return c.falha(read.error);
        data.assinatura = trimBlanks(*read.signature);
    }
    if (!c.confirm(QStringLiteral("Enviar a venda de teste ao SAT?")))
        return SemResposta;
    const QByteArray& code = c.codigo();
    const QByteArray sale = ansi(geravendateste(variant, data));
    const Resposta answer = c.device().chamar<SatFunction::TesteFimAFim>([&](auto fn, int sessao) {
        return fn(sessao, const_cast<char*>(code.constData()), const_cast<char*>(sale.constData()));
    });
    if (!answer.obtida)
        return c.falha(answer.motivo);
    if (answer.codigo() != "09000")
        return reportAnswer(c, answer, "09000", answer.texto());
    if (answer.campos.count() < 9)
        return c.falha(QStringLiteral("Resposta do SAT incompleta: o teste não traz o CF-e e a chave (campos 5 a 8)."));
    const QString document = comCrLf(linhas(fromUtf8(QByteArray::fromBase64(answer.campos.items.at(5)))));
    // In the encoding the CF-e declares, as the window writes CFe.xml.
    if (cfe) {
        if (const int written = gravarArquivo(c, *cfe, document.toUtf8()); written != Sucesso)
            return written;
    }
    QJsonObject extra{{QStringLiteral("numeroCFe"), fromUtf8(answer.campos.items.at(7))},
                      {QStringLiteral("chave"), fromUtf8(answer.campos.items.at(8))}};
    if (cfe)
        extra.insert(QStringLiteral("cfe"), *cfe);
    const int exit = reportAnswer(c, answer, "09000", answer.texto(), extra);
    if (!c.json() && !cfe) {
        QString shown;
        try {
            shown = FormatXMLString(document);
        } catch (const XMLFormatError&) {
            // Not XML after all: the user still sees what the device sent.
            shown = document;
        }
        escrever(stdout, printable(QString(shown).remove(QLatin1Char('\r'))));
    }
    return exit;
}

namespace {

// A CNPJ as typed at the shell: the punctuation the window's mask shows is not part of it.
QString cnpjDigits(const QString& typed)
{
    QString digits = trimBlanks(typed);
    digits.remove(QLatin1Char('.')).remove(QLatin1Char('/')).remove(QLatin1Char('-'));
    return digits;
}

} // namespace

int runAtivar(Invocation& c)
{
    // The code the device is to accept from now on, typed twice at a prompt.
    if (!c.open({.twice = true}))
        return SemResposta;
    ParameterStore* store = c.store();
    if (!store)
        return SemResposta;
    // The CNPJ and the UF default to the stored ones, as the page fills them in.
    const QString cnpj = cnpjDigits(c.optional(kCnpj).value_or(store->FieldAsString(Campo::CNPJContribuinte)));
    if (!isCNPJ(cnpj))
        return c.falha(kCnpjInvalido);
    std::optional<int> uf;
    if (c.isSet(kUf)) {
        uf = ufPosition(c.value(kUf));
    } else if (const std::optional<int> stored = store->FieldAsOptionalInteger(Campo::uf);
               stored && *stored >= 0 && *stored < kUfCount) {
        uf = stored;
    }
    if (!uf)
        return c.falha(kUfInvalida);
    // Kept before the device is asked, whatever it answers.
    storeActivation(*store, cnpj, *uf);
    c.saveStore();
    if (!c.confirm(QStringLiteral("Ativar o SAT para o CNPJ %1, UF %2?").arg(cnpj, ufLetters(*uf))))
        return SemResposta;
    const QByteArray& code = c.codigo();
    const QByteArray cnpjText = ansi(cnpj);
    const int cUF = ufCode(*uf);
    const Resposta answer = c.device().chamar<SatFunction::AtivarSAT>([&](auto fn, int sessao) {
        return fn(sessao, kAtivacaoAcSat, const_cast<char*>(code.constData()), const_cast<char*>(cnpjText.constData()),
                  cUF);
    });
    if (!answer.obtida)
        return c.falha(answer.motivo);
    return reportAnswer(c, answer, "04000", activationMessage(answer.campos));
}

int runAssociar(Invocation& c)
{
    if (c.isSet(kAssinatura) && c.isSet(kAssinaturaArquivo))
        return c.falha(QStringLiteral("Use --assinatura ou --assinatura-arquivo, não os dois."));
    // Nothing is read before the command may act at all.
    if (!c.mayAct())
        return SemResposta;
    ParameterStore* store = c.store();
    if (!store)
        return SemResposta;
    const QString cnpjContribuinte =
        cnpjDigits(c.optional(kCnpj).value_or(store->FieldAsString(Campo::CNPJContribuinte)));
    if (!isCNPJ(cnpjContribuinte))
        return c.falha(kCnpjContribuinteInvalido);
    const QString cnpjSH = cnpjDigits(c.optional(kCnpjSh).value_or(store->FieldAsString(Campo::CNPJSH)));
    if (!isCNPJ(cnpjSH))
        return c.falha(kCnpjSoftwareHouseInvalido);
    // The signature's field: its text, or the name of the file it is read from.
    const bool fromFile = c.isSet(kAssinaturaArquivo);
    const QString field =
        fromFile ? c.value(kAssinaturaArquivo) : c.optional(kAssinatura).value_or(store->FieldAsString(Campo::Assinatura));
    QString signature;
    if (fromFile) {
        const SignatureRead read = readSignatureFile(field);
        if (!read.signature)
            return c.falha(read.error);
        signature = *read.signature;
    } else {
        signature = trimBlanks(field);
    }
    if (!c.open())
        return SemResposta;
    if (trimBlanks(field).isEmpty())
        return c.falha(kAssinaturaVazia);
    // Kept before the device is asked, whatever it answers.
    storeAssociation(*store, cnpjSH, signature);
    c.saveStore();
    if (!c.confirm(QStringLiteral("Associar a assinatura ao SAT (software house %1, contribuinte %2)?")
                       .arg(cnpjSH, cnpjContribuinte)))
        return SemResposta;
    const QByteArray& code = c.codigo();
    const QByteArray cnpjValue = ansi(associationCnpjValue(cnpjSH, cnpjContribuinte));
    const QByteArray signatureText = ansi(signature);
    const Resposta answer = c.device().chamar<SatFunction::AssociarAssinatura>([&](auto fn, int sessao) {
        return fn(sessao, const_cast<char*>(code.constData()), const_cast<char*>(cnpjValue.constData()),
                  const_cast<char*>(signatureText.constData()));
    });
    if (!answer.obtida)
        return c.falha(answer.motivo);
    QString message;
    try {
        message = associationMessage(answer.campos);
    } catch (const AnswerFields::MissingField&) {
        message = answer.texto();
    }
    return reportAnswer(c, answer, "13000", message);
}

int runRede(Invocation& c)
{
    NetworkChoice choice;
    // The lists take only the page's values.
    const auto listValue = [&](const CommandOption& option, const QStringList& values,
                               std::optional<QString>* into) -> bool {
        if (!c.isSet(option))
            return true;
        const QString typed = c.value(option).trimmed().toUpper();
        if (!values.contains(typed)) {
            c.falha(QStringLiteral("Valor inválido para --%1: \"%2\" (%3).")
                        .arg(option.names.first(), c.value(option), values.join(QStringLiteral(", "))));
            return false;
        }
        *into = typed;
        return true;
    };
    if (!listValue(kTipoInter, kTipoInterValues, &choice.tipoInter) || !listValue(kTipoLan, kTipoLanValues, &choice.tipoLan))
        return SemResposta;
    if (c.isSet(kProxy)) {
        bool ok = false;
        const int mode = c.value(kProxy).trimmed().toInt(&ok);
        if (!ok || mode < 0 || mode >= kProxyModes)
            return c.falha(QStringLiteral("Valor inválido para --proxy: \"%1\" (0 nenhum, 1 com configuração, 2 "
                                          "transparente).")
                               .arg(c.value(kProxy)));
        choice.proxy = mode;
    }
    for (const NetworkTextOption& text : kNetworkTexts)
        if (c.isSet(text.option))
            choice.texts.append({text.field, c.value(text.option)});

    const bool show = c.isSet(kMostrar);
    if (!show && !c.mayAct())
        return SemResposta;
    // The proxy's password never from the command line.
    if (c.isSet(kProxySenhaArquivo) || c.isSet(kProxySenha) || !qEnvironmentVariableIsEmpty(kVariavelSenhaProxy)) {
        const Secret password = readSecret({kVariavelSenhaProxy, c.optional(kProxySenhaArquivo),
                                            QStringLiteral("proxy-senha-arquivo"), QStringLiteral("Senha do proxy não informada"),
                                            "Senha do proxy: ", "Digite novamente a senha do proxy: "});
        if (!password.text)
            return c.falha(password.error);
        if (*password.text != password.confirmation)
            return c.falha(QStringLiteral("Erro na confirmação da senha do proxy."));
        choice.texts.append({Campo::proxy_senha, *password.text});
    }
    ParameterStore* store = c.store();
    if (!store)
        return SemResposta;
    storeNetwork(*store, choice);
    const QByteArray document = geraxml(*store);
    if (show) {
        // The document that would be sent, its passwords hidden; nothing is stored or sent.
        const QString shown = fromUtf8(withHiddenPasswords(document));
        if (c.json())
            escrever(stdout, jsonSeguro(QJsonDocument(QJsonObject{{QStringLiteral("documento"), shown}})
                                            .toJson(QJsonDocument::Indented)));
        else
            saida(shown);
        return Sucesso;
    }
    if (!c.open())
        return SemResposta;
    // Kept before the device is asked, whatever it answers.
    c.saveStore();
    if (!c.confirm(QStringLiteral("Enviar a configuração de rede ao SAT?")))
        return SemResposta;
    const QByteArray& code = c.codigo();
    const Resposta answer = c.device().chamar<SatFunction::ConfigurarInterfaceDeRede>([&](auto fn, int sessao) {
        return fn(sessao, const_cast<char*>(code.constData()), const_cast<char*>(document.constData()));
    });
    if (!answer.obtida)
        return c.falha(answer.motivo);
    QString message;
    try {
        message = networkMessage(answer.campos);
    } catch (const AnswerFields::MissingField&) {
        message = answer.texto();
    }
    return reportAnswer(c, answer, "12000", message);
}
