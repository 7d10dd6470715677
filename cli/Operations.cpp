/*
 * Carries out the commands that change the device, plus the query for the last fiscal session.
 * Each run function checks or gathers its input, opens the device through the Invocation, makes
 * one call and turns the answer into an exit code. Those that change something ask for
 * confirmation just before the call, and a step that fails ends the command with NoAnswer or with
 * what fail() returns. The byte arrays handed to the library are locals of the run function, so
 * they outlive the call that points into them. Activation, association and network settings also
 * go through the ParameterStore, which is saved before the question is put.
 */
#include "cli/Operations.h"

#include "cli/Commands.h"
#include "device/Cnpj.h"
#include "cli/ActivationCode.h"
#include "store/ConfRedeDocument.h"
#include "device/DeviceRules.h"
#include "cli/Invocation.h"
#include "cli/Output.h"
#include "store/ParameterStore.h"
#include "device/SignatureReader.h"
#include "device/StoredSale.h"
#include "store/StoredSettings.h"
#include "device/TestSale.h"
#include "device/Text.h"
#include "device/XmlFormatter.h"

#include <QJsonDocument>

namespace {

// The index comes from the answer itself, and value() gives an empty text when the answer is too
// short to have that field, so the JSON member is then an empty string.
QByteArray answerMessage(const AnswerFields& fields)
{
    return fields.items.value(fields.messageIndex());
}

// Both block requests take the same arguments; deactivation is the block request.
int blockRequest(Invocation& c, bool block, const QString& question, const QString& notice = {})
{
    if (!c.open())
        return NoAnswer;
    // Shown before the question, so the user has read it when answering. It goes to standard
    // error, which leaves standard output to the command's result.
    if (!notice.isEmpty())
        c.out().error(QString(notice).remove(QLatin1Char('\r')));
    if (!c.confirm(question))
        return NoAnswer;
    // Both library functions take just the session and the code, so one generic lambda serves
    // either; call() hands it the function that belongs to the SatFunction chosen below.
    const auto call = [](auto fn, int session, char* code) { return fn(session, code); };
    const std::optional<Answer> answer =
        block ? c.call<SatFunction::BloquearSAT>(call) : c.call<SatFunction::DesbloquearSAT>(call);
    if (!answer)
        return NoAnswer;
    // The success code depends on the request: 16000 answers a block, and so a deactivation too,
    // while 17000 answers an unblock. The other request's code would count as a refusal.
    return reportAnswer(c, *answer, block ? "16000" : "17000", answer->text());
}

} // namespace

void printAnswerJson(Invocation& c, const Answer& answer, int exit, const QJsonObject& extra)
{
    // An answer without a tax authority message still gets both members, as empty strings, so a
    // program reading the object can count on the keys.
    const std::optional<SefazMessage> sefaz = sefazMessage(answer.fields);
    QJsonObject object{{QStringLiteral("saida"), exit},
                       {QStringLiteral("retorno"), fromUtf8(answer.code())},
                       {QStringLiteral("mensagem"), fromUtf8(answerMessage(answer.fields))},
                       {QStringLiteral("sessao"), c.device().sessionNumber()},
                       {QStringLiteral("codigoSefaz"), sefaz ? fromUtf8(sefaz->code) : QString()},
                       {QStringLiteral("mensagemSefaz"), sefaz ? fromUtf8(sefaz->text) : QString()}};
    // Inserted last: a member of the command's own with the same name as a common one would
    // replace it.
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        object.insert(it.key(), it.value());
    c.out().text(stdout, safeJson(QJsonDocument(object).toJson(QJsonDocument::Indented)));
}

