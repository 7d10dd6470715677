/*
 * Exercises ParameterStore through whole runs of the program: a store is opened on Parametros.xml,
 * a record is edited between beginEdit and commitEdit, and saveIfNeeded writes the file, returning
 * the messages for the user or an empty list. Many effects are checked twice, in the bytes on disk
 * and by opening a second store on them. Inode numbers tell a rewritten file from one left alone,
 * since a write renames a new file over the old one. Passwords go through a SodiumPasswordVault
 * whose key also lies in the temporary folder. The last tests pin the order of the fields and the
 * UF table.
 */
#include "store/ParameterStore.h"

#include "store/CheckConfigs.h"
#include "store/ParameterFileFormat.h"
#include "store/StoredSettings.h"
#include "platform/PasswordVault.h"
#include "store/UfTable.h"

#include "tests/store/StoreTestSupport.h"

#include <QFileInfo>

#include <cstring>
#include <iterator>
#include <string>

namespace {

std::string nameOf(ParameterField field)
{
    return fieldName(field).toString().toStdString();
}

class ParameterStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Declared after dir, from which its path is built. The key file does not exist at first,
    // which lets a test show that no key is made while no password is written.
    SodiumPasswordVault vault{dir.filePath(QStringLiteral("config/brevant/password.key"))};
    ScriptedInteraction ui;

    QString parameterFile() const { return dir.filePath(QStringLiteral("Parametros.xml")); }
    void firstStart() { createMissingConfigFiles(dir.path(), ui, QStringLiteral("Brevant")); }
};

// The default file with the password fields declared as wide as their protected form, and `row`.
QByteArray expectedWrite(int passwordWidth, const QByteArray& row)
{
    // Derives the expected bytes from the default file instead of repeating it: three WIDTH values
    // are changed and the one row is swapped for the given one, so any other difference in what
    // the store writes shows up.
    QByteArray bytes = expectedDefaultParameterFile();
    const QByteArray w = "WIDTH=\"" + QByteArray::number(passwordWidth) + "\"";
    for (const char* name : {"codigo", "senha", "proxy_senha"}) {
        // The quote before the name keeps the search for senha from also hitting proxy_senha.
        const QByteArray decl = QByteArray("<FIELD attrname=\"") + name + "\" fieldtype=\"string\" ";
        bytes.replace(decl + "WIDTH=\"64\"", decl + w);
    }
    // The space matters: without it the search would stop at <ROWDATA>. The 2 added below is the
    // length of "/>", so that the old row's end is replaced too.
    const qsizetype rowStart = bytes.indexOf("<ROW ");
    const qsizetype rowEnd = bytes.indexOf("/>", rowStart) + 2;
    return bytes.replace(rowStart, rowEnd - rowStart, row);
}

TEST_F(ParameterStoreTest, FirstStartHoldsTheDefaultRecordAndRewritesNothing)
{
    firstStart();
    {
        ParameterStore store(parameterFile(), vault);
        store.open();
        ASSERT_TRUE(store.hasRecord());
        store.toFirstRecord();
        EXPECT_EQ(store.stringValue(ParameterField::tipoInter), QStringLiteral("ETHE"));
        EXPECT_EQ(store.stringValue(ParameterField::tipoLan), QStringLiteral("DHCP"));
        EXPECT_EQ(store.intValue(ParameterField::proxy), 0);
        for (const ParameterField empty : {ParameterField::SSID, ParameterField::seg, ParameterField::codigo, ParameterField::senha, ParameterField::proxy_senha,
                                  ParameterField::CNPJContribuinte, ParameterField::CSR, ParameterField::Assinatura, ParameterField::CNPJSH,
                                  ParameterField::proxy_porta})
            EXPECT_EQ(store.stringValue(empty), QString()) << nameOf(empty);
        EXPECT_EQ(store.intValue(ParameterField::TipoCert), 0);
        // "35" is no position of the table: no UF chosen.
        const int uf = store.intValue(ParameterField::uf);
        EXPECT_EQ(uf, 35);
        // 35 is also the code of SP in the table, but this field holds positions, which run from 0
        // to 26 and put SP at 25; a caller has to check the range before using the value as an
        // index.
        EXPECT_GE(uf, int(kUfTable.size()));
        EXPECT_TRUE(store.saveIfNeeded().empty());
    }
    // Second start: both files as they were, and still nothing committed.
    firstStart();
    ParameterStore again(parameterFile(), vault);
    again.open();
    EXPECT_TRUE(again.saveIfNeeded().empty());
    EXPECT_EQ(readBytes(parameterFile()), expectedDefaultParameterFile());
    EXPECT_EQ(readBytes(dir.filePath(QStringLiteral("ConfRede.xml"))), expectedDefaultConfRede());
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(vault.keyFile())) << "no key is made when no password is written";
}

TEST_F(ParameterStoreTest, AnEditNotCommittedDoesNotRewriteTheFile)
{
    firstStart();
    const ino_t before = inodeOf(parameterFile());
    ParameterStore store(parameterFile(), vault);
    store.open();
    store.beginEdit();
    store.setStringValue(ParameterField::uf, QStringLiteral("3"));
    // The edit is still open here: setting a value does not by itself make the store write,
    // commitEdit does.
    EXPECT_TRUE(store.saveIfNeeded().empty());
    EXPECT_EQ(readBytes(parameterFile()), expectedDefaultParameterFile());
    EXPECT_EQ(inodeOf(parameterFile()), before);
}

