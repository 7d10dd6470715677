/*
 * Pins down formatXml, which lays a document out afresh with two spaces per level and CRLF line
 * ends, drops blank text between elements and throws XMLFormatError on malformed input. One small
 * document is given both compact and badly indented and must come out the same; tables then cover
 * single layout rules and inputs to be refused. The last two tests bound the output size for deep
 * nesting and the processor time for long documents.
 */
#include "device/XmlFormatter.h"
#include "platform/MemoryReuse.h"

#include <QElapsedTimer>

#include <ctime>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QString kSmallCfe = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe Id=\"CFe35150911222333000181599000040190000007972064\" "
    "versaoDadosEnt=\"0.08\"><ide><cUF>35</cUF><signAC>A&amp;B</signAC></ide><dest/><det nItem=\"1\"><prod>"
    "<xProd>Pão de queijo &lt;grande&gt;</xProd><vItem></vItem></prod></det></infCFe></CFe>");

// Expected for both forms of the document. The empty vItem pair becomes a single tag, entities in
// text stay escaped, and the attributes share one line.
const QString kSmallCfeFormatted = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<CFe>\r\n"
    "  <infCFe Id=\"CFe35150911222333000181599000040190000007972064\" versaoDadosEnt=\"0.08\">\r\n"
    "    <ide>\r\n"
    "      <cUF>35</cUF>\r\n"
    "      <signAC>A&amp;B</signAC>\r\n"
    "    </ide>\r\n"
    "    <dest/>\r\n"
    "    <det nItem=\"1\">\r\n"
    "      <prod>\r\n"
    "        <xProd>Pão de queijo &lt;grande&gt;</xProd>\r\n"
    "        <vItem/>\r\n"
    "      </prod>\r\n"
    "    </det>\r\n"
    "  </infCFe>\r\n"
    "</CFe>\r\n");

TEST(formatXml, SmallCfeGivesTheExpectedTextExactly)
{
    EXPECT_EQ(formatXml(kSmallCfe), kSmallCfeFormatted);
}

TEST(formatXml, AnIndentedDocumentIsLaidOutAfresh)
{
    // Says the same as kSmallCfe in another spelling: single quotes, a line break between
    // attributes, a bare greater-than sign in text and a dest element holding only a line break.
    // The bare sign must come out escaped and dest as an empty tag.
    const QString indented = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CFe>\r\n\t<infCFe Id=\"CFe35150911222333000181599000040190000007972064\""
        "\n versaoDadosEnt='0.08'>\n <ide>\n<cUF>35</cUF>\n   <signAC>A&amp;B</signAC></ide>\n<dest>\n</dest>"
        "<det nItem=\"1\">  <prod>\n<xProd>Pão de queijo &lt;grande></xProd><vItem/></prod></det>\n</infCFe></CFe>\n");
    EXPECT_EQ(formatXml(indented), kSmallCfeFormatted);
}

struct Layout {
    const char* name;
    const char* in;
    const char* out;
};
void PrintTo(const Layout& c, std::ostream* os) { *os << c.name; }

class FormatXMLStringLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(FormatXMLStringLayout, KeepsWhatTheDocumentSays)
{
    // The result is compared as UTF-8, so the é under the ISO-8859-1 declaration is two bytes here
    // as well: the declared encoding is kept as text and converts nothing.
    EXPECT_EQ(formatXml(QString::fromUtf8(GetParam().in)).toStdString(), GetParam().out);
}

// Text alone in an element stays on the tag's line, with its inner line break turned into CRLF;
// text beside child elements is trimmed and gets a line of its own. A carriage return given as a
// character reference goes out as a reference, because an XML reader would take the raw character
// for a line end.
const Layout kLayouts[] = {
    {"no_declaration", "<CFe><a>1</a></CFe>", "<CFe>\r\n  <a>1</a>\r\n</CFe>\r\n"},
    {"version_only", "<?xml version=\"1.0\"?><a/>", "<?xml version=\"1.0\"?>\r\n<a/>\r\n"},
    {"encoding_and_standalone_kept", "<?xml version='1.0' encoding='ISO-8859-1' standalone='no'?><a>é</a>",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"no\"?>\r\n<a>é</a>\r\n"},
    {"standalone_yes", "<?xml version=\"1.0\" standalone=\"yes\"?><a/>",
     "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<a/>\r\n"},
    {"namespaces_and_prefixes_kept",
     "<CFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><ds:X xmlns:ds=\"urn:d\" ds:a=\"1\">v</ds:X>"
     "</Signature></CFe>",
     "<CFe>\r\n  <Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">\r\n"
     "    <ds:X xmlns:ds=\"urn:d\" ds:a=\"1\">v</ds:X>\r\n  </Signature>\r\n</CFe>\r\n"},
    {"attribute_values_escaped", "<a b='x&quot;y&lt;z&amp;' c=\"it's\"/>",
     "<a b=\"x&quot;y&lt;z&amp;\" c=\"it's\"/>\r\n"},
    {"comments_and_instructions_on_their_own_lines", "<!--c1--><a><?pi data?><b>1</b><!-- c2 --></a>",
     "<!--c1-->\r\n<a>\r\n  <?pi data?>\r\n  <b>1</b>\r\n  <!-- c2 -->\r\n</a>\r\n"},
    {"cdata_becomes_text", "<a><![CDATA[<x> & y]]></a>", "<a>&lt;x&gt; &amp; y</a>\r\n"},
    {"blank_only_element_is_empty", "<a>\n  <b>  </b>\n</a>", "<a>\r\n  <b/>\r\n</a>\r\n"},
    {"mixed_text_on_its_own_line", "<a>before<b>1</b> after </a>",
     "<a>\r\n  before\r\n  <b>1</b>\r\n  after\r\n</a>\r\n"},
    {"line_break_in_text_ends_a_line", "<a>one\ntwo</a>", "<a>one\r\ntwo</a>\r\n"},
    {"carriage_return_in_text_kept_as_reference", "<a>one&#13;two</a>", "<a>one&#13;two</a>\r\n"},
};