int reportAnswer(Invocation& c, const Answer& answer, const QByteArray& success, const QString& message,
                 const QJsonObject& extra)
{
    // The whole code must match. With success "16000", an answer of "16000" gives Success and one
    // of "16001" gives RefusedByDevice.
    const int exit = answer.code() == success ? Success : RefusedByDevice;
    // With --json a refusal also goes to standard output, since the object carries the exit code
    // in "saida". The message argument is not used here: "mensagem" is taken from the answer's own
    // field.
    if (c.json()) {
        printAnswerJson(c, answer, exit, extra);
        return exit;
    }
    // A refusal goes to standard error, as every failure.
    const auto line = [&](const QString& text) { exit == Success ? c.out().line(text) : c.out().error(text); };
    line(message);
    if (const std::optional<SefazMessage> sefaz = sefazMessage(answer.fields))
        line(QStringLiteral("SEFAZ %1: %2").arg(fromUtf8(sefaz->code), fromUtf8(sefaz->text)));
    return exit;
}

int runBlock(Invocation& c)
{
    return blockRequest(c, true, QStringLiteral("Bloquear o SAT?"));
}

int runUnblock(Invocation& c)
{
    return blockRequest(c, false, QStringLiteral("Desbloquear o SAT?"));
}

// Makes the same device call as runBlock; the question and the warning printed before it are what
// differ.
int runDeactivate(Invocation& c)
{
    return blockRequest(c, true, QStringLiteral("Desativar o SAT?"), kDeactivationWarning);
}

int runUpdate(Invocation& c)
{
    if (!c.open())
        return NoAnswer;
    if (!c.confirm(QStringLiteral("Atualizar o software básico do SAT?")))
        return NoAnswer;
    // The call lasts as long as the update.
    const std::optional<Answer> answer =
        c.call<SatFunction::AtualizarSoftwareSAT>([](auto fn, int session, char* code) { return fn(session, code); });
    if (!answer)
        return NoAnswer;
    return reportAnswer(c, *answer, "14000", answer->text());
}

int runChangeCode(Invocation& c)
{
    // The emergency choice has to reach three places alike: how open() takes the authorising code,
    // the wording of the question, and the option number sent with the call.
    const bool emergency = c.isSet(kEmergency);
    // The authorising code has no length rule of its own; the new one has the window's rules.
    if (!c.open({.lengthRule = false, .emergency = emergency}))
        return NoAnswer;
    // The new code comes from a variable, a file or a prompt, and is read after the authorising
    // one, so the two prompts keep a fixed order.
    const Secret typed = readSecret({kNewCodeVariable, c.optional(kNewCodeFile),
                                     QStringLiteral("novo-codigo-arquivo"), QStringLiteral("Novo código de ativação não informado"),
                                     "Novo código de ativação: ", "Confirme o novo código de ativação: "});
    if (!typed.text)
        return c.fail(typed.error);
    // Judged before the user is asked to confirm, so a code that breaks the rules or its
    // confirmation never reaches the device.
    if (const std::optional<QString> refusal = newCodeRefusal(*typed.text, typed.confirmation))
        return c.fail(*refusal);
    if (!c.confirm(emergency ? QStringLiteral("Trocar o código de ativação do SAT com o código de emergência?")
                             : QStringLiteral("Trocar o código de ativação do SAT?")))
        return NoAnswer;
    // Code and confirmation get the same trimming and the same conversion; treating one
    // differently could make two equal entries differ on the device. They stay in named variables
    // because the lambda passes pointers to their bytes.
    const QByteArray newCode = ansi(trimBlanks(*typed.text));
    const QByteArray confirmation = ansi(trimBlanks(typed.confirmation));
    const int option = codeChangeOption(emergency);
    const std::optional<Answer> answer =
        c.call<SatFunction::TrocarCodigoDeAtivacao>([&](auto fn, int session, char* code) {
            return fn(session, code, option, const_cast<char*>(newCode.constData()),
                      const_cast<char*>(confirmation.constData()));
        });
    if (!answer)
        return NoAnswer;
    return reportAnswer(c, *answer, "18000", answer->text());
}

