/*
 * Gives a page its titled messages, paths inside filesDir, a checked code from an input field and
 * ANSI encoding.
 */
#include "PageContext.h"

#include "AnsiCodePage.h"
#include "ModalInteraction.h"
#include "Text.h"

#include <QDir>
#include <QLineEdit>

void PageContext::message(const QString& text) const
{
    ui.message(appTitle, text);
}

QString PageContext::file(const QString& name) const
{
    return QDir(filesDir).filePath(name);
}

std::optional<QString> PageContext::codeFrom(QLineEdit* field) const
{
    const QString code = trimBlanks(field->text());
    // Counted after trimming, so padding cannot make up the eight characters; a shorter code
    // empties the field for retyping.
    if (code.size() >= 8)
        return code;
    message(kCodigoCurto);
    field->clear();
    field->setFocus();
    return std::nullopt;
}

QByteArray ansi(const QString& text)
{
    return AnsiCodePage::encode(text);
}
