#pragma once

#include "device/DeviceRules.h"
#include "device/Text.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class CallSequence;
class ModalInteraction;
class PageFrame;
class QLineEdit;
class ParameterStore;
class CodePromptDialog;
struct SatLibrary;
struct LastCall;

// What the main window lends every page: built once, before the pages, and copied into each.
// A page knows the program only through this, so it can be built and tested alone.
struct PageContext {
    CallSequence& calls;
    ParameterStore& store;
    LastCall& lastCall;
    const SatLibrary& sat;
    ModalInteraction& ui;
    QString filesDir; // the folder for the program's own files
    CodePromptDialog& codePrompt;
    QString appTitle;
    // Brings a page to the front (an operation may show its page before it calls the device).
    std::function<void(PageFrame*)> showPage;
    // The status line of the main window.
    std::function<void(const QByteArray&)> showStatus;

    // A plain box with the application title as its caption.
    void message(const QString& text) const;
    // Full path of one of the program's own files.
    QString file(const QString& name) const;
    // The activation code typed in `field`, trimmed, when it has at least 8 characters;
    // otherwise says so, empties the field, focuses it and gives nothing.
    std::optional<QString> codeFrom(QLineEdit* field) const;
    // The same for a code the prompt gave: trimmed when it has at least 8 characters, otherwise
    // says so and gives nothing.
    std::optional<QString> checkedCode(const QString& typed) const;
};