// A query that changes nothing on the device, so there is no confirmation. The answer goes to
// showStoredAnswer instead of reportAnswer, with the file option it may be saved to.
int runFiscalSession(Invocation& c)
{
    if (!c.open())
        return NoAnswer;
    std::optional<QString> cfe;
    // Checked before the call, so an unusable file option ends the command without using the
    // device.
    if (!c.fileOption(kCfe, &cfe))
        return NoAnswer;
    const std::optional<Answer> answer = c.call<SatFunction::ConsultarUltimaSessaoFiscal>(
        [](auto fn, int session, char* code) { return fn(session, code); });
    if (!answer)
        return NoAnswer;
    return showStoredAnswer(c, *answer, cfe, QStringLiteral("A última sessão fiscal"));
}

int runEndToEnd(Invocation& c)
{
    const QStringList arguments = c.arguments();
    // Anything but exactly one argument leaves this empty, which the next test refuses together
    // with unknown words.
    const QString which = arguments.size() == 1 ? arguments.first() : QString();
    if (which != QLatin1String("ativacao") && which != QLatin1String("producao"))
        return c.fail(QStringLiteral("Diga qual teste: brevant fim-a-fim ativacao|producao"));
    const TestSaleKind variant = which == QLatin1String("producao") ? TestSaleKind::Production : TestSaleKind::Activation;
    std::optional<QString> cfe;
    if (!c.fileOption(kTestCfe, &cfe))
        return NoAnswer;
    if (c.isSet(kSignature) && c.isSet(kSignatureFile))
        return c.fail(QStringLiteral("Use --assinatura ou --assinatura-arquivo, não os dois."));

    // The code first, as the window asks it before its test dialog.
    if (!c.open())
        return NoAnswer;
    // The test's data as the window's test dialog fills it in: the stored values unless given.
    ParameterStore* stored = c.store();
    if (!stored)
        return NoAnswer;
    const ParameterStore& store = *stored;
    TestSaleData data;
    // An option given on the command line wins, even when it is empty; the stored value stands in
    // only when the option is absent.
    data.taxpayerCnpj = trimBlanks(c.optional(kCnpj).value_or(store.stringValue(ParameterField::CNPJContribuinte)));
    // These fields are filled for the production test alone; the activation test leaves them as
    // TestSaleData starts them. The IE has no stored value to fall back on.
    if (variant == TestSaleKind::Production) {
        data.ie = trimBlanks(c.value(kIe));
        data.cnpjSoftwareHouse = trimBlanks(c.optional(kCnpjSh).value_or(store.stringValue(ParameterField::CNPJSH)));
        // With the file option this holds the file's name for now, so the check below sees the
        // name. The text read from the file takes its place afterwards.
        data.signature = trimBlanks(c.isSet(kSignatureFile) ? c.value(kSignatureFile)
                                                                  : c.optional(kSignature).value_or(
                                                                        store.stringValue(ParameterField::Assinatura)));
    }
    if (const std::optional<QString> refusal = testDataRefusal(variant, data))
        return c.fail(*refusal);
    // The file is read once the other data has passed, and before the question, so an unreadable
    // file stops the command while nothing has been sent.
    if (variant == TestSaleKind::Production && c.isSet(kSignatureFile)) {
        const SignatureRead read = readSignatureFile(data.signature);
        if (!read.signature)
            return c.fail(read.error);
        data.signature = trimBlanks(*read.signature);
    }
    if (!c.confirm(QStringLiteral("Enviar a venda de teste ao SAT?")))
        return NoAnswer;
    const QByteArray sale = ansi(testSaleXml(variant, data));
    const std::optional<Answer> answer = c.call<SatFunction::TesteFimAFim>(
        [&](auto fn, int session, char* code) { return fn(session, code, const_cast<char*>(sale.constData())); });
    if (!answer)
        return NoAnswer;
    // A refusal is reported first, because the test's fields are required only of a successful
    // answer.
    if (answer->code() != "09000")
        return reportAnswer(c, *answer, "09000", answer->text());
    // Fields count from 0 and the last one needed is number 8, so nine are required. An answer of
    // eight, numbered 0 to 7, has no key and stops here; the at() calls below rely on this check.
    if (answer->fields.count() < 9)
        return c.fail(QStringLiteral("Resposta do SAT incompleta: o teste não traz o CF-e e a chave (campos 5 a 8)."));
    // Field 5 is the document in Base64. Its lines are split and joined again with CR LF, so the
    // saved file has one kind of line end whatever the device used.
    const QString document = withCrLf(splitLines(fromUtf8(QByteArray::fromBase64(answer->fields.items.at(5)))));
    // In the encoding the CF-e declares, as the window writes CFe.xml.
    if (cfe) {
        // When saving fails, its exit code ends the command and the answer is not reported.
        if (const int written = saveBytes(c, *cfe, document.toUtf8()); written != Success)
            return written;
    }
    QJsonObject extra{{QStringLiteral("numeroCFe"), fromUtf8(answer->fields.items.at(7))},
                      {QStringLiteral("chave"), fromUtf8(answer->fields.items.at(8))}};
    if (cfe)
        extra.insert(QStringLiteral("cfe"), *cfe);
    const int exit = reportAnswer(c, *answer, "09000", answer->text(), extra);
    // The document itself is printed only when it was not saved and the output is for a person;
    // with --json it would break the single object.
    if (!c.json() && !cfe) {
        QString shown;
        try {
            shown = formatXml(document);
        } catch (const XMLFormatError&) {
            // Not XML after all: the user still sees what the device sent.
            shown = document;
        }
        // The carriage returns put in for the file are taken out again, and printable() treats the
        // text before it reaches the terminal.
        c.out().text(stdout, printable(QString(shown).remove(QLatin1Char('\r'))));
    }
    return exit;
}

