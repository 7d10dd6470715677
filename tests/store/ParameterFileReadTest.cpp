// Reading Parametros.xml as earlier versions and other hands left it.
#include "store/ParameterStore.h"

#include "platform/PasswordVault.h"

#include "tests/store/StoreTestSupport.h"

#include <QFileInfo>

namespace {

// The header declares just uf, yet the encoding tests read usuario from such packets: attributes
// are matched by name, not by these declarations.
const QByteArray kPacketHead = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                               "<FIELD attrname=\"uf\" fieldtype=\"string\" WIDTH=\"2\"/></FIELDS>";

// A data packet with the given change log and rows.
QByteArray packet(const QByteArray& changeLog, const QByteArray& rows)
{
    // A null byte array leaves CHANGE_LOG out, whereas an empty but non-null one would write an
    // empty log, so cases without a log pass QByteArray() and not "".
    const QByteArray params = changeLog.isNull() ? QByteArray("<PARAMS/>")
                                                 : "<PARAMS CHANGE_LOG=\"" + changeLog + "\"/>";
    return kPacketHead + params + "</METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>\r\n";
}

class ParameterFileReadTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Built from dir, so it has to be declared after it; the key lives under the temporary folder,
    // away from any real user's key.
    SodiumPasswordVault vault{dir.filePath(QStringLiteral("key/password.key"))};
    QString path() const { return dir.filePath(QStringLiteral("Parametros.xml")); }
};

TEST_F(ParameterFileReadTest, ChangeLogOfAnEarlierVersionGivesTheLiveRecord)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(STORE_FIXTURES "/parametros-changelog.xml"), path()));
    ParameterStore store(path(), vault);
    store.open();
    ASSERT_TRUE(store.hasRecord());
    // The deleted record is gone; the inserted one carries both modifications.
    EXPECT_EQ(store.stringValue(ParameterField::usuario), QStringLiteral("inserido"));
    EXPECT_EQ(store.stringValue(ParameterField::tipoInter), QStringLiteral("ETHE"));
    EXPECT_EQ(store.stringValue(ParameterField::tipoLan), QStringLiteral("IPFIX"));
    EXPECT_EQ(store.stringValue(ParameterField::lanIP), QStringLiteral("10.0.0.3"));
    EXPECT_EQ(store.stringValue(ParameterField::lanMask), QStringLiteral("255.0.0.0"));
    EXPECT_EQ(store.stringValue(ParameterField::uf), QStringLiteral("25"));
    EXPECT_EQ(store.stringValue(ParameterField::CNPJSH), QStringLiteral("11222333000181"));
    EXPECT_EQ(store.stringValue(ParameterField::proxy), QStringLiteral("0"));

    // Written back, the file holds that one record and no log beyond its insertion.
    store.beginEdit();
    // No field is set, but the committed edit marks the record as changed; without it saveIfNeeded
    // would leave the existing file as it is.
    store.commitEdit();
    ASSERT_TRUE(store.saveIfNeeded().empty());
    const QByteArray bytes = readBytes(path());
    EXPECT_EQ(bytes.count("<ROW "), 1);
    // Row 1, derived from no other row, inserted: the whole history has been folded into one fresh
    // row.
    EXPECT_TRUE(bytes.contains("<PARAMS CHANGE_LOG=\"1 0 4\"/>"));
    EXPECT_FALSE(bytes.contains("apagado"));
    ParameterStore again(path(), vault);
    again.open();
    EXPECT_EQ(again.stringValue(ParameterField::lanIP), QStringLiteral("10.0.0.3"));
    EXPECT_EQ(again.stringValue(ParameterField::usuario), QStringLiteral("inserido"));
}

// The log is a list of triples: a row's number counted from 1, the number of the row it acts on or
// 0, and the kind of change, where 4 inserts, 8 modifies and 2 deletes. In "1 0 4 2 1 8 3 2 2" row
// 1 is inserted, row 2 modifies it and row 3 deletes the result, so no record is left and uf is
// nullptr.
struct LogCase {
    const char* what;
    QByteArray changeLog; // null: no CHANGE_LOG at all
    QByteArray rows;
    const char* uf;       // nullptr: no live record
};

void PrintTo(const LogCase& c, std::ostream* os)
{
    *os << c.what;
}

class ChangeLogTest : public ParameterFileReadTest, public ::testing::WithParamInterface<LogCase> {};

TEST_P(ChangeLogTest, ResolvesToTheFirstLiveRecord)
{
    const LogCase& c = GetParam();
    ASSERT_TRUE(writeBytes(path(), packet(c.changeLog, c.rows)));
    ParameterStore store(path(), vault);
    store.open();
    EXPECT_EQ(store.hasRecord(), c.uf != nullptr);
    // An open store without a record reads as empty text instead of throwing.
    EXPECT_EQ(store.stringValue(ParameterField::uf), QString::fromLatin1(c.uf ? c.uf : ""));
}