// An activation with "SP": the record keeps its other values, `uf` becomes "25", and the file is
// written in the default file's form with the passwords declared wider.
TEST_F(ParameterStoreTest, CommittedEditIsWrittenInTheDefaultFilesForm)
{
    firstStart();
    const ino_t before = inodeOf(parameterFile());
    {
        ParameterStore store(parameterFile(), vault);
        store.open();
        store.toFirstRecord();
        store.beginEdit();
        store.setStringValue(ParameterField::CNPJContribuinte, QStringLiteral("11222333000181"));
        store.setIntValue(ParameterField::uf, 25);
        store.commitEdit();
        EXPECT_EQ(QString::fromLatin1(kUfTable[store.intValue(ParameterField::uf)].letters), QStringLiteral("SP"));
        EXPECT_TRUE(readBytes(parameterFile()) == expectedDefaultParameterFile()) << "Post writes nothing";
        EXPECT_TRUE(store.saveIfNeeded().empty());
        // Once written, nothing more to write.
        const ino_t written = inodeOf(parameterFile());
        // A successful save clears the pending change, so the second call must not even put an
        // identical file in place, which the inode would reveal.
        EXPECT_TRUE(store.saveIfNeeded().empty());
        EXPECT_EQ(inodeOf(parameterFile()), written);
    }
    // SSID and seg both read as empty after a first start, yet the row holds an empty SSID
    // attribute and no seg at all, so the store keeps empty apart from absent. The passwords are
    // empty, so there is nothing to protect and just their declared width grows, to the length
    // that 64 characters take once protected.
    const QByteArray expected = expectedWrite(
        vault.protectedLength(64),
        "<ROW RowState=\"4\" tipoInter=\"ETHE\" SSID=\"\" codigo=\"\" tipoLan=\"DHCP\" "
        "lanIP=\"\" lanMask=\"\" lanGW=\"\" lanDNS1=\"\" lanDNS2=\"\" usuario=\"\" senha=\"\" "
        "proxy=\"0\" proxy_ip=\"\" proxy_porta=\"\" proxy_user=\"\" proxy_senha=\"\" "
        "CNPJContribuinte=\"11222333000181\" uf=\"25\"/>");
    EXPECT_EQ(readBytes(parameterFile()), expected);
    EXPECT_NE(inodeOf(parameterFile()), before) << "a new file is renamed over the old one";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file left";

    ParameterStore next(parameterFile(), vault);
    next.open();
    EXPECT_EQ(next.stringValue(ParameterField::uf), QStringLiteral("25"));
    EXPECT_EQ(next.stringValue(ParameterField::CNPJContribuinte), QStringLiteral("11222333000181"));
}

TEST_F(ParameterStoreTest, MissingFileOpensEmptyAndGainsItsRecordAtTheFirstEdit)
{
    {
        ParameterStore store(parameterFile(), vault);
        EXPECT_FALSE(store.isOpen());
        store.open();
        EXPECT_TRUE(store.isOpen());
        EXPECT_FALSE(store.hasRecord());
        EXPECT_EQ(store.stringValue(ParameterField::tipoInter), QString());
        EXPECT_FALSE(store.optionalIntValue(ParameterField::uf).has_value());
        store.beginEdit();
        // beginEdit makes the record when there is none, so callers need no separate step before
        // setting values.
        EXPECT_TRUE(store.hasRecord());
        store.setStringValue(ParameterField::CNPJSH, QStringLiteral("11222333000181"));
        store.commitEdit();
        EXPECT_TRUE(store.saveIfNeeded().empty());
    }
    ParameterStore store(parameterFile(), vault);
    store.open();
    EXPECT_TRUE(store.hasRecord());
    EXPECT_EQ(store.stringValue(ParameterField::CNPJSH), QStringLiteral("11222333000181"));
    // The record made this way starts blank; defaults such as ETHE come from the default file and
    // are not filled in by the store.
    EXPECT_EQ(store.stringValue(ParameterField::tipoInter), QString());
}

// The file is missing at the end of a run without edits (createMissingConfigFiles could not write it): the
// store writes it anyway, an empty store as a packet without rows that reads back empty.
TEST_F(ParameterStoreTest, MissingFileIsWrittenEvenWithoutEdits)
{
    {
        ParameterStore store(parameterFile(), vault);
        store.open();
        // Nothing was edited, so the absence of the file is what makes this call write.
        EXPECT_TRUE(store.saveIfNeeded().empty());
    }
    const QByteArray bytes = readBytes(parameterFile());
    EXPECT_TRUE(bytes.endsWith("<ROWDATA></ROWDATA></DATAPACKET>\r\n")) << bytes.toStdString();
    ParameterStore store(parameterFile(), vault);
    store.open();
    EXPECT_FALSE(store.hasRecord());
}

