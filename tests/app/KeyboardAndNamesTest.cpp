/*
 * Checks that the real window can be worked from the keyboard and by a screen reader. The first
 * test walks the side bar and the pages, sending keys to each usable button and edit and counting
 * which button was pressed. The second switches the signature's two-way choice by mouse,
 * accessibility action and arrow key, on a page and in a dialog, and expects the same result each
 * way. The last compares accessible names with the labels on screen. Focus and visibility checks
 * need a shown, active window, so the tests show theirs before sending keys.
 */
#include "pages/association/AssociationPage.h"
#include "pages/activation/ActivationPage.h"
#include "pages/maintenance/BlockPage.h"
#include "pages/maintenance/CodeChangePage.h"
#include "pages/network/NetworkPage.h"
#include "pages/maintenance/LogPage.h"
#include "pages/maintenance/StatusPage.h"
#include "pages/endtoend/TestsPage.h"
#include "app/HomePage.h"
#include "pages/maintenance/SoftwareUpdatePage.h"
#include "tests/harness/TestProgram.h"
#include "pages/endtoend/EndToEndDataDialog.h"
#include "widgets/SefazMessageDialog.h"
#include "widgets/CodePromptDialog.h"
#include "widgets/SignatureInput.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Returns a readable marker when the widget has no accessible interface, so the comparison fails
// with that text instead of dereferencing null.
QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QStringLiteral("(no interface)");
}

// Finds the label by its buddy link, not by position, and returns null when no label under root
// points to the field.
QLabel* labelOf(QWidget* field, QWidget* root)
{
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->buddy() == field)
            return label;
    return nullptr;
}

// ---- the keyboard -------------------------------------------------------------------------

// Every button of every page and of the side bar, focused and pressed with Enter, the keypad's
// Enter and Space, presses itself and no other; Enter in an edit presses the page's default
// button. The buttons' own handlers are taken off, so only the presses are counted.
TEST(Keyboard, KeyOnAFocusedButtonPressesThatButtonOnEveryPage)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    w.show();
    w.activateWindow();
    QApplication::processEvents();

    const QList<QWidget*> areas{w.sideBar,      w.homePage,  w.codeChangePage, w.activationPage, w.associationPage, w.blockPage,
                                w.testsPage,    w.networkPage, w.statusPage, w.logPage,    w.softwareUpdatePage};
    int buttonsPressed = 0;
    int editsTried = 0;
    for (QWidget* area : areas) {
        SCOPED_TRACE(area->objectName().toStdString());
        // The side bar stays beside every page; the other areas must be made current, or their
        // buttons would be invisible and skipped.
        if (area != w.sideBar)
            w.showPage(area);
        QApplication::processEvents();
        // Counts and button lists start afresh for each area, so a press is judged only against
        // buttons usable in the same area.
        QMap<QPushButton*, int> presses;
        QList<QPushButton*> buttons;
        QPushButton* defaultButton = nullptr;
        for (QPushButton* button : area->findChildren<QPushButton*>()) {
            // Null receiver and slot remove every handler of clicked, so no key starts a real
            // device call or dialog. This must come before the counter is connected, or the
            // counter would go too.
            QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
            QObject::connect(button, &QAbstractButton::clicked, [&presses, button] { ++presses[button]; });
            // Hidden and disabled buttons cannot take focus, so no key is sent to them and they
            // are left out of the comparison.
            if (!button->isVisible() || !button->isEnabled())
                continue;
            buttons << button;
            if (button->isDefault())
                defaultButton = button;
        }
        // Expects one press of the given button and none of the others, then clears the counts so
        // the next key starts from zero. A null button means that no press at all is expected.
        auto expectOnly = [&](QPushButton* pressed, const std::string& what) {
            for (QPushButton* button : buttons)
                EXPECT_EQ(presses.value(button), button == pressed ? 1 : 0)
                    << what << ": " << button->objectName().toStdString();
            presses.clear();
        };
        for (QPushButton* button : buttons) {
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
                button->setFocus();
                // A key sent elsewhere would judge another control; the other buttons still run.
                EXPECT_EQ(QApplication::focusWidget(), button) << button->objectName().toStdString();
                if (QApplication::focusWidget() != button)
                    continue;
                QTest::keyClick(button, key);
                expectOnly(button, button->objectName().toStdString() + " key " + std::to_string(key));
            }
            ++buttonsPressed;
        }
        // On an area without a usable default button defaultButton is still null, so Enter in an
        // edit must press nothing.
        for (QLineEdit* edit : area->findChildren<QLineEdit*>()) {
            if (!edit->isVisible() || !edit->isEnabled() || edit->isReadOnly())
                continue;
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Return);
            expectOnly(defaultButton, "Enter in " + edit->objectName().toStdString());
            ++editsTried;
        }
    }
    // These floors make the test fail if the walk finds too few controls; without them, empty
    // loops would pass.
    EXPECT_GE(buttonsPressed, 25);
    EXPECT_GE(editsTried, 10);
    w.close();
}