// In "2 1 8" row 1 is an original that the log does not list, and row 2 changes it, so uf goes
// from 6 to 7. A modifying row that leaves out uf keeps the earlier value, here 8. In "2 0 4" row
// 1 is an original and row 2 an insertion; both live, and the first in the file wins with 13.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeLogTest,
    ::testing::Values(
        LogCase{"no log, one row", QByteArray(), "<ROW uf=\"1\"/>", "1"},
        LogCase{"default file's log", "1 0 4", "<ROW RowState=\"4\" uf=\"2\"/>", "2"},
        LogCase{"inserted then deleted", "1 0 4 2 1 2", "<ROW RowState=\"4\" uf=\"3\"/><ROW RowState=\"2\" uf=\"3\"/>", nullptr},
        LogCase{"modified then deleted", "1 0 4 2 1 8 3 2 2",
                "<ROW RowState=\"4\" uf=\"4\"/><ROW RowState=\"8\" uf=\"5\"/><ROW RowState=\"2\"/>", nullptr},
        LogCase{"original row modified", "2 1 8", "<ROW RowState=\"1\" uf=\"6\"/><ROW RowState=\"8\" uf=\"7\"/>", "7"},
        LogCase{"modification keeps what it does not name", "1 0 4 2 1 8",
                "<ROW RowState=\"4\" uf=\"8\"/><ROW RowState=\"8\" SSID=\"x\"/>", "8"},
        LogCase{"a row deleting itself", "1 0 2", "<ROW RowState=\"2\" uf=\"9\"/><ROW uf=\"10\"/>", "10"},
        LogCase{"row marked deleted, not logged", QByteArray(), "<ROW RowState=\"2\" uf=\"11\"/><ROW uf=\"12\"/>", "12"},
        LogCase{"two live records: the first one", "2 0 4", "<ROW RowState=\"1\" uf=\"13\"/><ROW RowState=\"4\" uf=\"14\"/>", "13"},
        LogCase{"no rows at all", QByteArray(), "", nullptr},
        LogCase{"spaces and line breaks in the log", "  1 0\n4\t2 1 8 ",
                "<ROW RowState=\"4\" uf=\"15\"/><ROW RowState=\"8\" uf=\"16\"/>", "16"}),
    [](const ::testing::TestParamInfo<LogCase>& paramInfo) { return "case" + std::to_string(paramInfo.index); });

// A file that is not a readable data packet: the reason is given, the store stays closed and
// the file keeps its bytes even when the window asks to save on its way out.
TEST_F(ParameterFileReadTest, DamagedFileIsRefusedAndLeftUntouched)
{
    const QByteArray valid = packet("1 0 4", "<ROW RowState=\"4\" uf=\"1\"/>");
    // The well-formed packets near the end fail on their log alone: "1 0" is not a full triple, "1
    // x 4" has a letter for a number, "2 0 4" names row 2 of one row, "1 3 8" acts on a row 3 that
    // does not exist, and "-1 0 4" has a negative row number. The last packet leaves its ROW
    // unclosed.
    const QByteArray damaged[] = {
        QByteArray(),
        "not XML at all",
        valid.left(valid.size() / 2),
        QByteArray("\x00\xff\xfe\x01", 4),
        "<?xml version=\"1.0\"?><OTHER/>",
        "<DATAPACKET Version=\"2.0\"><METADATA/></DATAPACKET>",
        valid + "<DATAPACKET/>",
        packet("1 0", "<ROW uf=\"1\"/>"),
        packet("1 x 4", "<ROW uf=\"1\"/>"),
        packet("2 0 4", "<ROW uf=\"1\"/>"),
        packet("1 3 8", "<ROW uf=\"1\"/>"),
        packet("-1 0 4", "<ROW uf=\"1\"/>"),
        packet("1 0 4", "<ROW uf=\"1\">"),
    };
    for (const QByteArray& bytes : damaged) {
        SCOPED_TRACE(bytes.toStdString());
        EXPECT_TRUE(writeBytes(path(), bytes));
        const ino_t inode = inodeOf(path());
        ParameterStore store(path(), vault);
        try {
            store.open();
            ADD_FAILURE() << "accepted: " << bytes.toStdString();
        } catch (const StoreReadError& e) {
            EXPECT_GT(std::strlen(e.what()), 10u) << bytes.toStdString();
        }
        EXPECT_FALSE(store.isOpen());
        // A missing file is written even without edits, so this shows that a refused one is not
        // treated as missing.
        EXPECT_TRUE(store.saveIfNeeded().empty());
        EXPECT_EQ(readBytes(path()), bytes);
        EXPECT_EQ(inodeOf(path()), inode);
    }
}

