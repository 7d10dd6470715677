/*
 * Runs the commands that ask the device for something and show what it said. Each one opens the
 * invocation, makes its call through it, compares the code in the answer with the one that means
 * success, and turns the result into an exit code. Opening must come before any call, because it
 * reads the activation code and loads the library; when it fails it has reported the reason
 * itself, so the commands just return NoAnswer. Results go to standard output as lines or as one
 * JSON object, or to a file the user named.
 */
#include "cli/Commands.h"

#include "device/DeviceRules.h"
#include "cli/Invocation.h"
#include "device/LogStream.h"
#include "device/LogView.h"
#include "cli/Metrics.h"
#include "cli/Operations.h"
#include "cli/Output.h"
#include "cli/StatusOutput.h"
#include "device/StoredSale.h"
#include "device/Text.h"
#include "cli/MonitoringCheck.h"
#include "platform/WholeFile.h"

#include "device/StatusListing.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Writes the content to the file the user named, made as it is written; exit 0, or 3 with the
// reason.
int saveContent(Invocation& c, const QString& path, const FileContent& content)
{
    QString reason;
    if (!writeWholeFile(path, content, &reason))
        return c.fail(QStringLiteral("Erro ao tentar salvar o arquivo: %1 (%2)").arg(path, reason));
    return Success;
}

// The two questions of a check, on an open device; nothing once the device was found busy with
// another process (reported: the status would only wait the same again).
std::optional<CheckAnswers> queryForCheck(Invocation& c)
{
    // The invocation must be open already, since the device exists only from then on.
    Device& d = c.device();
    CheckAnswers r;
    r.query = d.invoke<SatFunction::ConsultarSAT>([](auto fn, int s) { return fn(s); });
    // Only a busy device ends the check here. Any other failure stays in r.query for the caller to
    // judge, and the second question is still asked.
    if (r.query.busy()) {
        c.fail(r.query.reason);
        return std::nullopt;
    }
    const QByteArray& code = c.code();
    r.status = d.invoke<SatFunction::ConsultarStatusOperacional>(
        [&](auto fn, int session) { return fn(session, const_cast<char*>(code.constData())); });
    // The clock is read after both calls have ended, so the answers are judged against a moment
    // that is not earlier than they are, however long the calls waited.
    r.now = QDateTime::currentDateTime();
    return r;
}

} // namespace

int saveBytes(Invocation& c, const QString& path, const QByteArray& bytes)
{
    // The lambda holds only a reference to the bytes, which is enough because the content is
    // written before saveContent returns.
    return saveContent(c, path, FileContent([&bytes](const auto& write) { return write(bytes); }));
}

int runQuery(Invocation& c)
{
    if (!c.open())
        return NoAnswer;
    // This call takes no activation code, so the lambda leaves its third argument unused.
    const std::optional<Answer> answer =
        c.call<SatFunction::ConsultarSAT>([](auto fn, int session, char*) { return fn(session); });
    if (!answer)
        return NoAnswer;
    if (c.json())
        return reportAnswer(c, *answer, "08000", answer->text());
    c.out().line(answer->text());
    // An answer with another code is still printed as the result, on standard output; only the
    // exit code tells that the device refused.
    return answer->code() == "08000" ? Success : RefusedByDevice;
}

// The code is checked first, then the number of fields, because the listing reads up to
// StatusField::OperationState. Fields are numbered from 0, so the count of a short answer is also
// the index of the first missing field: with 3 fields, 0 to 2 are present and statusLabel(3) names
// the missing one.
int runStatus(Invocation& c)
{
    if (!c.open())
        return NoAnswer;
    const std::optional<Answer> answer = c.call<SatFunction::ConsultarStatusOperacional>(
        [](auto fn, int session, char* code) { return fn(session, code); });
    if (!answer)
        return NoAnswer;
    if (answer->code() != "10000") {
        c.out().error(answer->text());
        return RefusedByDevice;
    }
    // An answer of 10000 without every field of the listing is not a status the command can give.
    if (answer->fields.count() <= StatusField::OperationState)
        return c.fail(
            QStringLiteral("Resposta do SAT incompleta: %1 ausente.").arg(statusLabel(answer->fields.count())));
    if (c.isSet(kJson)) {
        QString reason;
        const std::optional<QJsonObject> object = statusJson(answer->fields, &reason);
        if (!object)
            return c.fail(reason);
        c.out().text(stdout, safeJson(QJsonDocument(*object).toJson(QJsonDocument::Indented)));
        return Success;
    }
    QString reason;
    // statusLines runs once, before the first line is printed, and may fill the reason while still
    // giving lines. Those are printed first, and the reason then decides the exit code.
    for (const QString& line : statusLines(answer->fields, &reason))
        c.out().line(line);
    return reason.isEmpty() ? Success : c.fail(reason);
}

