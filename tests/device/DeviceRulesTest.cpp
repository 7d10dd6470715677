/*
 * Checks the rules for what a user types (activation codes, session numbers) and for the messages
 * made from a device's answer. Most of it is tables: a row holds the input and the expected
 * result, where an empty optional means refused for a typed value but accepted for a refusal
 * message. The answer rules get their fields set directly, without readAnswer(), so a row controls
 * exactly which fields exist. Reading a field that is not there throws MissingField, except in
 * sefazMessage(), which returns nothing.
 */
#include "device/DeviceRules.h"
#include "tests/harness/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The code expected is the trimmed text, since that is what the rule hands back.
struct CodeCase {
    std::string name;
    QString typed;
    std::optional<QString> code; // nothing: refused as kShortCodeMessage
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class ActivationCodeRule : public ::testing::TestWithParam<CodeCase> {};

// The order counts: "  1234567  " is eleven characters as typed but seven once trimmed, so it is
// refused.
TEST_P(ActivationCodeRule, TrimsThenNeedsEightCharacters)
{
    EXPECT_EQ(activationCode(GetParam().typed), GetParam().code);
}

// Length is in characters, not bytes: "çãoçãoçã" is eight characters and fourteen bytes in UTF-8.
// A blank inside the code counts too and is kept.
INSTANTIATE_TEST_SUITE_P(
    Rules, ActivationCodeRule,
    ::testing::Values(CodeCase{"eight_characters", QStringLiteral("12345678"), QStringLiteral("12345678")},
                      CodeCase{"seven_characters", QStringLiteral("1234567"), std::nullopt},
                      CodeCase{"empty", QString(), std::nullopt},
                      CodeCase{"blanks_and_controls_trimmed", QStringLiteral(" \t12345678\r\n"), QStringLiteral("12345678")},
                      CodeCase{"seven_once_trimmed", QStringLiteral("  1234567  "), std::nullopt},
                      CodeCase{"inner_blanks_kept_and_counted", QStringLiteral("1234 567"), QStringLiteral("1234 567")},
                      CodeCase{"accented_letters_count_once", QStringLiteral("çãoçãoçã"), QStringLiteral("çãoçãoçã")},
                      CodeCase{"only_blanks", QStringLiteral("          "), std::nullopt}),
    [](const auto& paramInfo) { return paramInfo.param.name; });

// Compared as a number, so leading zeros are lost: "000123" gives 123.
struct SessionCase {
    std::string name;
    QString typed;
    std::optional<int> number; // nothing: refused as kInvalidSessionMessage
};

void PrintTo(const SessionCase& c, std::ostream* os) { *os << c.name; }

class SessionToQueryRule : public ::testing::TestWithParam<SessionCase> {};

// The whole trimmed text must be a decimal number: "0x10", "1.5" and "12 3" are refused, as is
// 2147483648, one past the largest int. Zero and negative numbers pass.
TEST_P(SessionToQueryRule, TakesAnyWholeNumberThatFitsAnInt)
{
    EXPECT_EQ(sessionToQuery(GetParam().typed), GetParam().number);
}

// The device judges whether a session exists: any whole number goes to it, as the session
// query page sends it.
INSTANTIATE_TEST_SUITE_P(
    Rules, SessionToQueryRule,
    ::testing::Values(SessionCase{"six_digits", QStringLiteral("123456"), 123456},
                      SessionCase{"leading_zeros", QStringLiteral("000123"), 123},
                      SessionCase{"trimmed", QStringLiteral(" \t42\n"), 42},
                      SessionCase{"seven_digits", QStringLiteral("1234567"), 1234567},
                      SessionCase{"zero", QStringLiteral("0"), 0},
                      SessionCase{"negative", QStringLiteral("-5"), -5},
                      SessionCase{"largest_int", QStringLiteral("2147483647"), 2147483647},
                      SessionCase{"past_the_largest_int", QStringLiteral("2147483648"), std::nullopt},
                      SessionCase{"letters", QStringLiteral("12a"), std::nullopt},
                      SessionCase{"inner_blank", QStringLiteral("12 3"), std::nullopt},
                      SessionCase{"decimal", QStringLiteral("1.5"), std::nullopt},
                      SessionCase{"hexadecimal", QStringLiteral("0x10"), std::nullopt},
                      SessionCase{"empty", QString(), std::nullopt},
                      SessionCase{"only_blanks", QStringLiteral("   "), std::nullopt}),
    [](const auto& paramInfo) { return paramInfo.param.name; });

// querySession is text because field 0 is compared with it as text: "123" is not "000123".
struct AnsweredCase {
    std::string name;
    QList<QByteArray> fields;
    QString querySession; // the query's own session number
    bool aboutQuery;
};

void PrintTo(const AnsweredCase& c, std::ostream* os) { *os << c.name; }

class AnsweredAboutQueryRule : public ::testing::TestWithParam<AnsweredCase> {};

// Tells an answer about the query itself, such as a refusal, from the stored answer of the session
// asked for, which carries that other session's number in field 0.
TEST_P(AnsweredAboutQueryRule, ComparesFieldZeroWithTheQuerysSession)
{
    AnswerFields parts;
    parts.items = GetParam().fields;
    EXPECT_EQ(answeredAboutQuery(parts, GetParam().querySession), GetParam().aboutQuery);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, AnsweredAboutQueryRule,
    ::testing::Values(
        AnsweredCase{"refusal_with_the_querys_session", {"654321", "11002", "SAT ainda não ativado", "", ""},
                     QStringLiteral("654321"), true},
        AnsweredCase{"stored_sale_of_another_session",
                     {"000123", "06000", "0000", "Emitido com sucesso", "", "", "PENGZT4=", "20240101120000"},
                     QStringLiteral("654321"), false},
        // Field 0 alone decides, whatever the return code.
        AnsweredCase{"same_number_is_about_the_query", {"000123", "06000", "0000", "Emitido"}, QStringLiteral("000123"),
                     true},
        AnsweredCase{"compared_as_text_not_as_number", {"123", "11002", "x"}, QStringLiteral("000123"), false},
        AnsweredCase{"empty_field_zero", {"", "11002"}, QStringLiteral("654321"), false}),
    [](const auto& paramInfo) { return paramInfo.param.name; });

// An answer without any field is not the same as one with an empty field 0: the first throws, the
// second is simply not about the query.
TEST(AnsweredAboutQueryRule, AnAnswerWithoutFieldZeroThrowsAsEveryFieldReadDoes)
{
    EXPECT_THROW(answeredAboutQuery(AnswerFields{}, QStringLiteral("654321")), AnswerFields::MissingField);
}

// The rules a page and its command share, each refusal with the page's message.
struct RefusalCase {
    // The row type serves both suites below, which differ in how they treat a short confirmation.
    std::string name;
    QString typed;
    QString confirmation;
    // Nothing means the pair is accepted; otherwise the message to show.
    std::optional<QString> refusal;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class ActivationCodeRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Length is checked on both typings before they are compared: "12345678" with "1234" gives the
// short-code message, although the two also differ.
TEST_P(ActivationCodeRefusal, BothTypingsLongEnoughThenTheSame)
{
    EXPECT_EQ(activationCodeRefusal(GetParam().typed, GetParam().confirmation), GetParam().refusal);
}

// Both sides are trimmed before the comparison, so a blank before one and a tab after the other
// still match.
INSTANTIATE_TEST_SUITE_P(
    Rules, ActivationCodeRefusal,
    ::testing::Values(RefusalCase{"same", QStringLiteral("12345678"), QStringLiteral("12345678"), std::nullopt},
                      RefusalCase{"same_once_trimmed", QStringLiteral(" 12345678"), QStringLiteral("12345678\t"), std::nullopt},
                      RefusalCase{"code_short", QStringLiteral("1234567"), QStringLiteral("1234567"), kShortCodeMessage},
                      RefusalCase{"confirmation_short", QStringLiteral("12345678"), QStringLiteral("1234"), kShortCodeMessage},
                      RefusalCase{"different", QStringLiteral("12345678"), QStringLiteral("12345679"), kCodeConfirmationMessage}),
    [](const auto& paramInfo) { return paramInfo.param.name; });

class NewCodeRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Here only the new code has a minimum length, so the confirmation "novo" is refused for not
// matching and not for being short.
TEST_P(NewCodeRefusal, NewCodeLongEnoughAndConfirmedOnceTrimmed)
{
    EXPECT_EQ(newCodeRefusal(GetParam().typed, GetParam().confirmation), GetParam().refusal);
}

// " 1234567 " is nine characters as typed and seven once trimmed; it is refused as short even
// though the confirmation agrees with it.
INSTANTIATE_TEST_SUITE_P(
    Rules, NewCodeRefusal,
    ::testing::Values(RefusalCase{"same", QStringLiteral("novo-1234"), QStringLiteral(" novo-1234 "), std::nullopt},
                      RefusalCase{"new_short", QStringLiteral(" 1234567 "), QStringLiteral("1234567"), kShortNewCodeMessage},
                      // The confirmation has no length rule of its own: it must only match.
                      RefusalCase{"confirmation_differs", QStringLiteral("novo-1234"), QStringLiteral("novo"),
                                  kNewCodeConfirmationMessage}),
    [](const auto& paramInfo) { return paramInfo.param.name; });

// Holds the rule itself as a function pointer, so one test body covers the activation, association
// and network messages.
struct MessageCase {
    std::string name;
    QList<QByteArray> fields;
    QString (*message)(const AnswerFields&);
    QString shown;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class AnswerMessage : public ::testing::TestWithParam<MessageCase> {};

// The usual form is the return code, a colon and the device's text. Code 04000 gets a sentence of
// its own instead, because the device must still be associated.
TEST_P(AnswerMessage, IsWhatThePageShows)
{
    AnswerFields parts;
    parts.items = GetParam().fields;
    EXPECT_EQ(GetParam().message(parts), GetParam().shown);
}

// An association's extra code appears in brackets, as in "13004: [1999] Rejeição", but 0000 is
// left out. The network message skips a four-character field 2 and takes the text from field 3.
INSTANTIATE_TEST_SUITE_P(
    Rules, AnswerMessage,
    ::testing::Values(
        MessageCase{"activated", {"1", "04000", "Ativado corretamente", "", ""}, activationMessage,
                    QStringLiteral("SAT Ativado corretamente, faltando associá-lo ao Aplic. Comercial.")},
        MessageCase{"activation_refused", {"1", "04003", "SAT já ativado", "", ""}, activationMessage,
                    QStringLiteral("04003: SAT já ativado")},
        MessageCase{"associated", {"1", "13000", "0000", "Assinatura do AC registrada"}, associationMessage,
                    QStringLiteral("13000: Assinatura do AC registrada")},
        MessageCase{"association_with_code", {"1", "13004", "1999", "Rejeição"}, associationMessage,
                    QStringLiteral("13004: [1999] Rejeição")},
        MessageCase{"network", {"1", "12000", "Rede configurada com sucesso", "", ""}, networkMessage,
                    QStringLiteral("12000: Rede configurada com sucesso")},
        MessageCase{"network_four_characters", {"1", "12098", "0000", "SAT em processamento"}, networkMessage,
                    QStringLiteral("12098: SAT em processamento")}),
    [](const auto& paramInfo) { return paramInfo.param.name; });

// Three fields are too few for an association: with "0000" in field 2 the text would be field 3.
// An activation answer needs at least its return code in field 1.
TEST(AnswerMessage, AnAnswerTooShortThrowsAsEveryFieldReadDoes)
{
    AnswerFields parts;
    parts.items = {"1", "13000", "0000"};
    EXPECT_THROW(associationMessage(parts), AnswerFields::MissingField);
    parts.items = {"1"};
    EXPECT_THROW(activationMessage(parts), AnswerFields::MissingField);
}

// The authority's code is looked for in the field after the device's message and its text in the
// one after that.
TEST(SefazMessage, TheTaxAuthoritysCodeAndTextWhereTheAnswerHasThem)
{
    const auto of = [](const QList<QByteArray>& fields) {
        AnswerFields parts;
        parts.items = fields;
        return sefazMessage(parts);
    };
    // An empty code counts as none, and so does an answer that ends before it; neither throws.
    EXPECT_FALSE(of({"1", "16000", "ok", "", ""}));
    EXPECT_FALSE(of({"1"}));
    // The message "falha" is in field 2, so the code is field 3 and the text field 4.
    std::optional<SefazMessage> m = of({"1", "16003", "falha", "0042", "fora do ar"});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->code, "0042");
    EXPECT_EQ(m->text, "fora do ar");
    // After an extra four-digit code, one field further on.
    m = of({"1", "13004", "0001", "recusa", "0043", "texto"});
    // Stops the test here if nothing came back, as the next lines read through the optional.
    // "0001" pushed the message to field 3, so the code is field 4.
    ASSERT_TRUE(m);
    EXPECT_EQ(m->code, "0043");
    // The code without a message after it.
    m = of({"1", "16003", "falha", "0044"});
    ASSERT_TRUE(m);
    // A code that is the answer's last field is still reported, with an empty text.
    EXPECT_TRUE(m->text.isEmpty());
}

} // namespace