// ---- choices ------------------------------------------------------------------------------

// The signature's "Texto"/"Arquivo" choice on the association page and in the test data dialog.
struct SignatureChoice {
    QButtonGroup* items;
    QLabel* label;
    QLineEdit* edit;
    QPushButton* chooser;
};

// The input routes differ: an arrow key or an accessibility action can change the checked item
// without a mouse press, so the field must follow the state and not the click.
enum class How { Click, AccessibleToggle, ArrowKey };

struct ChoiceCase {
    const char* name;
    bool dialog; // the test data dialog, else the association page
    How how;
};

void PrintTo(const ChoiceCase& c, std::ostream* os)
{
    *os << c.name;
}

// Chooses item `id` of the group as a user would, in the manner `how`.
void choose(const SignatureChoice& s, int id, How how)
{
    QAbstractButton* item = s.items->button(id);
    switch (how) {
    case How::Click:
        QTest::mouseClick(item, Qt::LeftButton);
        break;
    case How::AccessibleToggle: {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
        ASSERT_NE(face, nullptr);
        ASSERT_NE(face->actionInterface(), nullptr);
        face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        break;
    }
    case How::ArrowKey: {
        // With two items, 1 - id is the other one. To choose item 1, item 0 gets the focus and
        // Right moves on to it; to choose item 0, item 1 gets the focus and Left moves back.
        QAbstractButton* other = s.items->button(1 - id);
        other->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), other);
        QTest::keyClick(other, id == 1 ? Qt::Key_Right : Qt::Key_Left);
        break;
    }
    }
}

class SignatureChoiceFollowsItsState : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(SignatureChoiceFollowsItsState, LabelChooserAndFieldFollowTheChosenItem)
{
    const ChoiceCase& c = GetParam();
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    SignatureChoice s;
    QWidget* window = nullptr;
    if (c.dialog) {
        // The dialog is tested as a window of its own, without opening it through the tests page.
        EndToEndDataDialog& f = *w.endToEndDataDialog;
        s = {f.signature->modeButtons, f.signature->label, f.signature->edit, f.signature->browseButton};
        window = &f;
    } else {
        w.associationPageButton->click();
        AssociationPage& p = *w.associationPage;
        s = {p.signature->modeButtons, p.signature->label, p.signature->edit, p.signature->browseButton};
        window = &w;
    }
    // isVisible() is true only inside a shown window, and the arrow key route also needs the
    // window active to give a button the focus.
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    // Text is put in first so that the check for an empty field after the switch proves it was
    // cleared.
    s.edit->setText(QStringLiteral("assinatura digitada"));

    choose(s, 1, c.how);
    EXPECT_EQ(s.items->checkedId(), 1);
    EXPECT_EQ(s.label->text(), QStringLiteral("Arquivo"));
    // The edit's accessible name must change along with the label, or a screen reader would go on
    // announcing "Texto" for a file path.
    EXPECT_EQ(accessibleName(s.edit), QStringLiteral("Arquivo"));
    EXPECT_TRUE(s.chooser->isVisible());
    EXPECT_EQ(s.edit->text(), QString());

    // The item already chosen, chosen again: nothing changes, the typed path stays.
    s.edit->setText(QStringLiteral("/tmp/assinatura.txt"));
    // Tried by mouse and by accessibility action whatever the case's own route. A toggle must not
    // uncheck the item, nor clear the field as a real change does.
    QTest::mouseClick(s.items->button(1), Qt::LeftButton);
    QAccessible::queryAccessibleInterface(s.items->button(1))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(s.items->checkedId(), 1);
    EXPECT_EQ(s.edit->text(), QStringLiteral("/tmp/assinatura.txt"));
    EXPECT_TRUE(s.chooser->isVisible());

