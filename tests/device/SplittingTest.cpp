/*
 * Tests the splitting of delimited text and the trimming of blanks. One table drives
 * splitDelimited and splitDelimitedViews together, so the copying form and the one that gives
 * views must agree on every case; single tests cover a null list, white space and trimBlanks.
 */
#include "device/ExtractStrings.h"
#include "tests/harness/QtPrinters.h"
#include "device/Text.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* name;
    const char* content; // nullptr: a null text
    CharSet separators;
    QList<QByteArray> fields;
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class Splitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Splitting, GivesTheFieldsInOrder)
{
    const SplitCase& c = GetParam();
    // An entry already in the list shows that fields are added after it; mid(1) then leaves just
    // the new ones.
    QList<QByteArray> out{"kept"};
    const int n = splitDelimited(c.separators, CharSet{}, c.content, &out);
    EXPECT_EQ(n, c.fields.size());
    EXPECT_EQ(out.mid(1), c.fields);
    EXPECT_EQ(out.first(), QByteArray("kept")); // appends, never clears

    // The same fields as views into the text.
    QList<QByteArrayView> views;
    EXPECT_EQ(splitDelimitedViews(c.separators, CharSet{}, c.content, &views), c.fields.size());
    QList<QByteArray> viewed;
    for (QByteArrayView v : views)
        viewed << v.toByteArray();
    EXPECT_EQ(viewed, c.fields);
}

// A text with content gives one field more than it has separators, so four bars make five fields
// and a lone bar two, while an empty or null text gives none. A quote matters only when it is in
// the set: it then shields the separators up to the next quote, and both quotes stay in the field.
const SplitCase kCases[] = {
    {"five_fields_two_empty", "123456|08000|SAT em operação||", {'|'},
     {"123456", "08000", "SAT em operação", "", ""}},
    {"bar_alone", "|", {'|'}, {"", ""}},
    {"one_field", "abc", {'|'}, {"abc"}},
    {"empty_text", "", {'|'}, {}},
    {"null_text", nullptr, {'|'}, {}},
    {"carriage_return_stays", "a\r\nb", {'\n'}, {"a\r", "b"}},
    {"final_line_feed_gives_empty_piece", "a\nb\n", {'\n'}, {"a", "b", ""}},
    {"quotes_are_letters_when_not_separators", "1|say \"hi|there\"|it's|x", {'|'},
     {"1", "say \"hi", "there\"", "it's", "x"}},
    {"blanks_are_kept", " a | b ", {'|'}, {" a ", " b "}},
    {"quote_separator_keeps_separators_inside", "a'b,c'd,e", {',', '\''}, {"a'b,c'd", "e"}},
};

INSTANTIATE_TEST_SUITE_P(Table, Splitting, ::testing::ValuesIn(kCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(Splitting, NullListTouchesNothing)
{
    // The text has two fields, yet without a list to fill the count is 0.
    EXPECT_EQ(splitDelimited(CharSet{'|'}, CharSet{}, "a|b", nullptr), 0);
}

TEST(Splitting, WhiteSpaceIsSkippedOnlyAtAFieldsStart)
{
    QList<QByteArray> out;
    // The second set names the characters to skip: blanks before "a" and "c" go, those inside and
    // after stay.
    EXPECT_EQ(splitDelimited(CharSet{'|'}, CharSet{' '}, "  a b |  c ", &out), 2);
    EXPECT_EQ(out, (QList<QByteArray>{"a b ", "c "}));
}

TEST(Trimming, RemovesBlanksAndControlCharactersAtBothEndsOnly)
{
    EXPECT_EQ(trimBlanks(QStringLiteral("\t \x01 código 1\r\n")), QStringLiteral("código 1"));
    EXPECT_EQ(trimBlanks(QStringLiteral(" a  b ")), QStringLiteral("a  b"));
    // Qt compares a null and an empty QString as equal, so either result passes.
    EXPECT_EQ(trimBlanks(QStringLiteral(" \x1f ")), QString());
    // QString::trimmed would remove these no-break spaces, so it cannot stand in for trimBlanks.
    EXPECT_EQ(trimBlanks(QString::fromUtf8("\u00a0x\u00a0")), QString::fromUtf8("\u00a0x\u00a0")); // above U+0020
}

} // namespace
