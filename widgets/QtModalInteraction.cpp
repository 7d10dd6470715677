/*
 * Puts the program's questions and messages on screen through Qt's standard dialogs. The boxes,
 * showModal and the file choosers hold the caller until the user has answered, while events go on
 * being handled in a nested loop. The message boxes attach to whichever window is active at that
 * moment, and to none when the program has no active window.
 */
#include "widgets/QtModalInteraction.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace {

QMessageBox::Icon toQt(ModalInteraction::Icon icon)
{
    switch (icon) {
    case ModalInteraction::Icon::Information: return QMessageBox::Information;
    case ModalInteraction::Icon::Warning: return QMessageBox::Warning;
    case ModalInteraction::Icon::Error: return QMessageBox::Critical;
    case ModalInteraction::Icon::Question: return QMessageBox::Question;
    case ModalInteraction::Icon::None: break;
    }
    // Reached for Icon::None, and for a value outside the enumeration.
    return QMessageBox::NoIcon;
}

} // namespace

void QtModalInteraction::message(const QString& caption, const QString& text, Icon icon)
{
    QMessageBox box(toQt(icon), caption, text, QMessageBox::Ok, QApplication::activeWindow());
    // Texts come from the device and from files: shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtModalInteraction::confirm(const QString& caption, const QString& text, Icon icon)
{
    QMessageBox box(toQt(icon), caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // Enter confirms.
    box.setDefaultButton(QMessageBox::Ok);
    // Escape or closing the box counts as Cancel, so only a press of OK gives true.
    return box.exec() == QMessageBox::Ok;
}

int QtModalInteraction::showModal(QDialog& dialog)
{
    return dialog.exec();
}

QString QtModalInteraction::openFileName(QWidget* parent, const QString& title)
{
    // An empty string means the user cancelled, here and in saveFileName.
    return QFileDialog::getOpenFileName(parent, title);
}

QString QtModalInteraction::saveFileName(QWidget* parent, const QString& title)
{
    return QFileDialog::getSaveFileName(parent, title);
}

void QtModalInteraction::openUrl(QWidget*, const QString& url)
{
    // An existing path wins over a web address. A relative name such as "manual.html" is looked up
    // in the working directory and made absolute, as a file URL needs a full path. If no such file
    // exists, fromUserInput interprets the text instead.
    const QFileInfo file(url);
    QDesktopServices::openUrl(file.exists() ? QUrl::fromLocalFile(file.absoluteFilePath())
                                            : QUrl::fromUserInput(url));
}