// A file names its fields in any case; the program names them by `ParameterField` only.
TEST_F(ParameterStoreTest, FieldNamesIgnoreCase)
{
    struct Row {
        const char* name;
        int position; // -1: no such field
    };
    // RowState is an attribute of a row but not a field, so it gets -1 like an unknown name; "u"
    // shows that a prefix is no match.
    const Row rows[] = {{"UF", int(ParameterField::uf)}, {"uf", int(ParameterField::uf)}, {"Uf", int(ParameterField::uf)},
                        {"tipointer", int(ParameterField::tipoInter)}, {"TIPOINTER", int(ParameterField::tipoInter)},
                        {"cnpjsh", int(ParameterField::CNPJSH)}, {"PROXY_SENHA", int(ParameterField::proxy_senha)},
                        {"ufx", -1}, {"u", -1}, {"", -1}, {"RowState", -1}};
    for (const Row& r : rows)
        EXPECT_EQ(ParameterFileFormat::fieldIndex(QString::fromLatin1(r.name)), r.position) << r.name;

    QByteArray bytes = expectedDefaultParameterFile();
    // Puts in two names in other spellings and one unknown name; the original tipoInter is taken
    // out next, since XML counts it as a different attribute and the row would then name the field
    // twice.
    bytes.replace("uf=\"35\"", "UF=\"7\" TIPOINTER=\"WIFI\" ufx=\"9\"");
    bytes.replace("tipoInter=\"ETHE\" ", "");
    ASSERT_TRUE(writeBytes(parameterFile(), bytes));
    ParameterStore store(parameterFile(), vault);
    store.open();
    EXPECT_EQ(store.stringValue(ParameterField::tipoInter), QStringLiteral("WIFI"));
    EXPECT_EQ(store.intValue(ParameterField::uf), 7);
    EXPECT_THROW(store.stringValue(ParameterField(ParameterFileFormat::kFieldCount)), std::out_of_range);
}

// Each 8-bit text field keeps at most its width; the signature its 344 16-bit characters.
TEST_F(ParameterStoreTest, TextIsCutToItsFieldsWidth)
{
    struct Row {
        ParameterField field;
        int width;
    };
    // The two fields left out are CSR, a memo that is not cut, and TipoCert, an integer.
    const Row rows[] = {{ParameterField::tipoInter, 4}, {ParameterField::SSID, 32}, {ParameterField::seg, 8}, {ParameterField::codigo, 64},
                        {ParameterField::tipoLan, 8}, {ParameterField::lanIP, 15}, {ParameterField::lanMask, 15}, {ParameterField::lanGW, 15},
                        {ParameterField::lanDNS1, 15}, {ParameterField::lanDNS2, 15}, {ParameterField::usuario, 64}, {ParameterField::senha, 64},
                        {ParameterField::proxy, 1}, {ParameterField::proxy_ip, 15}, {ParameterField::proxy_porta, 5},
                        {ParameterField::proxy_user, 64}, {ParameterField::proxy_senha, 64}, {ParameterField::CNPJContribuinte, 14},
                        {ParameterField::uf, 2}, {ParameterField::Assinatura, 344}, {ParameterField::CNPJSH, 14}};
    ParameterStore store(parameterFile(), vault);
    store.open();
    store.beginEdit();
    QString longText;
    // 400 characters exceed the widest field, 344. Two of every twelve take one byte in the code
    // page but two in UTF-8, so a cut that counted UTF-8 bytes would come too early: the 32
    // characters kept for SSID are 36 bytes in UTF-8.
    for (int i = 0; i < 400; ++i)
        longText += QChar(u"0123456789çÃ"[i % 12]);
    for (const Row& r : rows) {
        store.setStringValue(r.field, longText);
        EXPECT_EQ(store.stringValue(r.field), longText.left(r.width)) << nameOf(r.field);
        // One below the width nothing is cut, and nothing of the longer text set before may
        // remain; for proxy, one wide, this is the empty text.
        store.setStringValue(r.field, longText.left(r.width - 1));
        EXPECT_EQ(store.stringValue(r.field), longText.left(r.width - 1)) << nameOf(r.field);
    }
    store.setStringValue(ParameterField::proxy_porta, QStringLiteral("123456"));
    EXPECT_EQ(store.stringValue(ParameterField::proxy_porta), QStringLiteral("12345"));
    store.setIntValue(ParameterField::proxy, 12);
    EXPECT_EQ(store.stringValue(ParameterField::proxy), QStringLiteral("1"));
    // The memo is not cut.
    store.setStringValue(ParameterField::CSR, longText + longText + longText);
    EXPECT_EQ(store.stringValue(ParameterField::CSR).size(), 1200);
    // A pair of 16-bit characters is never split by the cut.
    store.setStringValue(ParameterField::Assinatura, QString(343, QLatin1Char('a')) + QStringLiteral("😀"));
    // The emoji takes two 16-bit units, so the text is 345 long; a plain cut at 344 would keep
    // half of it, so the whole pair goes and 343 remain.
    EXPECT_EQ(store.stringValue(ParameterField::Assinatura), QString(343, QLatin1Char('a')));
}

