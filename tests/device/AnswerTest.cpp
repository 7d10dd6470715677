/*
 * Checks how a device's answer is split into fields and what the reading keeps when a call brought
 * no usable answer. The table covers the optional extra code in field 2, which moves the message
 * from field 2 to field 3 and is recognised by one of two rules. The single tests give
 * readAnswer() a call's outcome and look at its status, reason and fields.
 */
#include "device/Answer.h"
#include "tests/harness/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Where an answer's message lies: after a four-digit extra code in field 2, one field further.
struct ExtraCodeCase {
    std::string name;
    QByteArray answer;
    bool fourDigits;     // the rule every reading uses
    bool fourCharacters; // the network send's rule
};

void PrintTo(const ExtraCodeCase& c, std::ostream* os) { *os << c.name; }

class ExtraCode : public ::testing::TestWithParam<ExtraCodeCase> {};

// Asks the same fields under both rules, since they may place the message differently: "abcd" is
// no extra code by digits (message in 2) but is one by characters (message in 3).
TEST_P(ExtraCode, DecidesWhichFieldHoldsTheMessage)
{
    const ExtraCodeCase& c = GetParam();
    const AnswerFields fields = readAnswer(c.answer).fields;
    using Form = AnswerFields::ExtraCodeForm;
    EXPECT_EQ(fields.hasExtraCode(), c.fourDigits);
    EXPECT_EQ(fields.hasExtraCode(Form::FourCharacters), c.fourCharacters);
    EXPECT_EQ(fields.messageIndex(), c.fourDigits ? 3 : 2);
    EXPECT_EQ(fields.messageIndex(Form::FourCharacters), c.fourCharacters ? 3 : 2);
}

// "ação" takes six bytes in UTF-8 yet counts as four characters. With no field 2 at all, the index
// is still 2 and nothing throws.
INSTANTIATE_TEST_SUITE_P(
    Answers, ExtraCode,
    ::testing::Values(ExtraCodeCase{"busy_device", "1|08098|0000|SAT em processamento. Tente novamente.||", true, true},
                      ExtraCodeCase{"association_code", "1|13004|1999|Rejeição", true, true},
                      ExtraCodeCase{"plain_message", "1|08000|SAT em operação||", false, false},
                      ExtraCodeCase{"four_letters", "1|12001|abcd|x", false, true},
                      ExtraCodeCase{"four_characters_in_more_bytes", "1|12001|ação|x", false, true},
                      ExtraCodeCase{"five_digits", "1|12001|00000|x", false, false},
                      ExtraCodeCase{"no_field_2", "1|08000", false, false}),
    [](const auto& paramInfo) { return paramInfo.param.name; });

// A busy device is told by the status, not by comparing the message, which only passes through as
// the reason.
TEST(Answer, KeepsTheStatusOfACallThatGotNoAnswer)
{
    CallOutcome busy;
    busy.status = CallOutcome::Status::Busy;
    busy.message = kDeviceBusyMessage;
    const Answer read = readAnswer(busy, SatFunction::ConsultarSAT);
    EXPECT_TRUE(read.busy());
    EXPECT_FALSE(read.answered());
    EXPECT_FALSE(read.readable);
    EXPECT_EQ(read.reason, kDeviceBusyMessage);
    EXPECT_EQ(read.fields.count(), 0);
}

// A default outcome counts as answered; the null pointer makes it unreadable, and the reason names
// the function called.
TEST(Answer, ANullAnswerIsAnsweredButHasNoFields)
{
    CallOutcome none;
    none.nullAnswer = true;
    const Answer read = readAnswer(none, SatFunction::ConsultarSAT);
    EXPECT_TRUE(read.answered());
    EXPECT_FALSE(read.busy());
    EXPECT_FALSE(read.readable);
    EXPECT_EQ(read.reason, QStringLiteral("A DLL do SAT não devolveu resposta a \"ConsultarSAT\"."));
    EXPECT_EQ(read.fields.count(), 0);
}

TEST(Answer, AnAnswerIsSplitAtEveryBarAndItsLongFieldLeftInPlace)
{
    CallOutcome outcome;
    outcome.answer = "123456|15000|Transferência completa|||TE9H|";
    // The 5 marks the long field: its place in the items stays but is empty, and longField() gives
    // "TE9H".
    const Answer read = readAnswer(outcome, SatFunction::ExtrairLogs, 5);
    EXPECT_TRUE(read.readable);
    EXPECT_EQ(read.fields.items,
              (QList<QByteArray>{"123456", "15000", "Transferência completa", "", "", "", ""}));
    EXPECT_EQ(read.longField(), QByteArrayView("TE9H"));
    EXPECT_EQ(read.text(), QStringLiteral("15000: Transferência completa"));
}

} // namespace