namespace {

// A CNPJ as typed at the shell: the punctuation the window's mask shows is not part of it.
QString cnpjDigits(const QString& typed)
{
    // For example, "12.345.678/0001-00" becomes "12345678000100". Only the outer blanks and these
    // three signs go; any other character stays for isValidCnpj to judge.
    QString digits = trimBlanks(typed);
    digits.remove(QLatin1Char('.')).remove(QLatin1Char('/')).remove(QLatin1Char('-'));
    return digits;
}

} // namespace

int runActivate(Invocation& c)
{
    // The code the device is to accept from now on, typed twice at a prompt.
    if (!c.open({.twice = true}))
        return NoAnswer;
    ParameterStore* store = c.store();
    if (!store)
        return NoAnswer;
    // The CNPJ and the UF default to the stored ones, as the page fills them in.
    const QString cnpj = cnpjDigits(c.optional(kCnpj).value_or(store->stringValue(ParameterField::CNPJContribuinte)));
    if (!isValidCnpj(cnpj))
        return c.fail(kInvalidCnpjMessage);
    // The position of the UF in the list, not its official code. When the option is set the stored
    // value is not consulted, so a mistyped UF is not silently replaced by an older one.
    std::optional<int> uf;
    if (c.isSet(kUf)) {
        uf = ufPosition(c.value(kUf));
    } else if (const std::optional<int> stored = store->optionalIntValue(ParameterField::uf);
               stored && *stored >= 0 && *stored < kUfCount) {
        uf = stored;
    }
    if (!uf)
        return c.fail(kInvalidUfMessage);
    // Kept before the device is asked, whatever it answers.
    storeActivation(*store, cnpj, *uf);
    // The store is written before the question, so the CNPJ and the UF stay saved even when the
    // user declines.
    c.saveStore();
    if (!c.confirm(QStringLiteral("Ativar o SAT para o CNPJ %1, UF %2?").arg(cnpj, ufLetters(*uf))))
        return NoAnswer;
    const QByteArray cnpjText = ansi(cnpj);
    // The device gets the UF's code, while the store and the question work with its position.
    const int cUF = ufCode(*uf);
    const std::optional<Answer> answer = c.call<SatFunction::AtivarSAT>([&](auto fn, int session, char* code) {
        // Here the subcommand stands between the session and the code, unlike in the other calls
        // of these commands.
        return fn(session, kAcSatSubCommand, code, const_cast<char*>(cnpjText.constData()), cUF);
    });
    if (!answer)
        return NoAnswer;
    return reportAnswer(c, *answer, "04000", activationMessage(answer->fields));
}