TEST_F(ParameterStoreTest, EightBitFieldsHoldOnlyTheCodePage)
{
    ParameterStore store(parameterFile(), vault);
    store.open();
    store.beginEdit();
    store.setStringValue(ParameterField::SSID, QStringLiteral("Café € ✓ 😀"));
    // The emoji is two 16-bit units but gives a single "?", so the replacement works on whole
    // characters.
    EXPECT_EQ(store.stringValue(ParameterField::SSID), QStringLiteral("Café € ? ?"));
    store.setStringValue(ParameterField::Assinatura, QStringLiteral("Café € ✓ 😀"));
    EXPECT_EQ(store.stringValue(ParameterField::Assinatura), QStringLiteral("Café € ✓ 😀"));
}

// What is set comes back from the file exactly, and the file stays 8-bit (ASCII, in fact).
TEST_F(ParameterStoreTest, SpecialCharactersRoundTripThroughTheFile)
{
    // The &amp; at the end is literal text: it has to be escaped again on writing and unescaped
    // once on reading. Tab, CR and LF need character references, because an XML reader turns raw
    // ones inside an attribute into spaces.
    const QString signature = QStringLiteral("A&B \"quoted\" <tag> 'apos' ação ÉÇÜ ñ € ✓ 😀 tab\there\r\nnext &amp;");
    const QString ssid = QStringLiteral("Rede & \"Café\" <ß>");
    const QString user = QStringLiteral("  blanks kept  ");
    {
        ParameterStore store(parameterFile(), vault);
        store.open();
        store.beginEdit();
        store.setStringValue(ParameterField::Assinatura, signature);
        store.setStringValue(ParameterField::SSID, ssid);
        store.setStringValue(ParameterField::usuario, user);
        // The literal is split because a hex escape takes in the hex digits that follow it;
        // joined, the b would become part of the first escape.
        store.setStringValue(ParameterField::lanIP, QStringLiteral("a\x01" "b\x1f"));
        store.setStringValue(ParameterField::CSR, QStringLiteral("-----BEGIN-----\r\nMIIB\r\n-----END-----"));
        store.setIntValue(ParameterField::TipoCert, -3);
        store.commitEdit();
        // Characters no XML file can carry become "?", like any other the field cannot hold.
        EXPECT_EQ(store.stringValue(ParameterField::lanIP), QStringLiteral("a?b?"));
        EXPECT_TRUE(store.saveIfNeeded().empty());
    }
    const QByteArray bytes = readBytes(parameterFile());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        EXPECT_LT(static_cast<unsigned char>(bytes[i]), 0x80) << "byte " << i;
    EXPECT_TRUE(bytes.contains("&amp;") && bytes.contains("&quot;") && bytes.contains("&lt;"));
    EXPECT_TRUE(bytes.endsWith("</ROWDATA></DATAPACKET>\r\n"));
    // The one raw line end is the one that closes the file, so those inside the signature and CSR
    // were written as references.
    EXPECT_EQ(bytes.count("\r\n"), 1);

    ParameterStore store(parameterFile(), vault);
    store.open();
    EXPECT_EQ(store.stringValue(ParameterField::Assinatura), signature);
    EXPECT_EQ(store.stringValue(ParameterField::SSID), ssid);
    EXPECT_EQ(store.stringValue(ParameterField::usuario), user);
    EXPECT_EQ(store.stringValue(ParameterField::lanIP), QStringLiteral("a?b?"));
    EXPECT_EQ(store.stringValue(ParameterField::CSR), QStringLiteral("-----BEGIN-----\r\nMIIB\r\n-----END-----"));
    EXPECT_EQ(store.intValue(ParameterField::TipoCert), -3);
    EXPECT_EQ(store.stringValue(ParameterField::TipoCert), QStringLiteral("-3"));
}

TEST_F(ParameterStoreTest, IntegersAreDecimalText)
{
    ParameterStore store(parameterFile(), vault);
    store.open();
    store.beginEdit();
    struct Row {
        QString text;
        std::optional<int> value;
    };
    // uf holds two characters, so no text here is longer, or the cut would change what is tested.
    // The blank before 5 matters because Qt's own toInt would accept it, while the store refuses
    // it.
    const Row rows[] = {{QStringLiteral("25"), 25}, {QStringLiteral("0"), 0}, {QStringLiteral("-1"), -1},
                        {QString(), std::nullopt}, {QStringLiteral("x"), std::nullopt},
                        {QStringLiteral("1x"), std::nullopt}, {QStringLiteral(" 5"), std::nullopt},
                        {QStringLiteral("-"), std::nullopt}};
    for (const Row& r : rows) {
        store.setStringValue(ParameterField::uf, r.text);
        EXPECT_EQ(store.optionalIntValue(ParameterField::uf), r.value) << r.text.toStdString();
        if (r.value) {
            EXPECT_EQ(store.intValue(ParameterField::uf), *r.value);
        } else {
            EXPECT_THROW(store.intValue(ParameterField::uf), std::invalid_argument) << r.text.toStdString();
        }
    }
    store.setStringValue(ParameterField::TipoCert, QStringLiteral("42"));
    EXPECT_EQ(store.intValue(ParameterField::TipoCert), 42);
    // The integer field is checked when it is set, where uf accepts the same kind of text and
    // fails on reading. A refused text leaves the old value, and an empty one becomes 0.
    EXPECT_THROW(store.setStringValue(ParameterField::TipoCert, QStringLiteral("4x")), std::invalid_argument);
    EXPECT_EQ(store.intValue(ParameterField::TipoCert), 42);
    store.setStringValue(ParameterField::TipoCert, QString());
    EXPECT_EQ(store.intValue(ParameterField::TipoCert), 0);
}

