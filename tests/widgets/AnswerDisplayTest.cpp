/*
 * Checks how an answer of the device is shown to the user: as one status line of limited length,
 * and as a box with a code and a message of the tax authority. Status line tests compare the
 * returned text directly. Box tests split an answer into fields, pass them to showSefazMessage
 * with a scripted user interface, and compare either the memo text seen while the box was open or
 * the fact that no box came.
 */
#include "device/AnswerFields.h"
#include "device/ExtractStrings.h"
#include "tests/harness/ScriptedInteraction.h"
#include "device/StatusLine.h"
#include "widgets/SefazMessageDialog.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

// Builds the fields straight from text, with no device call. The second character set is empty, so
// '|' is the only separator given.
AnswerFields fieldsOf(const char* answer)
{
    AnswerFields parts;
    splitDelimited(CharSet{'|'}, CharSet{}, answer, &parts.items);
    return parts;
}

TEST(StatusLine, CutsAfter110CodeUnits)
{
    // 110 is the last length shown whole. At 111 the first 110 units stay and " ..." is added,
    // which makes 114.
    EXPECT_EQ(statusLineText(QByteArray(110, 'a')), QString(110, QLatin1Char('a')));
    EXPECT_EQ(statusLineText(QByteArray(111, 'a')), QString(110, QLatin1Char('a')) + QStringLiteral(" ..."));
    // Counted in characters after decoding, not in bytes.
    QByteArray accented;
    // Each "ç" takes two bytes in UTF-8, so this is 220 bytes but 110 characters, and nothing may
    // be cut.
    for (int i = 0; i < 110; ++i)
        accented += "ç";
    EXPECT_EQ(statusLineText(accented).size(), 110);
    EXPECT_EQ(statusLineText(""), QString());
}

// An answer carrying megabytes (a log) shows its head like any other.
TEST(StatusLine, LongAnswerShowsItsHead)
{
    QByteArray log = "123456|15000|Transferência completa|||";
    log += QByteArray(5'000'000, 'Q');
    // The text before the Q's is 38 characters long, so 72 of them fill up the 110.
    EXPECT_EQ(statusLineText(log),
              QStringLiteral("123456|15000|Transferência completa|||") + QString(72, QLatin1Char('Q')) + QStringLiteral(" ..."));
    QByteArray accented;
    for (int i = 0; i < 1000; ++i)
        accented += "ç";
    EXPECT_EQ(statusLineText(accented), QString(110, QChar(0xE7)) + QStringLiteral(" ..."));
    QByteArray faces;
    // One face is four bytes in UTF-8 and two UTF-16 code units. The 110 units therefore hold
    // exactly 55 faces, and the cut does not split a surrogate pair.
    for (int i = 0; i < 200; ++i)
        faces += "\xF0\x9F\x98\x80";
    QString head;
    for (int i = 0; i < 55; ++i)
        head += QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(statusLineText(faces), head + QStringLiteral(" ..."));
}

TEST(StatusLine, InvalidUtf8BecomesTheReplacementCharacter)
{
    // The byte 0xFF cannot occur in UTF-8. It becomes one replacement character, and the
    // separators around it survive.
    EXPECT_EQ(statusLineText("1|08000|\xff|"), QStringLiteral("1|08000|\uFFFD|"));
}

struct SefazCase {
    const char* name;
    const char* answer;
    const char* memo; // nullptr: no box
};
// GoogleTest finds this by the argument's type and prints the case name in its reports instead of
// the raw bytes of the struct.
void PrintTo(const SefazCase& c, std::ostream* os) { *os << c.name; }

class TaxAuthorityBox : public ::testing::TestWithParam<SefazCase> {};

TEST_P(TaxAuthorityBox, ShowsCodeAndMessageFromTheFieldsOfItsFamily)
{
    const SefazCase& c = GetParam();
    ScriptedInteraction ui;
    SefazMessageDialog dialog;
    QString shownMemo;
    // A box is queued only where one is expected. Its memo is read inside the callback, which is
    // what the user would see while the box is open.
    if (c.memo)
        ui.answerDialog(QStringLiteral("TFMSefaz"), [&](QDialog&) { shownMemo = dialog.messageMemo->toPlainText(); });
    showSefazMessage(fieldsOf(c.answer), dialog, ui);
    // An empty queue proves that the expected box really came. For the cases without a memo it
    // says nothing, so those check the list of shown boxes as well.
    EXPECT_TRUE(ui.queueEmpty());
    if (c.memo)
        EXPECT_EQ(shownMemo, QString::fromUtf8(c.memo));
    else
        EXPECT_TRUE(ui.shown.isEmpty());
}

// Fields count from 0. Exactly four digits in field 2 move the code from field 3 to field 4:
// "1|08000|0000|...|1234|..." shows 1234 from field 4, while "1|08000|000|x|y" shows x from field
// 3. An empty or absent code field means no box, but an absent message still gives a box with the
// code and nothing below it.
const SefazCase kSefazCases[] = {
    {"association_fields_4_and_5", "1|13000|0000|Assinatura do AC registrada|1234|Autorizado o uso", "Código: 1234\n\nAutorizado o uso"},
    {"other_answers_fields_3_and_4", "1|08000|SAT em operação|1234|Autorizado o uso", "Código: 1234\n\nAutorizado o uso"},
    // A four-digit field 2 is an extra code under any return code: the message is not a code.
    {"extra_code_fields_4_and_5", "1|08000|0000|Assinatura do AC registrada|1234|Autorizado o uso",
     "Código: 1234\n\nAutorizado o uso"},
    {"busy_answer_no_box", "005877|08098|0000|SAT em processamento. Tente novamente.||", nullptr},
    {"busy_answer_of_the_status", "040836|15098|0000|SAT em processamento. Tente novamente.||", nullptr},
    {"busy_answer_cut_after_message", "1|10098|0000|SAT em processamento. Tente novamente.", nullptr},
    {"four_letters_are_a_message", "1|08000|abcd|x|y", "Código: x\n\ny"},
    {"three_digits_are_a_message", "1|08000|000|x|y", "Código: x\n\ny"},
    {"five_digits_are_a_message", "1|08000|00000|x|y", "Código: x\n\ny"},
    {"field_3_empty_no_box", "1|08000|SAT em operação||", nullptr},
    {"four_digit_code_empty_message", "1|08000|SAT em operação|1234|", "Código: 1234\n\n"},
    {"code_without_message_field", "1|08000|SAT em operação|1234", "Código: 1234\n\n"},
    {"association_code_without_message_field", "1|13000|0000|msg|999", "Código: 999\n\n"},
    {"association_field_4_empty", "1|13001|0000|Código inválido||x", nullptr},
    {"fewer_than_two_fields", "123456", nullptr},
    {"empty_answer", "", nullptr},
    {"accents_decoded", "1|06001|Erro|Ação|Rejeição: código", "Código: Ação\n\nRejeição: código"},
    {"sefaz_accents_decoded", "1|08000|ok|101|Rejeição: código", "Código: 101\n\nRejeição: código"},
};

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, TaxAuthorityBox, ::testing::ValuesIn(kSefazCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(TaxAuthorityBox, DialogIsTheOneOfTheProgram)
{
    SefazMessageDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Brevant (Mensagem Sefaz)"));
    EXPECT_EQ(dialog.size(), QSize(447, 129));
    EXPECT_TRUE(dialog.messageMemo->isReadOnly());
    EXPECT_EQ(dialog.messageMemo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Single bits are tested, so other window flags may change without failing this test.
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
}

} // namespace