    // Going back undoes all of it: the label returns, the file chooser hides, and the path is
    // cleared so that it cannot be taken for signature text.
    choose(s, 0, c.how);
    EXPECT_EQ(s.items->checkedId(), 0);
    EXPECT_EQ(s.label->text(), QStringLiteral("Texto"));
    EXPECT_EQ(accessibleName(s.edit), QStringLiteral("Texto"));
    EXPECT_FALSE(s.chooser->isVisible());
    EXPECT_EQ(s.edit->text(), QString());
    window->hide();
}

// Each of the three routes runs once on the page and once in the dialog.
const ChoiceCase kChoiceCases[] = {
    {"page_click", false, How::Click},
    {"page_screen_reader_toggle", false, How::AccessibleToggle},
    {"page_arrow_keys", false, How::ArrowKey},
    {"dialog_click", true, How::Click},
    {"dialog_screen_reader_toggle", true, How::AccessibleToggle},
    {"dialog_arrow_keys", true, How::ArrowKey},
};

INSTANTIATE_TEST_SUITE_P(Choices, SignatureChoiceFollowsItsState, ::testing::ValuesIn(kChoiceCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// ---- accessible names ---------------------------------------------------------------------

// What a screen reader says of every choice list and labelled edit of every page and dialog:
// its label, whatever item is chosen; the chosen item is the list's value.
TEST(AccessibleNames, EveryChoiceListAndLabelledEditIsNamedByItsLabel)
{
    TestProgram program;
    program.addEmulator();
    MainWindow& w = program.start();
    w.show();
    w.networkPageButton->click(); // "ETHERNET", "DHCP", "NENHUM" chosen from the stored settings
    w.activationPageButton->click();
    // findText() gives -1 if "SP" is not in the list, which would leave nothing selected and fail
    // the index check below.
    w.activationPage->ufList->setCurrentIndex(w.activationPage->ufList->findText(QStringLiteral("SP")));
    w.networkPage->securityList->setCurrentIndex(1);
    // Pages are built when first reached: reach every one, so each is walked.
    for (QWidget* page : {static_cast<QWidget*>(w.codeChangePage.get()), static_cast<QWidget*>(w.associationPage.get()),
                          static_cast<QWidget*>(w.blockPage.get()), static_cast<QWidget*>(w.testsPage.get()),
                          static_cast<QWidget*>(w.statusPage.get()), static_cast<QWidget*>(w.logPage.get()),
                          static_cast<QWidget*>(w.softwareUpdatePage.get())})
        EXPECT_NE(page, nullptr);
    QApplication::processEvents();

    // The dialogs are listed beside the main window so that their edits are searched as well, each
    // with its own root for finding labels.
    const QList<QWidget*> windows{&w, w.codePromptDialog.get(), w.endToEndDataDialog.get(), w.sefazMessageDialog.get()};
    QStringList lists;
    int edits = 0;
    for (QWidget* root : windows) {
        for (QComboBox* list : root->findChildren<QComboBox*>()) {
            const std::string name = list->objectName().toStdString();
            QLabel* label = labelOf(list, root);
            EXPECT_NE(label, nullptr) << name;
            if (!label)
                continue;
            // An item must be selected: with an empty list value, a name wrongly taken from the
            // chosen item could not be told from a right one.
            EXPECT_NE(list->currentIndex(), -1) << name;
            // Name and value are checked apart: "UF:" is the name and "SP" the value, so choosing
            // another item must never change the name.
            EXPECT_EQ(accessibleName(list), label->text()) << name;
            EXPECT_EQ(QAccessible::queryAccessibleInterface(list)->text(QAccessible::Value), list->currentText())
                << name;
            EXPECT_EQ(QAccessible::queryAccessibleInterface(list)->role(), QAccessible::ComboBox) << name;
            lists << label->text();
        }
        for (QLineEdit* edit : root->findChildren<QLineEdit*>()) {
            // Edits without a buddy label are passed over here, and only labelled ones count
            // towards the floor below.
            if (QLabel* label = labelOf(edit, root)) {
                EXPECT_EQ(accessibleName(edit), label->text()) << edit->objectName().toStdString();
                ++edits;
            }
        }
    }
    // Sorted because the search order follows the widget tree. The exact comparison then catches a
    // missing, repeated or newly added list, which the checks inside the loop could not.
    lists.sort();
    EXPECT_EQ(lists, (QStringList{"Interface:", "Proxy:", "Segurança:", "Tipo de Rede:", "UF:"}));
    EXPECT_GE(edits, 25);
    w.close();
}

} // namespace