TEST_F(ParameterStoreTest, EditingRulesOfTheDataset)
{
    ParameterStore store(parameterFile(), vault);
    // Closed: nothing can be read or set.
    EXPECT_THROW(store.stringValue(ParameterField::uf), std::logic_error);
    EXPECT_THROW(store.beginEdit(), std::logic_error);
    store.open();
    // Open but not editing: setting is refused.
    EXPECT_THROW(store.setStringValue(ParameterField::uf, QStringLiteral("1")), std::logic_error);
    store.beginEdit();
    store.setStringValue(ParameterField::uf, QStringLiteral("1"));
    store.commitEdit();
    // commitEdit ends the editing state, so a further change needs its own beginEdit; the refused
    // value must leave no trace.
    EXPECT_THROW(store.setStringValue(ParameterField::uf, QStringLiteral("2")), std::logic_error);
    EXPECT_EQ(store.stringValue(ParameterField::uf), QStringLiteral("1"));
}

// ---- passwords ----

struct Password {
    ParameterField field;
    const char* written; // the attribute's name in the file
};
const Password kPasswords[] = {
    {ParameterField::codigo, "codigo"}, {ParameterField::senha, "senha"}, {ParameterField::proxy_senha, "proxy_senha"}};

TEST_F(ParameterStoreTest, PasswordsAreWrittenOnlyProtected)
{
    // The euro sign makes the third password leave ASCII, so the round trip also covers how text
    // is encoded before it is protected.
    const QString clear[] = {QStringLiteral("wifi-Chave1"), QStringLiteral("pppoe-Senha2"), QStringLiteral("proxy-Segr€do3")};
    {
        ParameterStore store(parameterFile(), vault);
        store.open();
        store.beginEdit();
        for (int i = 0; i < 3; ++i)
            store.setStringValue(kPasswords[i].field, clear[i]);
        store.commitEdit();
        EXPECT_TRUE(store.saveIfNeeded().empty());
    }
    const QByteArray bytes = readBytes(parameterFile());
    // Pieces instead of whole passwords, so that a partly readable value is caught too; Segr stops
    // before the euro sign, whose bytes could be written in more than one way.
    for (const char* needle : {"wifi", "Chave1", "pppoe", "Senha2", "proxy-", "Segr"})
        EXPECT_FALSE(bytes.contains(needle)) << needle;
    // The leading space keeps senha from being found inside proxy_senha; {SBX1} is the mark that a
    // protected value starts with.
    for (const Password& p : kPasswords)
        EXPECT_TRUE(bytes.contains(QByteArray(" ") + p.written + "=\"{SBX1}")) << p.written;

    ParameterStore store(parameterFile(), vault);
    store.open();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(store.stringValue(kPasswords[i].field), clear[i]);
}

// A file of an earlier version holds the passwords in clear: they are read and used, and the
// next write protects them.
TEST_F(ParameterStoreTest, ClearPasswordsOfAnEarlierVersionAreUsedThenProtected)
{
    const QString fixture = QStringLiteral(STORE_FIXTURES "/parametros-clear-passwords.xml");
    ASSERT_TRUE(QFile::copy(fixture, parameterFile()));
    {
        ParameterStore store(parameterFile(), vault);
        store.open();
        EXPECT_EQ(store.stringValue(ParameterField::codigo), QStringLiteral("WifiKeyOld1"));
        EXPECT_EQ(store.stringValue(ParameterField::senha), QStringLiteral("PppoeOld2"));
        EXPECT_EQ(store.stringValue(ParameterField::proxy_senha), QStringLiteral("ProxyOld3"));
        EXPECT_EQ(store.stringValue(ParameterField::usuario), QStringLiteral("loja"));
        store.beginEdit();
        // A change to an unrelated field is enough: the write covers the whole record, so
        // passwords nobody touched are protected along with it.
        store.setStringValue(ParameterField::lanDNS2, QStringLiteral("8.8.4.4"));
        store.commitEdit();
        EXPECT_TRUE(store.saveIfNeeded().empty());
    }
    const QByteArray bytes = readBytes(parameterFile());
    for (const char* secret : {"WifiKeyOld1", "PppoeOld2", "ProxyOld3"})
        EXPECT_FALSE(bytes.contains(secret)) << secret;
    EXPECT_TRUE(bytes.contains("lanDNS2=\"8.8.4.4\""));

    ParameterStore store(parameterFile(), vault);
    store.open();
    EXPECT_EQ(store.stringValue(ParameterField::codigo), QStringLiteral("WifiKeyOld1"));
    EXPECT_EQ(store.stringValue(ParameterField::senha), QStringLiteral("PppoeOld2"));
    EXPECT_EQ(store.stringValue(ParameterField::proxy_senha), QStringLiteral("ProxyOld3"));
}