int runAssociate(Invocation& c)
{
    if (c.isSet(kSignature) && c.isSet(kSignatureFile))
        return c.fail(QStringLiteral("Use --assinatura ou --assinatura-arquivo, não os dois."));
    // Nothing is read before the command may act at all.
    if (!c.mayAct())
        return NoAnswer;
    ParameterStore* store = c.store();
    if (!store)
        return NoAnswer;
    // The taxpayer's CNPJ is checked and sent but not stored here; storeAssociation below gets the
    // software house's CNPJ and the signature.
    const QString taxpayerCnpj =
        cnpjDigits(c.optional(kCnpj).value_or(store->stringValue(ParameterField::CNPJContribuinte)));
    if (!isValidCnpj(taxpayerCnpj))
        return c.fail(kInvalidTaxpayerCnpjMessage);
    const QString cnpjSH = cnpjDigits(c.optional(kCnpjSh).value_or(store->stringValue(ParameterField::CNPJSH)));
    if (!isValidCnpj(cnpjSH))
        return c.fail(kInvalidSoftwareHouseCnpjMessage);
    // The signature's field: its text, or the name of the file it is read from.
    const bool fromFile = c.isSet(kSignatureFile);
    const QString field =
        fromFile ? c.value(kSignatureFile) : c.optional(kSignature).value_or(store->stringValue(ParameterField::Assinatura));
    QString signature;
    // A file is read before open(), so a wrong name ends the command before the device is opened.
    // Its text is used as readSignatureFile returns it; a typed or stored signature is trimmed.
    if (fromFile) {
        const SignatureRead read = readSignatureFile(field);
        if (!read.signature)
            return c.fail(read.error);
        signature = *read.signature;
    } else {
        signature = trimBlanks(field);
    }
    if (!c.open())
        return NoAnswer;
    // Must come before storeAssociation, or an empty field would replace the signature already
    // kept.
    if (trimBlanks(field).isEmpty())
        return c.fail(kEmptySignatureMessage);
    // Kept before the device is asked, whatever it answers.
    storeAssociation(*store, cnpjSH, signature);
    c.saveStore();
    if (!c.confirm(QStringLiteral("Associar a assinatura ao SAT (software house %1, contribuinte %2)?")
                       .arg(cnpjSH, taxpayerCnpj)))
        return NoAnswer;
    // One argument carries both numbers, and associationCnpjValue takes the software house's first
    // and the taxpayer's second.
    const QByteArray cnpjValue = ansi(associationCnpjValue(cnpjSH, taxpayerCnpj));
    const QByteArray signatureText = ansi(signature);
    const std::optional<Answer> answer = c.call<SatFunction::AssociarAssinatura>([&](auto fn, int session, char* code) {
        return fn(session, code, const_cast<char*>(cnpjValue.constData()),
                  const_cast<char*>(signatureText.constData()));
    });
    if (!answer)
        return NoAnswer;
    QString message;
    // associationMessage throws MissingField when the answer lacks a field it needs. The general
    // text then takes its place, so the return code is still judged and reported.
    try {
        message = associationMessage(answer->fields);
    } catch (const AnswerFields::MissingField&) {
        message = answer->text();
    }
    return reportAnswer(c, *answer, "13000", message);
}

