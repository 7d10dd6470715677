#include "QtModalInteraction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The real Qt boxes, looked at while they are open: an answer that looks like markup is shown
// letter for letter, with OK alone and no icon for a plain box.
TEST(QtBoxes, DeviceTextIsShownAsPlainText)
{
    const QString answer = QStringLiteral("08000: <b>SAT</b> em opera&ccedil;&atilde;o");
    struct Case {
        bool confirm;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        QtModalInteraction ui;
        QString seenText;
        Qt::TextFormat seenFormat = Qt::AutoText;
        QMessageBox::Icon seenIcon = QMessageBox::Warning;
        QMessageBox::StandardButtons seenButtons;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seenText = box->text();
            seenFormat = box->textFormat();
            seenIcon = box->icon();
            seenButtons = box->standardButtons();
            box->button(QMessageBox::Ok)->click();
        });
        if (c.confirm)
            EXPECT_TRUE(ui.confirm(QStringLiteral("Título"), answer, ModalInteraction::Icon::None));
        else
            ui.message(QStringLiteral("Título"), answer, ModalInteraction::Icon::None);
        EXPECT_EQ(seenText, answer);
        EXPECT_EQ(seenFormat, Qt::PlainText);
        EXPECT_EQ(seenIcon, QMessageBox::NoIcon);
        EXPECT_EQ(seenButtons, c.confirm ? (QMessageBox::Ok | QMessageBox::Cancel) : QMessageBox::Ok);
    }
}

} // namespace