// Another user's file: the passwords read as empty, the program goes on, and an unchanged
// password is written back exactly as it was rather than lost.
TEST_F(ParameterStoreTest, PasswordsOfAnotherUserReadEmptyAndAreKept)
{
    {
        // A second key file plays the other user: the values are well formed, but this fixture's
        // vault has a different key and cannot open them.
        SodiumPasswordVault theirs(dir.filePath(QStringLiteral("theirs/password.key")));
        ParameterStore store(parameterFile(), theirs);
        store.open();
        store.beginEdit();
        store.setStringValue(ParameterField::senha, QStringLiteral("deles"));
        store.setStringValue(ParameterField::codigo, QStringLiteral("tambem"));
        store.commitEdit();
        ASSERT_TRUE(store.saveIfNeeded().empty());
    }
    const QByteArray theirFile = readBytes(parameterFile());
    // Cuts out the text between the opening quote after the name and the next quote. The leading
    // space in the key tells senha from proxy_senha. It is meant for attributes known to be
    // present.
    const auto attribute = [](const QByteArray& bytes, const char* name) {
        const QByteArray key = QByteArray(" ") + name + "=\"";
        const qsizetype at = bytes.indexOf(key) + key.size();
        return bytes.mid(at, bytes.indexOf('"', at) - at);
    };
    {
        ParameterStore store(parameterFile(), vault);
        store.open();
        EXPECT_EQ(store.stringValue(ParameterField::senha), QString());
        EXPECT_EQ(store.stringValue(ParameterField::codigo), QString());
        store.beginEdit();
        store.setStringValue(ParameterField::senha, QString()); // the page stores back what it showed
        // A real new text, unlike the empty one above, replaces the unreadable value and is
        // protected with this user's key.
        store.setStringValue(ParameterField::codigo, QStringLiteral("minha"));
        store.commitEdit();
        EXPECT_TRUE(store.saveIfNeeded().empty());
    }
    const QByteArray mine = readBytes(parameterFile());
    // The store cannot rebuild this value without their key, so it has to keep the protected text
    // it read beside the empty one it shows.
    EXPECT_EQ(attribute(mine, "senha"), attribute(theirFile, "senha"));
    EXPECT_NE(attribute(mine, "codigo"), attribute(theirFile, "codigo"));
    ParameterStore store(parameterFile(), vault);
    store.open();
    EXPECT_EQ(store.stringValue(ParameterField::codigo), QStringLiteral("minha"));
}

TEST_F(ParameterStoreTest, DamagedProtectedValueReadsEmpty)
{
    QByteArray bytes = expectedDefaultParameterFile();
    // The pattern also matches the end of proxy_senha="", so a row with both attributes empty gets
    // the damaged value in both.
    bytes.replace("senha=\"\"", "senha=\"{SBX1}AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\"");
    ASSERT_TRUE(writeBytes(parameterFile(), bytes));
    ParameterStore store(parameterFile(), vault);
    store.open();
    // The value carries the mark but does not open, so it reads as empty and open() still
    // succeeds; the marked text itself must not appear as the password.
    EXPECT_EQ(store.stringValue(ParameterField::senha), QString());
    EXPECT_EQ(store.stringValue(ParameterField::tipoLan), QStringLiteral("DHCP"));
}

// The configuration folder cannot be written: the program starts, the rest of the file is
// written, the passwords are left out (never in clear) and the user is told once.
TEST_F(ParameterStoreTest, PasswordsThatCannotBeProtectedAreLeftOutWithOneMessage)
{
    // A plain file where a folder is needed makes it impossible to create the key, and unlike
    // missing permissions it also stops a test run as root.
    ASSERT_TRUE(writeBytes(dir.filePath(QStringLiteral("blocked")), "a file, not a folder"));
    SodiumPasswordVault blocked(dir.filePath(QStringLiteral("blocked/brevant/password.key")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(STORE_FIXTURES "/parametros-clear-passwords.xml"), parameterFile()));
    QStringList messages;
    {
        ParameterStore store(parameterFile(), blocked);
        store.open();
        EXPECT_EQ(store.stringValue(ParameterField::senha), QStringLiteral("PppoeOld2"));
        store.beginEdit();
        store.setIntValue(ParameterField::uf, 25);
        store.commitEdit();
        messages = store.saveIfNeeded();
    }
    // Three passwords fail, but they share one message.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("As senhas de rede não foram gravadas: não foi possível protegê-las para este usuário."));
    const QByteArray bytes = readBytes(parameterFile());
    for (const char* secret : {"WifiKeyOld1", "PppoeOld2", "ProxyOld3"})
        EXPECT_FALSE(bytes.contains(secret)) << secret;
    for (const Password& p : kPasswords)
        EXPECT_FALSE(bytes.contains(QByteArray(" ") + p.written + "=")) << p.written;
    EXPECT_TRUE(bytes.contains("uf=\"25\""));
    EXPECT_TRUE(bytes.contains("usuario=\"loja\""));

    ParameterStore store(parameterFile(), blocked);
    store.open();
    EXPECT_EQ(store.stringValue(ParameterField::uf), QStringLiteral("25"));
    // The password was left out of the file, so it is gone for the next run, which reads it as
    // empty.
    EXPECT_EQ(store.stringValue(ParameterField::senha), QString());
}