int runLogs(Invocation& c)
{
    if (!c.open())
        return NoAnswer;
    std::optional<QString> path;
    // An empty file name is refused here, before the device is asked for the whole log.
    if (!c.fileOption(kLogOutputFile, &path))
        return NoAnswer;
    // The log (field 5) stays where it lies in the answer: it is decoded from there as it is written.
    const std::optional<Answer> answer =
        c.call<SatFunction::ExtrairLogs>([](auto fn, int session, char* code) { return fn(session, code); }, 5);
    if (!answer)
        return NoAnswer;
    if (answer->code() != "15000") {
        if (c.json())
            return reportAnswer(c, *answer, "15000", answer->text());
        c.out().error(answer->text());
        return RefusedByDevice;
    }
    // Field 5 is the sixth, so at least 6 fields are needed before longField can be used.
    if (answer->fields.count() <= 5)
        return c.fail(QStringLiteral("Resposta do SAT sem o log (campo 5)."));
    // This is a view into the answer and copies nothing, so the answer has to stay alive until the
    // log has been written.
    const QByteArrayView log = answer->longField();
    const LogPart part = c.isSet(kSuperlog) ? LogPart::SuperLog : LogPart::Whole;
    if (!path) {
        if (c.json()) {
            LogView view;
            {
                // The pieces are needed only while the view is built, and are released before the
                // object is printed.
                const LogPieces pieces(log);
                view = c.isSet(kSuperlog) ? superLog(pieces) : wholeLog(pieces);
            }
            printAnswerJson(c, *answer, Success, {{QStringLiteral("log"), view.shown}});
            return Success;
        }
        // What the log page shows, in UTF-8; a write that fails ends it, reported as any output error.
        writeLog(log, part, LogEncoding::Utf8, [&c](QByteArrayView bytes) { return c.out().bytes(bytes); });
        return Success;
    }
    // The file the log page saves.
    const int written = saveContent(c, *path, FileContent([&](const auto& write) {
                                   return writeLog(log, part, LogEncoding::Windows1252, write);
                               }));
    // After a failed write, fail has already printed a JSON object with the error, so this one is
    // printed only on success and standard output never carries two.
    if (written == Success && c.json())
        printAnswerJson(c, *answer, Success, {{QStringLiteral("arquivo"), *path}});
    return written;
}

int runSession(Invocation& c)
{
    const QStringList arguments = c.arguments();
    // Exactly one argument is accepted, and it is checked before opening, so a mistyped number
    // neither asks for the activation code nor loads the library.
    const std::optional<int> parsed = arguments.size() == 1 ? sessionToQuery(arguments.first()) : std::nullopt;
    if (!parsed)
        return c.fail(kInvalidSessionMessage);
    const int queriedSession = *parsed;
    if (!c.open())
        return NoAnswer;
    std::optional<QString> cfe;
    if (!c.fileOption(kCfe, &cfe))
        return NoAnswer;
    // Two session numbers are involved: s is the number of this call, queriedSession the one asked
    // about.
    const std::optional<Answer> answer = c.call<SatFunction::ConsultarNumeroSessao>(
        [&](auto fn, int s, char* code) { return fn(s, code, queriedSession); });
    if (!answer)
        return NoAnswer;
    return showStoredAnswer(c, *answer, cfe, QStringLiteral("A sessão %1").arg(queriedSession));
}

int showStoredAnswer(Invocation& c, const Answer& answer, const std::optional<QString>& cfe, const QString& whichSession)
{
    const QJsonObject stored{{QStringLiteral("resposta"), fromUtf8(answer.raw)}};
    // The device can answer about the query itself instead of giving the stored answer. The number
    // of the session just used tells the two apart, so no other call may come between the query
    // and this test.
    if (answeredAboutQuery(answer.fields, c.device().sessionNumber())) {
        if (c.json())
            printAnswerJson(c, answer, RefusedByDevice);
        else
            c.out().error(answer.text());
        return RefusedByDevice;
    }
    // In text form the stored answer is printed before the CF-e is considered, so it is shown even
    // when no file can be written. In JSON it waits for the single object printed at the end.
    if (!c.json())
        c.out().line(fromUtf8(answer.raw));
    if (!cfe) {
        if (c.json())
            printAnswerJson(c, answer, Success, stored);
        return Success;
    }
    // Only an answer with code 06000 is a sale with a CF-e to write. Anything else is refused with
    // nothing written, and the JSON object still carries the stored answer beside the error.
    if (answer.code() != "06000") {
        const QString reason = QStringLiteral("%1 não é de uma venda emitida (%2): nenhum CF-e gravado.")
                                   .arg(whichSession, fromUtf8(answer.code()));
        c.out().error(reason);
        if (c.json()) {
            QJsonObject o = stored;
            o.insert(QStringLiteral("erro"), reason);
            printAnswerJson(c, answer, RefusedByDevice, o);
        }
        return RefusedByDevice;
    }
    // The access key is at index 8, read further down, so a sale needs at least 9 fields.
    if (answer.fields.count() < 9)
        return c.fail(QStringLiteral("Resposta do SAT ilegível: a venda não traz a chave de acesso (campo 8)."));
    const int written = saveBytes(c, *cfe, withCrLf(storedSaleCfeLines(answer.raw)));
    if (written == Success && c.json()) {
        QJsonObject o = stored;
        o.insert(QStringLiteral("cfe"), *cfe);
        o.insert(QStringLiteral("chave"), fromUtf8(answer.fields.items.at(8)));
        printAnswerJson(c, answer, Success, o);
    }
    return written;
}

