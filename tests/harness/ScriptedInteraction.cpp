/*
 * Stands in for the user: the test queues the expected boxes and answers in order, and each box
 * the program opens takes the front entry. What was opened is also added to the shown list,
 * whether or not it was scripted. A box that does not fit the script is a test failure but not an
 * exception, and the program goes on as if the user had declined.
 */
#include "tests/harness/ScriptedInteraction.h"

#include <QDialog>

#include <gtest/gtest.h>

ScriptedInteraction::~ScriptedInteraction() = default;

void ScriptedInteraction::expectMessage(const QString& text)
{
    // For messages the flag says whether the text is to be compared; expectAnyMessage sets it to
    // false.
    queue_.push_back({QStringLiteral("message"), true, {}, {}, text});
}

void ScriptedInteraction::expectAnyMessage()
{
    queue_.push_back({QStringLiteral("message"), false, {}, {}, {}});
}

void ScriptedInteraction::answerConfirm(bool ok)
{
    queue_.push_back({QStringLiteral("confirm"), ok, {}, {}, {}});
}

void ScriptedInteraction::answerDialog(const QString& objectName, std::function<void(QDialog&)> act)
{
    queue_.push_back({QStringLiteral("dialog"), false, objectName, std::move(act), {}});
}

void ScriptedInteraction::answerFile(const QString& path)
{
    queue_.push_back({QStringLiteral("file"), false, {}, {}, path});
}

QStringList ScriptedInteraction::messages() const
{
    // Collected from what was shown, not from the script, so unexpected messages are included.
    QStringList out;
    for (const Shown& s : shown)
        if (s.kind == QLatin1String("message"))
            out << s.text;
    return out;
}

bool ScriptedInteraction::take(const QString& kind, const QString& what, Answer& out)
{
    // Only the front entry is looked at. On a mismatch it stays in the queue, so it can still
    // serve a later box of its kind.
    if (queue_.empty() || queue_.front().kind != kind) {
        ADD_FAILURE() << "unscripted " << kind.toStdString() << ": " << what.toStdString();
        return false;
    }
    // The entry leaves the queue before its action runs, so a box opened from within that action
    // gets the next one.
    out = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

void ScriptedInteraction::message(const QString& caption, const QString& text, Icon icon)
{
    shown.append({QStringLiteral("message"), caption, text, icon});
    Answer a;
    if (take(QStringLiteral("message"), text, a) && a.ok) {
        EXPECT_EQ(text.toStdString(), a.text.toStdString()) << "a different box was shown";
    }
}

bool ScriptedInteraction::confirm(const QString& caption, const QString& text, Icon icon)
{
    shown.append({QStringLiteral("confirm"), caption, text, icon});
    Answer a;
    return take(QStringLiteral("confirm"), text, a) && a.ok;
}

int ScriptedInteraction::showModal(QDialog& dialog)
{
    shown.append({QStringLiteral("dialog"), dialog.windowTitle(), dialog.objectName()});
    Answer a;
    if (!take(QStringLiteral("dialog"), dialog.objectName(), a))
        return QDialog::Rejected;
    EXPECT_EQ(a.objectName.toStdString(), dialog.objectName().toStdString()) << "a different dialog was shown";
    // Rejected is the starting result: an action that neither accepts nor finishes the dialog
    // counts as a cancel.
    dialog.setResult(QDialog::Rejected);
    // The dialog is shown (not modally) so its show handlers run and its widgets take focus,
    // then the test acts on it as a user would.
    dialog.show();
    if (a.act)
        a.act(dialog);
    dialog.hide();
    return dialog.result();
}

QString ScriptedInteraction::openFileName(QWidget*, const QString& title)
{
    shown.append({QStringLiteral("open"), title, {}});
    Answer a;
    // Open and save take from the same "file" entries, so the script does not tell them apart;
    // only the shown list does. Without an entry the empty string comes back.
    return take(QStringLiteral("file"), QStringLiteral("open file: ") + title, a) ? a.text : QString();
}

QString ScriptedInteraction::saveFileName(QWidget*, const QString& title)
{
    shown.append({QStringLiteral("save"), title, {}});
    Answer a;
    return take(QStringLiteral("file"), QStringLiteral("save file: ") + title, a) ? a.text : QString();
}

void ScriptedInteraction::openUrl(QWidget*, const QString& url)
{
    // Only recorded: opening a link takes no entry from the queue and cannot fail the test here.
    shown.append({QStringLiteral("url"), {}, url});
}