// ---- writing fails ----

TEST_F(ParameterStoreTest, FileThatCannotBeWrittenIsReported)
{
    ParameterStore store(dir.filePath(QStringLiteral("missing-folder/Parametros.xml")), vault);
    // Opening succeeds because a file in a missing folder counts as a missing file; the trouble
    // shows at the first save.
    store.open();
    store.beginEdit();
    store.setStringValue(ParameterField::uf, QStringLiteral("1"));
    store.commitEdit();
    const QStringList messages = store.saveIfNeeded();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral(
        "Não foi possível gravar o arquivo de configuração \"Parametros.xml\"! "
        "As configurações alteradas nesta execução não foram salvas.\n")))
        << messages[0].toStdString();
}

// The disk fills up while the new file is written: the old file stays whole. A limit on the size
// of the files this process may write stands in for the full disk.
TEST_F(ParameterStoreTest, FullDiskLeavesTheOldFileWhole)
{
    firstStart();
    ParameterStore store(parameterFile(), vault);
    store.open();
    store.beginEdit();
    store.setStringValue(ParameterField::Assinatura, QString(344, QLatin1Char('S')));
    store.commitEdit();

    // Declared outside the block, which ends so that the limit is lifted before the files are read
    // and saved again.
    QStringList messages;
    {
        FileSizeLimit full(512);
        ASSERT_TRUE(full.ok());
        messages = store.saveIfNeeded();
    }

    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Não foi possível gravar o arquivo de configuração")));
    EXPECT_EQ(readBytes(parameterFile()), expectedDefaultParameterFile());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file left";

    // With room again, the edit is still there to be written.
    EXPECT_TRUE(store.saveIfNeeded().empty());
    // A failed save keeps the change pending, so the second call wrote it without a new edit.
    ParameterStore next(parameterFile(), vault);
    next.open();
    EXPECT_EQ(next.stringValue(ParameterField::Assinatura), QString(344, QLatin1Char('S')));
}

