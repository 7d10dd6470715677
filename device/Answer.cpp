/*
 * Turns raw bytes or a call's outcome into an Answer. The overload for outcomes deals with failed
 * calls and null answers itself and hands the rest to the one for bytes, which splits the fields
 * and sets `readable` or a reason.
 */
#include "device/Answer.h"

#include "device/ExtractStrings.h"
#include "device/StatusLine.h"
#include "device/Text.h"

QString Answer::text() const
{
    try {
        return codeAndMessage(fields);
    } catch (const AnswerFields::MissingField&) {
        return fromUtf8(code());
    }
}

Answer readAnswer(const QByteArray& raw, int longField)
{
    Answer r;
    // Stored before the split, because the views point into this copy.
    r.raw = raw;
    QList<QByteArrayView> views;
    splitDelimitedViews(CharSet{'|'}, CharSet{}, r.raw.constData(), &views);
    r.fields.items.reserve(views.size());
    for (qsizetype i = 0; i < views.size(); ++i) {
        if (i == longField) {
            // Kept as an offset into `raw`; the empty item holds the place, so later fields keep
            // their index.
            r.longFieldStart = views.at(i).data() - r.raw.constData();
            r.longFieldSize = views.at(i).size();
            r.fields.items.append(QByteArray());
        } else {
            r.fields.items.append(views.at(i).toByteArray());
        }
    }
    const QByteArray code = r.code();
    // A missing field 1 reads as empty and fails here too.
    bool digits = code.size() == 5;
    for (const char c : code)
        digits = digits && c >= '0' && c <= '9';
    if (!digits) {
        r.reason = QStringLiteral("Resposta do SAT ilegível: \"%1\"").arg(statusLineText(r.raw));
        return r;
    }
    r.readable = true;
    return r;
}

Answer readAnswer(const CallOutcome& outcome, SatFunction function, int longField)
{
    if (!outcome.answered()) {
        Answer r;
        r.status = outcome.status;
        r.reason = outcome.message;
        return r;
    }
    if (outcome.nullAnswer) {
        Answer r;
        r.reason = QStringLiteral("A DLL do SAT não devolveu resposta a \"%1\".")
                       .arg(QLatin1String(satFunctionName(function)));
        return r;
    }
    return readAnswer(outcome.answer, longField);
}