// The limits are read and checked before the device is opened, so a bad value costs no call. The
// exit code is the state that evaluate found.
int runCheck(Invocation& c)
{
    CheckLimits limits;
    for (const LimitOption& l : kLimitOptions) {
        if (!c.isSet(l.option))
            continue;
        bool ok = false;
        const double given = c.value(l.option).toDouble(&ok);
        // Stored before it is checked, which does no harm because a refused value returns before
        // the limits are used. As an example, 150 is refused for an option whose value is named
        // PCT and accepted for the others, which go up to 1e9.
        limits.*l.value = given;
        // "nan" and "inf" read as numbers, and would make every comparison false; a percentage
        // goes up to 100.
        const double maximum = l.option.valueName == QLatin1String("PCT") ? 100 : 1e9;
        if (!ok || !std::isfinite(given) || given < 0 || given > maximum)
            return c.fail(QStringLiteral("Valor inválido para --%1: \"%2\"").arg(l.option.names.first(), c.value(l.option)));
    }
    if (!c.open())
        return NoAnswer;
    const std::optional<CheckAnswers> r = queryForCheck(c);
    if (!r)
        return NoAnswer;
    const CheckResult v = evaluate(r->query, r->status, r->now, limits);
    if (c.json())
        c.out().text(stdout, checkJson(v));
    else
        c.out().line(v.line);
    return v.state;
}

int runMetrics(Invocation& c)
{
    // Started before anything else, so the duration includes reading the code, loading the library
    // and waiting for the device, not just the calls.
    QElapsedTimer timer;
    timer.start();
    std::optional<QString> path;
    if (!c.fileOption(kMetricsOutputFile, &path))
        return NoAnswer;
    // A check that fails still says so ("respondeu" 0), its reason on standard error; in JSON,
    // in the object, since the agent that reads it takes standard error for output too.
    const bool json = c.isSet(kJsonMetrics);
    QStringList failures;
    // From here fail adds its reasons to the list instead of printing them. The file name was
    // checked earlier, so an empty one is still reported in the usual way.
    if (json)
        c.keepFailures(&failures);
    std::optional<CheckAnswers> r;
    if (c.open())
        r = queryForCheck(c);
    // Failures must be printed again from here on: the list is local to this function, and a
    // failed write of the file below has to reach the user.
    c.keepFailures(nullptr);
    int exitCode = Success;
    if (r) {
        // Both answers are looked at, so two failures give two messages. In JSON nothing is
        // printed here, as metricsJson is given the same answers. The metrics are written in
        // either case, with NoAnswer as the exit code.
        for (const QString& reason : {queryFailure(r->query), statusFailure(r->status)}) {
            if (!reason.isEmpty()) {
                if (!json)
                    c.out().error(reason);
                exitCode = NoAnswer;
            }
        }
    } else {
        exitCode = NoAnswer;
    }
    const std::chrono::milliseconds duration(timer.elapsed());
    QString text;
    if (json)
        text = safeJson(QJsonDocument(r ? metricsJson(*r, duration)
                                           : metricsJsonWithoutAnswers(failures.join(QStringLiteral("; ")), duration))
                               .toJson(QJsonDocument::Indented));
    else
        text = r ? metricsText(*r, duration) : metricsTextWithoutAnswers(duration);
    if (!path) {
        c.out().text(stdout, text);
        return exitCode;
    }
    const int written = saveBytes(c, *path, text.toUtf8());
    // A failed write decides the exit code; otherwise the result of the check does, so a file
    // written in full can still come with NoAnswer.
    return written != Success ? written : exitCode;
}