// Each enumerator is the field the default file declares at its position, under the name the
// file writes: a field added, moved or renamed on one side only fails here.
// The window keeps its store open for the whole run while a command stores values in the same
// file: each writes the whole file over what the other wrote, and only its own fields change.
TEST_F(ParameterStoreTest, TwoProcessesKeepEachOthersValues)
{
    firstStart();
    // Two stores on the same path stand for the two processes. This one commits its change now but
    // saves it at the very end, after two commands have rewritten the file.
    ParameterStore window(parameterFile(), vault);
    window.open();
    window.toFirstRecord();
    window.beginEdit();
    window.setStringValue(ParameterField::lanIP, QStringLiteral("10.0.0.5"));
    window.setStringValue(ParameterField::proxy_senha, QStringLiteral("segredo-do-proxy"));
    window.commitEdit();

    {
        ParameterStore command(parameterFile(), vault);
        command.open();
        command.beginEdit();
        command.setStringValue(ParameterField::CNPJContribuinte, QStringLiteral("11222333000181"));
        command.setIntValue(ParameterField::uf, 25);
        command.commitEdit();
        EXPECT_TRUE(command.saveIfNeeded().empty());
    }
    // The window, opening a page, sees what the command stored and keeps its own change.
    window.open();
    // Opening a store that is already open reads the file again and puts its own unsaved fields on
    // top, here lanIP and the proxy password, instead of dropping them.
    EXPECT_EQ(window.stringValue(ParameterField::CNPJContribuinte), QStringLiteral("11222333000181"));
    EXPECT_EQ(window.stringValue(ParameterField::lanIP), QStringLiteral("10.0.0.5"));

    // A second command while the window is still open.
    {
        ParameterStore command(parameterFile(), vault);
        command.open();
        command.beginEdit();
        // Written after the window's last open, so the window's copy does not have it; its save
        // has to take in the file's present content again, or CNPJSH would be lost.
        command.setStringValue(ParameterField::CNPJSH, QStringLiteral("16716114000172"));
        command.commitEdit();
        EXPECT_TRUE(command.saveIfNeeded().empty());
    }
    EXPECT_TRUE(window.saveIfNeeded().empty());

    // Each value is traced to its writer: CNPJContribuinte and uf from the first command, CNPJSH
    // from the second, lanIP and the proxy password from the window, tipoLan from the default
    // file.
    ParameterStore after(parameterFile(), vault);
    after.open();
    EXPECT_EQ(after.stringValue(ParameterField::CNPJContribuinte), QStringLiteral("11222333000181"));
    EXPECT_EQ(after.stringValue(ParameterField::uf), QStringLiteral("25"));
    EXPECT_EQ(after.stringValue(ParameterField::CNPJSH), QStringLiteral("16716114000172"));
    EXPECT_EQ(after.stringValue(ParameterField::lanIP), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(after.stringValue(ParameterField::proxy_senha), QStringLiteral("segredo-do-proxy"));
    EXPECT_EQ(after.stringValue(ParameterField::tipoLan), QStringLiteral("DHCP"));
    EXPECT_FALSE(readBytes(parameterFile()).contains("segredo-do-proxy"));
}

// A command names the UF by its letters or its code; the store keeps its position in the table.
TEST(StoredSettings, UfByLettersOrCodeGivesItsPositionAndCode)
{
    // The letters match in any case and with blanks around them. The code 35 belongs to SP, whose
    // position is 25, so "35" gives 25 and not 35; AC and TO are the two ends of the table.
    EXPECT_EQ(ufPosition(QStringLiteral("SP")), 25);
    EXPECT_EQ(ufPosition(QStringLiteral(" sp ")), 25);
    EXPECT_EQ(ufPosition(QStringLiteral("35")), 25);
    EXPECT_EQ(ufPosition(QStringLiteral("AC")), 0);
    EXPECT_EQ(ufPosition(QStringLiteral("TO")), 26);
    // "99" has the form of a code and "XX" that of letters, but neither is in the table; a full
    // name is not accepted either.
    for (const char* refused : {"", "XX", "S", "99", "São Paulo"})
        EXPECT_FALSE(ufPosition(QString::fromUtf8(refused))) << refused;
    EXPECT_EQ(ufCode(25), 35);
    EXPECT_EQ(ufLetters(25), QStringLiteral("SP"));
}

// Three lists have to agree position by position: the enumerators, the names the store uses, and
// the FIELD entries of the default file. The hand-written rows are the reference, so a field added
// or moved in one place has to be followed in the others and here.
TEST(ParameterFieldList, EveryEnumeratorIsTheFieldTheFileDeclaresInOrder)
{
    struct Row {
        ParameterField field;
        const char* written;
    };
    const Row rows[] = {
        {ParameterField::tipoInter, "tipoInter"}, {ParameterField::SSID, "SSID"}, {ParameterField::seg, "seg"},
        {ParameterField::codigo, "codigo"}, {ParameterField::tipoLan, "tipoLan"}, {ParameterField::lanIP, "lanIP"},
        {ParameterField::lanMask, "lanMask"}, {ParameterField::lanGW, "lanGW"}, {ParameterField::lanDNS1, "lanDNS1"},
        {ParameterField::lanDNS2, "lanDNS2"}, {ParameterField::usuario, "usuario"}, {ParameterField::senha, "senha"},
        {ParameterField::proxy, "proxy"}, {ParameterField::proxy_ip, "proxy_ip"}, {ParameterField::proxy_porta, "proxy_porta"},
        {ParameterField::proxy_user, "proxy_user"}, {ParameterField::proxy_senha, "proxy_senha"},
        {ParameterField::CNPJContribuinte, "CNPJContribuinte"}, {ParameterField::uf, "uf"}, {ParameterField::TipoCert, "TipoCert"},
        {ParameterField::CSR, "CSR"}, {ParameterField::Assinatura, "Assinatura"}, {ParameterField::CNPJSH, "CNPJSH"},
    };

    // The names the default file declares, in its order.
    QList<QByteArray> declared;
    const QByteArray bytes = expectedDefaultParameterFile();
    const QByteArray key = "<FIELD attrname=\"";
    // The position moves past the key before the next search, so each FIELD is found once and the
    // loop ends when indexOf gives -1.
    for (qsizetype at = bytes.indexOf(key); at >= 0; at = bytes.indexOf(key, at)) {
        at += key.size();
        declared << bytes.mid(at, bytes.indexOf('"', at) - at);
    }

    ASSERT_EQ(declared.size(), qsizetype(std::size(rows)));
    ASSERT_EQ(ParameterFileFormat::kFieldCount, int(std::size(rows)));
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const Row& r = rows[i];
        EXPECT_EQ(declared[i], QByteArray(r.written)) << "position " << i;
        EXPECT_EQ(int(r.field), i) << r.written;
        EXPECT_EQ(fieldName(r.field), QLatin1StringView(r.written)) << r.written;
        EXPECT_EQ(ParameterFileFormat::fieldIndex(QString::fromLatin1(r.written)), i) << r.written;
    }
}

TEST(UfTable, TwentySevenUnitsOrderedByTheirLetters)
{
    QStringList rows;
    for (const UF& uf : kUfTable)
        rows << QStringLiteral("%1=%2").arg(QLatin1String(uf.letters), QLatin1String(uf.ibgeCode));
    // The file stores a position in this list, not the letters, so a unit inserted or moved would
    // give a new meaning to files already written; SP has to stay at 25.
    EXPECT_EQ(rows.join(QLatin1Char(' ')),
              QStringLiteral("AC=12 AL=27 AM=13 AP=16 BA=29 CE=23 DF=53 ES=32 GO=52 MA=21 MG=31 MS=50 "
                             "MT=51 PA=15 PB=25 PE=26 PI=22 PR=41 RJ=33 RN=24 RO=11 RR=14 RS=43 SC=42 "
                             "SE=28 SP=35 TO=17"));
    for (std::size_t i = 1; i < kUfTable.size(); ++i)
        EXPECT_LT(std::strcmp(kUfTable[i - 1].letters, kUfTable[i].letters), 0);
}

} // namespace