// Case names become part of the test names, so they must be unique and keep to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, FormatXMLStringLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

class FormatXMLStringMalformed : public ::testing::TestWithParam<const char*> {};

TEST_P(FormatXMLStringMalformed, Raises)
{
    const QString text = QString::fromUtf8(GetParam());
    // The first call demands the exact type, the second reads the message. Catching
    // std::runtime_error also checks the base class, as an unrelated exception would escape and
    // fail the test.
    EXPECT_THROW(formatXml(text), XMLFormatError);
    try {
        formatXml(text);
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()), "");
    }
}

// Besides empty input and unclosed or crossed tags, these are cases a lenient reader might accept:
// two roots, an unquoted attribute, an undeclared entity and a space in front of the XML
// declaration.
INSTANTIATE_TEST_SUITE_P(Table, FormatXMLStringMalformed,
                         ::testing::Values("", "   ", "plain text", "<a>", "<a></b>", "<a><b></a></b>",
                                           "<a>&undefined;</a>", "<a/><b/>", "<a x=1/>",
                                           " <?xml version=\"1.0\"?><a/>", "<CFe><infCFe>AAAA=</CFe>"));

// Deeply nested input cannot blow the output up: its size stays proportional to the input's.
TEST(formatXml, DeepNestingStaysProportional)
{
    // The input has 5000 x 7 = 35,000 characters, so the limit below is 3.5 million. Two spaces
    // per level on every line would need about 50 million, so the indentation has to stop growing
    // at some depth; the last two checks fix the outermost levels only.
    const int depth = 5000;
    const QString xml = QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth);
    const QString out = formatXml(xml);
    EXPECT_LE(out.size(), 100 * xml.size());
    EXPECT_TRUE(out.startsWith(QStringLiteral("<a>\r\n  <a>\r\n    <a>\r\n")));
    EXPECT_TRUE(out.endsWith(QStringLiteral("  </a>\r\n</a>\r\n")));
}

// Sixteen times the document takes about sixteen times as long; a quadratic layout would take
// some 256 times. Best of three runs each, so a busy machine does not decide.
TEST(formatXml, TimeIsLinearInTheDocumentSize)
{
#if defined(__SANITIZE_ADDRESS__)
    // Skipping returns from the test, so nothing below is timed in such a build.
    GTEST_SKIP() << "the sanitizers' allocator distorts the timing";
#endif
    // As the program runs: freed memory is reused rather than mapped afresh at every pass.
    keepFreedMemoryForReuse();
    auto document = [](int items) {
        QString det = QStringLiteral("<det nItem=\"1\"><prod><cProd>001</cProd><xProd>MiniPc Vorla</xProd>"
                                     "<vUnCom>654.320</vUnCom></prod></det>");
        return QStringLiteral("<?xml version=\"1.0\"?><CFe><infCFe>") + det.repeated(items)
               + QStringLiteral("</infCFe></CFe>");
    };
    auto best = [](const QString& xml) {
        // Starts at the largest value so that the first run replaces it.
        qint64 fastest = std::numeric_limits<qint64>::max();
        // Processor time of this thread, the best of five: other processes on the machine do not
        // count, and a quadratic pass (256 times for 16 times the text) still shows.
        for (int run = 0; run < 5; ++run) {
            timespec start{}, end{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
            const QString out = formatXml(xml);
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
            // The nanosecond part can be negative and the seconds make up for it: from 1.9 s to
            // 2.1 s is 1,000,000,000 - 800,000,000 = 200,000,000. The cast comes before the
            // product, which is therefore computed in 64 bits.
            fastest = std::min(fastest, qint64(end.tv_sec - start.tv_sec) * 1000000000 + (end.tv_nsec - start.tv_nsec));
            // Line breaks and indentation make the output longer than this compact input.
            EXPECT_GT(out.size(), xml.size());
        }
        return fastest;
    };
    // 32000 against 2000 items gives the factor of 16; the fixed frame around the items is too
    // short to matter.
    const QString small = document(2000);
    const QString large = document(32000);
    // A divisor of at least 1 guards against a clock reading of zero. The limit of 100 lies
    // between the 16 of linear and the 256 of quadratic growth, with room for noise on both sides.
    const double ratio = double(best(large)) / double(std::max<qint64>(1, best(small)));
    EXPECT_LT(ratio, 100.0) << "16 times the document took " << ratio << " times as long";
}

} // namespace
