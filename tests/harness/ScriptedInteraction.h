#pragma once

#include "platform/ModalInteraction.h"
#include "tests/harness/QtPrinters.h"

#include <QList>
#include <QString>

#include <deque>
#include <functional>

// The scripted modal interaction of the tests. Every box shown is recorded; plain boxes,
// confirmations, dialogs and file choosers are taken from a queue in the order they are shown.
// Anything shown that the test did not script fails the test at once (and is answered as
// cancelled), so nothing ever waits on an invisible window and no box goes unnoticed.
class ScriptedInteraction final : public ModalInteraction {
public:
    struct Shown {
        QString kind; // "message", "confirm", "dialog", "open", "save", "url"
        QString caption;
        QString text;
        Icon icon = Icon::None;
    };

    ~ScriptedInteraction() override;

    // Queue answers, consumed in order.
    // A plain box with exactly this text is expected next.
    void expectMessage(const QString& text);
    // A plain box whose text the test cannot know in full (a system error's wording).
    void expectAnyMessage();
    void answerConfirm(bool ok);
    // `act` drives the real dialog's widgets (fill, press buttons) and returns; the dialog's
    // result is then what its buttons set.
    void answerDialog(const QString& objectName, std::function<void(QDialog&)> act);
    void answerFile(const QString& path);

    bool queueEmpty() const { return queue_.empty(); }
    QList<Shown> shown;
    QStringList messages() const; // texts of the plain boxes, in order
    void clearShown() { shown.clear(); }

    void message(const QString& caption, const QString& text, Icon icon) override;
    bool confirm(const QString& caption, const QString& text, Icon icon) override;
    int showModal(QDialog& dialog) override;
    QString openFileName(QWidget* parent, const QString& title) override;
    QString saveFileName(QWidget* parent, const QString& title) override;
    void openUrl(QWidget* owner, const QString& url) override;

private:
    struct Answer {
        QString kind;
        bool ok = false;
        QString objectName;
        std::function<void(QDialog&)> act;
        QString text; // the file chosen, or the text of an expected box
    };
    bool take(const QString& kind, const QString& what, Answer& out);
    std::deque<Answer> queue_;
};
