/*
 * Helpers the pages call through their context. A refused code is reported by checkedCode, which
 * codeFrom builds on, and both go through message for the box.
 */
#include "widgets/PageContext.h"

#include "device/DeviceRules.h"
#include "platform/ModalInteraction.h"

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

std::optional<QString> PageContext::checkedCode(const QString& typed) const
{
    if (std::optional<QString> code = activationCode(typed))
        return code;
    message(kShortCodeMessage);
    return std::nullopt;
}

std::optional<QString> PageContext::codeFrom(QLineEdit* field) const
{
    // On refusal checkedCode has already shown its message, so only the field is left to reset
    // here.
    if (std::optional<QString> code = checkedCode(field->text()))
        return code;
    field->clear();
    field->setFocus();
    return std::nullopt;
}
