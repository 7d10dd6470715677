#pragma once

#include <QString>

class QDialog;
class QWidget;

// Every message box, OK/Cancel confirmation, modal dialog, file chooser and shell "open" of the
// program goes through this one interface: the program uses QtModalInteraction, tests a
// scripted one that records what was shown and answers from a queue.
class ModalInteraction {
public:
    enum class Icon { None, Information, Warning, Error, Question };

    virtual ~ModalInteraction() = default;

    // A box with an OK button only.
    virtual void message(const QString& caption, const QString& text, Icon icon = Icon::None) = 0;
    // A box with OK and Cancel; true only when the user chose OK.
    virtual bool confirm(const QString& caption, const QString& text, Icon icon = Icon::None) = 0;
    // Shows the dialog modally; returns its result code once it is closed.
    virtual int showModal(QDialog& dialog) = 0;
    // The chosen file's full path, or the empty text when the user cancelled.
    virtual QString openFileName(QWidget* parent, const QString& title) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& title) = 0;
    // The shell's "open" on a file path or an address; the outcome is not reported.
    virtual void openUrl(QWidget* owner, const QString& url) = 0;
};