TEST_F(ParameterFileReadTest, FileThatCannotBeOpenedIsRefused)
{
    ASSERT_TRUE(QDir().mkpath(path())); // a folder where the file should be
    ParameterStore store(path(), vault);
    EXPECT_THROW(store.open(), StoreReadError);
    EXPECT_TRUE(store.saveIfNeeded().empty());
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

struct EncodingCase {
    const char* what;
    QByteArray bytes;
    const char* userUtf8;
};

void PrintTo(const EncodingCase& c, std::ostream* os)
{
    *os << c.what;
}

class ReadEncodingTest : public ParameterFileReadTest, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(ReadEncodingTest, ReadsTheTextAsWritten)
{
    ASSERT_TRUE(writeBytes(path(), GetParam().bytes));
    ParameterStore store(path(), vault);
    store.open();
    EXPECT_EQ(store.stringValue(ParameterField::usuario), QString::fromUtf8(GetParam().userUtf8));
}

// The byte e3 followed by o is not valid UTF-8, so the first case falls back to the code page,
// where 80 is the euro sign; c3 a3 is valid and becomes one letter. With Latin-1 declared the same
// two bytes are two characters, which is why the expected text has four bytes there. A check mark
// has no place in the code page and turns into "?", and 70 letters are cut to the field's 64.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadEncodingTest,
    ::testing::Values(
        // Earlier versions wrote the code page's bytes as they were, declaring no encoding.
        EncodingCase{"8-bit bytes", packet("1 0 4", "<ROW usuario=\"S\xe3o Jos\xe9 \x80\"/>"), "São José €"},
        EncodingCase{"UTF-8 undeclared", packet("1 0 4", "<ROW usuario=\"S\xc3\xa3o\"/>"), "São"},
        EncodingCase{"UTF-8 declared",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\">"
                     "<METADATA/><ROWDATA><ROW usuario=\"S\xc3\xa3o\"/></ROWDATA></DATAPACKET>",
                     "São"},
        // Declared, the file's own encoding wins over reading valid UTF-8 as UTF-8.
        EncodingCase{"Latin-1 declared, white space around the name",
                     "<?xml version=\"1.0\"\n encoding = \"ISO-8859-1\"?><DATAPACKET Version=\"2.0\">"
                     "<METADATA/><ROWDATA><ROW usuario=\"S\xc3\xa3o\"/></ROWDATA></DATAPACKET>",
                     "S\xc3\x83\xc2\xa3o"},
        EncodingCase{"character references", packet("1 0 4", "<ROW usuario=\"S&#227;o &#x20AC; &amp;\"/>"), "São € &"},
        EncodingCase{"outside the code page", packet("1 0 4", "<ROW usuario=\"ok &#10003;\"/>"), "ok ?"},
        EncodingCase{"longer than the width", packet("1 0 4", "<ROW usuario=\"" + QByteArray(70, 'u') + "\"/>"),
                     "uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu"},
        EncodingCase{"attribute name in capitals, unknown attributes", packet("1 0 4", "<ROW USUARIO=\"x\" extra=\"y\"/>"), "x"}),
    [](const ::testing::TestParamInfo<EncodingCase>& paramInfo) { return "case" + std::to_string(paramInfo.index); });

// A hand-edited file with no decimal text in `uf` and `proxy`: read as no choice, never a crash.
TEST_F(ParameterFileReadTest, NonDecimalChoicesReadAsNoChoice)
{
    ASSERT_TRUE(writeBytes(path(), packet("1 0 4", "<ROW uf=\"SP\" proxy=\"\" TipoCert=\"abc\"/>")));
    ParameterStore store(path(), vault);
    store.open();
    EXPECT_FALSE(store.optionalIntValue(ParameterField::uf).has_value());
    EXPECT_FALSE(store.optionalIntValue(ParameterField::proxy).has_value());
    // Same text, two ways to ask: optionalIntValue reports no value, intValue throws, so a caller
    // that may meet a hand-edited file needs the first.
    EXPECT_THROW(store.intValue(ParameterField::uf), std::invalid_argument);
    EXPECT_EQ(store.stringValue(ParameterField::uf), QStringLiteral("SP"));
    // TipoCert is an integer field, so text that is no number is dropped to 0 instead of being
    // kept like the SP in uf.
    EXPECT_EQ(store.intValue(ParameterField::TipoCert), 0);
}

} // namespace