int runNetwork(Invocation& c)
{
    // Collects only what the command line gives. An option left out stays unset here, and
    // storeNetwork later merges the choice into the stored settings.
    NetworkChoice choice;
    // The lists take only the page's values.
    const auto listValue = [&](const CommandOption& option, const QStringList& values,
                               std::optional<QString>* into) -> bool {
        // An absent option is no error: the target stays unset and the check passes.
        if (!c.isSet(option))
            return true;
        // Blanks and letter case are forgiven, and the form stored is the normalised one; the
        // error message quotes what was typed.
        const QString typed = c.value(option).trimmed().toUpper();
        if (!values.contains(typed)) {
            c.fail(QStringLiteral("Valor inválido para --%1: \"%2\" (%3).")
                        .arg(option.names.first(), c.value(option), values.join(QStringLiteral(", "))));
            return false;
        }
        *into = typed;
        return true;
    };
    if (!listValue(kInterfaceType, kInterfaceTypeValues, &choice.tipoInter) || !listValue(kLanType, kLanTypeValues, &choice.tipoLan))
        return NoAnswer;
    if (c.isSet(kProxy)) {
        bool ok = false;
        // toInt accepts the text only as a whole, so "1x" is refused, as is a number outside 0 to
        // kProxyModes - 1.
        const int mode = c.value(kProxy).trimmed().toInt(&ok);
        if (!ok || mode < 0 || mode >= kProxyModes)
            return c.fail(QStringLiteral("Valor inválido para --proxy: \"%1\" (0 nenhum, 1 com configuração, 2 "
                                          "transparente).")
                               .arg(c.value(kProxy)));
        choice.proxy = mode;
    }
    // The table pairs an option with its field, so a new text option needs only a new entry there.
    for (const NetworkTextOption& text : kNetworkTexts)
        if (c.isSet(text.option))
            choice.texts.append({text.field, c.value(text.option)});

    // Showing the document skips mayAct(), open() and the confirmation, as the device is not
    // involved.
    const bool show = c.isSet(kShowDocument);
    if (!show && !c.mayAct())
        return NoAnswer;
    // The proxy's password never from the command line.
    if (c.isSet(kProxyPasswordFile) || c.isSet(kProxyPassword) || !qEnvironmentVariableIsEmpty(kProxyPasswordVariable)) {
        const Secret password = readSecret({kProxyPasswordVariable, c.optional(kProxyPasswordFile),
                                            QStringLiteral("proxy-senha-arquivo"), QStringLiteral("Senha do proxy não informada"),
                                            "Senha do proxy: ", "Digite novamente a senha do proxy: "});
        if (!password.text)
            return c.fail(password.error);
        // Compared exactly, blanks included, as a blank may be part of a password.
        if (*password.text != password.confirmation)
            return c.fail(QStringLiteral("Erro na confirmação da senha do proxy."));
        choice.texts.append({ParameterField::proxy_senha, *password.text});
    }
    ParameterStore* store = c.store();
    if (!store)
        return NoAnswer;
    // Changes the store in memory; saveStore() further down is what keeps it, and the show path
    // returns before that. The document is built afterwards because it is made from the merged
    // store.
    storeNetwork(*store, choice);
    const QByteArray document = confRedeDocument(*store);
    if (show) {
        // The document that would be sent, its passwords hidden; nothing is stored or sent.
        const QString shown = fromUtf8(withHiddenPasswords(document));
        if (c.json())
            c.out().text(
                stdout,
                safeJson(
                    QJsonDocument(QJsonObject{{QStringLiteral("documento"), shown}}).toJson(QJsonDocument::Indented)));
        else
            c.out().line(shown);
        return Success;
    }
    if (!c.open())
        return NoAnswer;
    // Kept before the device is asked, whatever it answers.
    c.saveStore();
    if (!c.confirm(QStringLiteral("Enviar a configuração de rede ao SAT?")))
        return NoAnswer;
    const std::optional<Answer> answer = c.call<SatFunction::ConfigurarInterfaceDeRede>(
        [&](auto fn, int session, char* code) { return fn(session, code, const_cast<char*>(document.constData())); });
    if (!answer)
        return NoAnswer;
    QString message;
    // As for the association, an answer without the expected field falls back to its general text,
    // and the return code still decides the exit.
    try {
        message = networkMessage(answer->fields);
    } catch (const AnswerFields::MissingField&) {
        message = answer->text();
    }
    return reportAnswer(c, *answer, "12000", message);
}
