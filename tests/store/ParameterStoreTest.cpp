#include "ParameterStore.h"

#include "CheckConfigs.h"
#include "ParametrosFormat.h"
#include "StoredSettings.h"
#include "PasswordVault.h"
#include "TabelaUF.h"

#include "StoreTestSupport.h"

#include <QFileInfo>

#include <cstring>
#include <iterator>
#include <string>

namespace {

std::string nameOf(Campo field)
{
    return fieldName(field).toString().toStdString();
}

class ParameterStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SodiumPasswordVault vault{dir.filePath(QStringLiteral("config/brevant/password.key"))};
    ScriptedInteraction ui;

    QString parametros() const { return dir.filePath(QStringLiteral("Parametros.xml")); }
    void firstStart() { CheckConfigs(dir.path(), ui, QStringLiteral("Brevant")); }
};

// The default file with the password fields declared as wide as their protected form, and `row`.
QByteArray expectedWrite(int passwordWidth, const QByteArray& row)
{
    QByteArray bytes = expectedDefaultParametros();
    const QByteArray w = "WIDTH=\"" + QByteArray::number(passwordWidth) + "\"";
    for (const char* name : {"codigo", "senha", "proxy_senha"}) {
        const QByteArray decl = QByteArray("<FIELD attrname=\"") + name + "\" fieldtype=\"string\" ";
        bytes.replace(decl + "WIDTH=\"64\"", decl + w);
    }
    const qsizetype rowStart = bytes.indexOf("<ROW ");
    const qsizetype rowEnd = bytes.indexOf("/>", rowStart) + 2;
    return bytes.replace(rowStart, rowEnd - rowStart, row);
}

TEST_F(ParameterStoreTest, FirstStartHoldsTheDefaultRecordAndRewritesNothing)
{
    firstStart();
    {
        ParameterStore cds(parametros(), vault);
        cds.Open();
        ASSERT_TRUE(cds.HasRecord());
        cds.First();
        EXPECT_EQ(cds.FieldAsString(Campo::tipoInter), QStringLiteral("ETHE"));
        EXPECT_EQ(cds.FieldAsString(Campo::tipoLan), QStringLiteral("DHCP"));
        EXPECT_EQ(cds.FieldAsInteger(Campo::proxy), 0);
        for (const Campo empty : {Campo::SSID, Campo::seg, Campo::codigo, Campo::senha, Campo::proxy_senha,
                                  Campo::CNPJContribuinte, Campo::CSR, Campo::Assinatura, Campo::CNPJSH,
                                  Campo::proxy_porta})
            EXPECT_EQ(cds.FieldAsString(empty), QString()) << nameOf(empty);
        EXPECT_EQ(cds.FieldAsInteger(Campo::TipoCert), 0);
        // "35" is no position of the table: no UF chosen.
        const int uf = cds.FieldAsInteger(Campo::uf);
        EXPECT_EQ(uf, 35);
        EXPECT_GE(uf, int(tabelaUF.size()));
        EXPECT_TRUE(cds.SaveIfNeeded().empty());
    }
    // Second start: both files as they were, and still nothing committed.
    firstStart();
    ParameterStore again(parametros(), vault);
    again.Open();
    EXPECT_TRUE(again.SaveIfNeeded().empty());
    EXPECT_EQ(readBytes(parametros()), expectedDefaultParametros());
    EXPECT_EQ(readBytes(dir.filePath(QStringLiteral("ConfRede.xml"))), expectedDefaultConfRede());
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(vault.keyFile())) << "no key is made when no password is written";
}

TEST_F(ParameterStoreTest, AnEditNotCommittedDoesNotRewriteTheFile)
{
    firstStart();
    const ino_t before = inodeOf(parametros());
    ParameterStore cds(parametros(), vault);
    cds.Open();
    cds.Edit();
    cds.SetFieldAsString(Campo::uf, QStringLiteral("3"));
    EXPECT_TRUE(cds.SaveIfNeeded().empty());
    EXPECT_EQ(readBytes(parametros()), expectedDefaultParametros());
    EXPECT_EQ(inodeOf(parametros()), before);
}

// An activation with "SP": the record keeps its other values, `uf` becomes "25", and the file is
// written in the default file's form with the passwords declared wider.
TEST_F(ParameterStoreTest, CommittedEditIsWrittenInTheDefaultFilesForm)
{
    firstStart();
    const ino_t before = inodeOf(parametros());
    {
        ParameterStore cds(parametros(), vault);
        cds.Open();
        cds.First();
        cds.Edit();
        cds.SetFieldAsString(Campo::CNPJContribuinte, QStringLiteral("11222333000181"));
        cds.SetFieldAsInteger(Campo::uf, 25);
        cds.Post();
        EXPECT_EQ(QString::fromLatin1(tabelaUF[cds.FieldAsInteger(Campo::uf)].sigla), QStringLiteral("SP"));
        EXPECT_TRUE(readBytes(parametros()) == expectedDefaultParametros()) << "Post writes nothing";
        EXPECT_TRUE(cds.SaveIfNeeded().empty());
        // Once written, nothing more to write.
        const ino_t written = inodeOf(parametros());
        EXPECT_TRUE(cds.SaveIfNeeded().empty());
        EXPECT_EQ(inodeOf(parametros()), written);
    }
    const QByteArray expected = expectedWrite(
        vault.protectedLength(64),
        "<ROW RowState=\"4\" tipoInter=\"ETHE\" SSID=\"\" codigo=\"\" tipoLan=\"DHCP\" "
        "lanIP=\"\" lanMask=\"\" lanGW=\"\" lanDNS1=\"\" lanDNS2=\"\" usuario=\"\" senha=\"\" "
        "proxy=\"0\" proxy_ip=\"\" proxy_porta=\"\" proxy_user=\"\" proxy_senha=\"\" "
        "CNPJContribuinte=\"11222333000181\" uf=\"25\"/>");
    EXPECT_EQ(readBytes(parametros()), expected);
    EXPECT_NE(inodeOf(parametros()), before) << "a new file is renamed over the old one";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file left";

    ParameterStore next(parametros(), vault);
    next.Open();
    EXPECT_EQ(next.FieldAsString(Campo::uf), QStringLiteral("25"));
    EXPECT_EQ(next.FieldAsString(Campo::CNPJContribuinte), QStringLiteral("11222333000181"));
}

TEST_F(ParameterStoreTest, MissingFileOpensEmptyAndGainsItsRecordAtTheFirstEdit)
{
    {
        ParameterStore cds(parametros(), vault);
        EXPECT_FALSE(cds.Active());
        cds.Open();
        EXPECT_TRUE(cds.Active());
        EXPECT_FALSE(cds.HasRecord());
        EXPECT_EQ(cds.FieldAsString(Campo::tipoInter), QString());
        EXPECT_FALSE(cds.FieldAsOptionalInteger(Campo::uf).has_value());
        cds.Edit();
        EXPECT_TRUE(cds.HasRecord());
        cds.SetFieldAsString(Campo::CNPJSH, QStringLiteral("11222333000181"));
        cds.Post();
        EXPECT_TRUE(cds.SaveIfNeeded().empty());
    }
    ParameterStore cds(parametros(), vault);
    cds.Open();
    EXPECT_TRUE(cds.HasRecord());
    EXPECT_EQ(cds.FieldAsString(Campo::CNPJSH), QStringLiteral("11222333000181"));
    EXPECT_EQ(cds.FieldAsString(Campo::tipoInter), QString());
}

// The file is missing at the end of a run without edits (CheckConfigs could not write it): the
// store writes it anyway, an empty store as a packet without rows that reads back empty.
TEST_F(ParameterStoreTest, MissingFileIsWrittenEvenWithoutEdits)
{
    {
        ParameterStore cds(parametros(), vault);
        cds.Open();
        EXPECT_TRUE(cds.SaveIfNeeded().empty());
    }
    const QByteArray bytes = readBytes(parametros());
    EXPECT_TRUE(bytes.endsWith("<ROWDATA></ROWDATA></DATAPACKET>\r\n")) << bytes.toStdString();
    ParameterStore cds(parametros(), vault);
    cds.Open();
    EXPECT_FALSE(cds.HasRecord());
}

// A file names its fields in any case; the program names them by `Campo` only.
TEST_F(ParameterStoreTest, FieldNamesIgnoreCase)
{
    struct Row {
        const char* name;
        int position; // -1: no such field
    };
    const Row rows[] = {{"UF", int(Campo::uf)}, {"uf", int(Campo::uf)}, {"Uf", int(Campo::uf)},
                        {"tipointer", int(Campo::tipoInter)}, {"TIPOINTER", int(Campo::tipoInter)},
                        {"cnpjsh", int(Campo::CNPJSH)}, {"PROXY_SENHA", int(Campo::proxy_senha)},
                        {"ufx", -1}, {"u", -1}, {"", -1}, {"RowState", -1}};
    for (const Row& r : rows)
        EXPECT_EQ(ParametrosFormat::fieldIndex(QString::fromLatin1(r.name)), r.position) << r.name;

    QByteArray bytes = expectedDefaultParametros();
    bytes.replace("uf=\"35\"", "UF=\"7\" TIPOINTER=\"WIFI\" ufx=\"9\"");
    bytes.replace("tipoInter=\"ETHE\" ", "");
    ASSERT_TRUE(writeBytes(parametros(), bytes));
    ParameterStore cds(parametros(), vault);
    cds.Open();
    EXPECT_EQ(cds.FieldAsString(Campo::tipoInter), QStringLiteral("WIFI"));
    EXPECT_EQ(cds.FieldAsInteger(Campo::uf), 7);
    EXPECT_THROW(cds.FieldAsString(Campo(ParametrosFormat::kFieldCount)), std::out_of_range);
}

// Each 8-bit text field keeps at most its width; the signature its 344 16-bit characters.
TEST_F(ParameterStoreTest, TextIsCutToItsFieldsWidth)
{
    struct Row {
        Campo field;
        int width;
    };
    const Row rows[] = {{Campo::tipoInter, 4}, {Campo::SSID, 32}, {Campo::seg, 8}, {Campo::codigo, 64},
                        {Campo::tipoLan, 8}, {Campo::lanIP, 15}, {Campo::lanMask, 15}, {Campo::lanGW, 15},
                        {Campo::lanDNS1, 15}, {Campo::lanDNS2, 15}, {Campo::usuario, 64}, {Campo::senha, 64},
                        {Campo::proxy, 1}, {Campo::proxy_ip, 15}, {Campo::proxy_porta, 5},
                        {Campo::proxy_user, 64}, {Campo::proxy_senha, 64}, {Campo::CNPJContribuinte, 14},
                        {Campo::uf, 2}, {Campo::Assinatura, 344}, {Campo::CNPJSH, 14}};
    ParameterStore cds(parametros(), vault);
    cds.Open();
    cds.Edit();
    QString longText;
    for (int i = 0; i < 400; ++i)
        longText += QChar(u"0123456789çÃ"[i % 12]);
    for (const Row& r : rows) {
        cds.SetFieldAsString(r.field, longText);
        EXPECT_EQ(cds.FieldAsString(r.field), longText.left(r.width)) << nameOf(r.field);
        cds.SetFieldAsString(r.field, longText.left(r.width - 1));
        EXPECT_EQ(cds.FieldAsString(r.field), longText.left(r.width - 1)) << nameOf(r.field);
    }
    cds.SetFieldAsString(Campo::proxy_porta, QStringLiteral("123456"));
    EXPECT_EQ(cds.FieldAsString(Campo::proxy_porta), QStringLiteral("12345"));
    cds.SetFieldAsInteger(Campo::proxy, 12);
    EXPECT_EQ(cds.FieldAsString(Campo::proxy), QStringLiteral("1"));
    // The memo is not cut.
    cds.SetFieldAsString(Campo::CSR, longText + longText + longText);
    EXPECT_EQ(cds.FieldAsString(Campo::CSR).size(), 1200);
    // A pair of 16-bit characters is never split by the cut.
    cds.SetFieldAsString(Campo::Assinatura, QString(343, QLatin1Char('a')) + QStringLiteral("😀"));
    EXPECT_EQ(cds.FieldAsString(Campo::Assinatura), QString(343, QLatin1Char('a')));
}

TEST_F(ParameterStoreTest, EightBitFieldsHoldOnlyTheCodePage)
{
    ParameterStore cds(parametros(), vault);
    cds.Open();
    cds.Edit();
    cds.SetFieldAsString(Campo::SSID, QStringLiteral("Café € ✓ 😀"));
    EXPECT_EQ(cds.FieldAsString(Campo::SSID), QStringLiteral("Café € ? ?"));
    cds.SetFieldAsString(Campo::Assinatura, QStringLiteral("Café € ✓ 😀"));
    EXPECT_EQ(cds.FieldAsString(Campo::Assinatura), QStringLiteral("Café € ✓ 😀"));
}

// What is set comes back from the file exactly, and the file stays 8-bit (ASCII, in fact).
TEST_F(ParameterStoreTest, SpecialCharactersRoundTripThroughTheFile)
{
    const QString signature = QStringLiteral("A&B \"quoted\" <tag> 'apos' ação ÉÇÜ ñ € ✓ 😀 tab\there\r\nnext &amp;");
    const QString ssid = QStringLiteral("Rede & \"Café\" <ß>");
    const QString user = QStringLiteral("  blanks kept  ");
    {
        ParameterStore cds(parametros(), vault);
        cds.Open();
        cds.Edit();
        cds.SetFieldAsString(Campo::Assinatura, signature);
        cds.SetFieldAsString(Campo::SSID, ssid);
        cds.SetFieldAsString(Campo::usuario, user);
        cds.SetFieldAsString(Campo::lanIP, QStringLiteral("a\x01" "b\x1f"));
        cds.SetFieldAsString(Campo::CSR, QStringLiteral("-----BEGIN-----\r\nMIIB\r\n-----END-----"));
        cds.SetFieldAsInteger(Campo::TipoCert, -3);
        cds.Post();
        // Characters no XML file can carry become "?", like any other the field cannot hold.
        EXPECT_EQ(cds.FieldAsString(Campo::lanIP), QStringLiteral("a?b?"));
        EXPECT_TRUE(cds.SaveIfNeeded().empty());
    }
    const QByteArray bytes = readBytes(parametros());
    for (const char c : bytes)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80);
    EXPECT_TRUE(bytes.contains("&amp;") && bytes.contains("&quot;") && bytes.contains("&lt;"));
    EXPECT_TRUE(bytes.endsWith("</ROWDATA></DATAPACKET>\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 1);

    ParameterStore cds(parametros(), vault);
    cds.Open();
    EXPECT_EQ(cds.FieldAsString(Campo::Assinatura), signature);
    EXPECT_EQ(cds.FieldAsString(Campo::SSID), ssid);
    EXPECT_EQ(cds.FieldAsString(Campo::usuario), user);
    EXPECT_EQ(cds.FieldAsString(Campo::lanIP), QStringLiteral("a?b?"));
    EXPECT_EQ(cds.FieldAsString(Campo::CSR), QStringLiteral("-----BEGIN-----\r\nMIIB\r\n-----END-----"));
    EXPECT_EQ(cds.FieldAsInteger(Campo::TipoCert), -3);
    EXPECT_EQ(cds.FieldAsString(Campo::TipoCert), QStringLiteral("-3"));
}

TEST_F(ParameterStoreTest, IntegersAreDecimalText)
{
    ParameterStore cds(parametros(), vault);
    cds.Open();
    cds.Edit();
    struct Row {
        QString text;
        std::optional<int> value;
    };
    const Row rows[] = {{QStringLiteral("25"), 25}, {QStringLiteral("0"), 0}, {QStringLiteral("-1"), -1},
                        {QString(), std::nullopt}, {QStringLiteral("x"), std::nullopt},
                        {QStringLiteral("1x"), std::nullopt}, {QStringLiteral(" 5"), std::nullopt},
                        {QStringLiteral("-"), std::nullopt}};
    for (const Row& r : rows) {
        cds.SetFieldAsString(Campo::uf, r.text);
        EXPECT_EQ(cds.FieldAsOptionalInteger(Campo::uf), r.value) << r.text.toStdString();
        if (r.value) {
            EXPECT_EQ(cds.FieldAsInteger(Campo::uf), *r.value);
        } else {
            EXPECT_THROW(cds.FieldAsInteger(Campo::uf), std::invalid_argument) << r.text.toStdString();
        }
    }
    cds.SetFieldAsString(Campo::TipoCert, QStringLiteral("42"));
    EXPECT_EQ(cds.FieldAsInteger(Campo::TipoCert), 42);
    EXPECT_THROW(cds.SetFieldAsString(Campo::TipoCert, QStringLiteral("4x")), std::invalid_argument);
    EXPECT_EQ(cds.FieldAsInteger(Campo::TipoCert), 42);
    cds.SetFieldAsString(Campo::TipoCert, QString());
    EXPECT_EQ(cds.FieldAsInteger(Campo::TipoCert), 0);
}

TEST_F(ParameterStoreTest, EditingRulesOfTheDataset)
{
    ParameterStore cds(parametros(), vault);
    // Closed: nothing can be read or set.
    EXPECT_THROW(cds.FieldAsString(Campo::uf), std::logic_error);
    EXPECT_THROW(cds.Edit(), std::logic_error);
    cds.Open();
    // Open but not editing: setting is refused.
    EXPECT_THROW(cds.SetFieldAsString(Campo::uf, QStringLiteral("1")), std::logic_error);
    cds.Edit();
    cds.SetFieldAsString(Campo::uf, QStringLiteral("1"));
    cds.Post();
    EXPECT_THROW(cds.SetFieldAsString(Campo::uf, QStringLiteral("2")), std::logic_error);
    EXPECT_EQ(cds.FieldAsString(Campo::uf), QStringLiteral("1"));
}

// ---- passwords ----

struct Password {
    Campo field;
    const char* written; // the attribute's name in the file
};
const Password kPasswords[] = {
    {Campo::codigo, "codigo"}, {Campo::senha, "senha"}, {Campo::proxy_senha, "proxy_senha"}};

TEST_F(ParameterStoreTest, PasswordsAreWrittenOnlyProtected)
{
    const QString clear[] = {QStringLiteral("wifi-Chave1"), QStringLiteral("pppoe-Senha2"), QStringLiteral("proxy-Segr€do3")};
    {
        ParameterStore cds(parametros(), vault);
        cds.Open();
        cds.Edit();
        for (int i = 0; i < 3; ++i)
            cds.SetFieldAsString(kPasswords[i].field, clear[i]);
        cds.Post();
        EXPECT_TRUE(cds.SaveIfNeeded().empty());
    }
    const QByteArray bytes = readBytes(parametros());
    for (const char* needle : {"wifi", "Chave1", "pppoe", "Senha2", "proxy-", "Segr"})
        EXPECT_FALSE(bytes.contains(needle)) << needle;
    for (const Password& p : kPasswords)
        EXPECT_TRUE(bytes.contains(QByteArray(" ") + p.written + "=\"{SBX1}")) << p.written;

    ParameterStore cds(parametros(), vault);
    cds.Open();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cds.FieldAsString(kPasswords[i].field), clear[i]);
}

// A file of an earlier version holds the passwords in clear: they are read and used, and the
// next write protects them.
TEST_F(ParameterStoreTest, ClearPasswordsOfAnEarlierVersionAreUsedThenProtected)
{
    const QString fixture = QStringLiteral(STORE_FIXTURES "/parametros-clear-passwords.xml");
    ASSERT_TRUE(QFile::copy(fixture, parametros()));
    {
        ParameterStore cds(parametros(), vault);
        cds.Open();
        EXPECT_EQ(cds.FieldAsString(Campo::codigo), QStringLiteral("WifiKeyOld1"));
        EXPECT_EQ(cds.FieldAsString(Campo::senha), QStringLiteral("PppoeOld2"));
        EXPECT_EQ(cds.FieldAsString(Campo::proxy_senha), QStringLiteral("ProxyOld3"));
        EXPECT_EQ(cds.FieldAsString(Campo::usuario), QStringLiteral("loja"));
        cds.Edit();
        cds.SetFieldAsString(Campo::lanDNS2, QStringLiteral("8.8.4.4"));
        cds.Post();
        EXPECT_TRUE(cds.SaveIfNeeded().empty());
    }
    const QByteArray bytes = readBytes(parametros());
    for (const char* secret : {"WifiKeyOld1", "PppoeOld2", "ProxyOld3"})
        EXPECT_FALSE(bytes.contains(secret)) << secret;
    EXPECT_TRUE(bytes.contains("lanDNS2=\"8.8.4.4\""));

    ParameterStore cds(parametros(), vault);
    cds.Open();
    EXPECT_EQ(cds.FieldAsString(Campo::codigo), QStringLiteral("WifiKeyOld1"));
    EXPECT_EQ(cds.FieldAsString(Campo::senha), QStringLiteral("PppoeOld2"));
    EXPECT_EQ(cds.FieldAsString(Campo::proxy_senha), QStringLiteral("ProxyOld3"));
}

// Another user's file: the passwords read as empty, the program goes on, and an unchanged
// password is written back exactly as it was rather than lost.
TEST_F(ParameterStoreTest, PasswordsOfAnotherUserReadEmptyAndAreKept)
{
    {
        SodiumPasswordVault theirs(dir.filePath(QStringLiteral("theirs/password.key")));
        ParameterStore cds(parametros(), theirs);
        cds.Open();
        cds.Edit();
        cds.SetFieldAsString(Campo::senha, QStringLiteral("deles"));
        cds.SetFieldAsString(Campo::codigo, QStringLiteral("tambem"));
        cds.Post();
        ASSERT_TRUE(cds.SaveIfNeeded().empty());
    }
    const QByteArray theirFile = readBytes(parametros());
    const auto attribute = [](const QByteArray& bytes, const char* name) {
        const QByteArray key = QByteArray(" ") + name + "=\"";
        const qsizetype at = bytes.indexOf(key) + key.size();
        return bytes.mid(at, bytes.indexOf('"', at) - at);
    };
    {
        ParameterStore cds(parametros(), vault);
        cds.Open();
        EXPECT_EQ(cds.FieldAsString(Campo::senha), QString());
        EXPECT_EQ(cds.FieldAsString(Campo::codigo), QString());
        cds.Edit();
        cds.SetFieldAsString(Campo::senha, QString()); // the page stores back what it showed
        cds.SetFieldAsString(Campo::codigo, QStringLiteral("minha"));
        cds.Post();
        EXPECT_TRUE(cds.SaveIfNeeded().empty());
    }
    const QByteArray mine = readBytes(parametros());
    EXPECT_EQ(attribute(mine, "senha"), attribute(theirFile, "senha"));
    EXPECT_NE(attribute(mine, "codigo"), attribute(theirFile, "codigo"));
    ParameterStore cds(parametros(), vault);
    cds.Open();
    EXPECT_EQ(cds.FieldAsString(Campo::codigo), QStringLiteral("minha"));
}

TEST_F(ParameterStoreTest, DamagedProtectedValueReadsEmpty)
{
    QByteArray bytes = expectedDefaultParametros();
    bytes.replace("senha=\"\"", "senha=\"{SBX1}AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\"");
    ASSERT_TRUE(writeBytes(parametros(), bytes));
    ParameterStore cds(parametros(), vault);
    cds.Open();
    EXPECT_EQ(cds.FieldAsString(Campo::senha), QString());
    EXPECT_EQ(cds.FieldAsString(Campo::tipoLan), QStringLiteral("DHCP"));
}

// The configuration folder cannot be written: the program starts, the rest of the file is
// written, the passwords are left out (never in clear) and the user is told once.
TEST_F(ParameterStoreTest, PasswordsThatCannotBeProtectedAreLeftOutWithOneMessage)
{
    ASSERT_TRUE(writeBytes(dir.filePath(QStringLiteral("blocked")), "a file, not a folder"));
    SodiumPasswordVault blocked(dir.filePath(QStringLiteral("blocked/brevant/password.key")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(STORE_FIXTURES "/parametros-clear-passwords.xml"), parametros()));
    QStringList messages;
    {
        ParameterStore cds(parametros(), blocked);
        cds.Open();
        EXPECT_EQ(cds.FieldAsString(Campo::senha), QStringLiteral("PppoeOld2"));
        cds.Edit();
        cds.SetFieldAsInteger(Campo::uf, 25);
        cds.Post();
        messages = cds.SaveIfNeeded();
    }
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("As senhas de rede não foram gravadas: não foi possível protegê-las para este usuário."));
    const QByteArray bytes = readBytes(parametros());
    for (const char* secret : {"WifiKeyOld1", "PppoeOld2", "ProxyOld3"})
        EXPECT_FALSE(bytes.contains(secret)) << secret;
    for (const Password& p : kPasswords)
        EXPECT_FALSE(bytes.contains(QByteArray(" ") + p.written + "=")) << p.written;
    EXPECT_TRUE(bytes.contains("uf=\"25\""));
    EXPECT_TRUE(bytes.contains("usuario=\"loja\""));

    ParameterStore cds(parametros(), blocked);
    cds.Open();
    EXPECT_EQ(cds.FieldAsString(Campo::uf), QStringLiteral("25"));
    EXPECT_EQ(cds.FieldAsString(Campo::senha), QString());
}

// ---- writing fails ----

TEST_F(ParameterStoreTest, FileThatCannotBeWrittenIsReported)
{
    ParameterStore cds(dir.filePath(QStringLiteral("missing-folder/Parametros.xml")), vault);
    cds.Open();
    cds.Edit();
    cds.SetFieldAsString(Campo::uf, QStringLiteral("1"));
    cds.Post();
    const QStringList messages = cds.SaveIfNeeded();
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
    ParameterStore cds(parametros(), vault);
    cds.Open();
    cds.Edit();
    cds.SetFieldAsString(Campo::Assinatura, QString(344, QLatin1Char('S')));
    cds.Post();

    QStringList messages;
    {
        FileSizeLimit full(512);
        ASSERT_TRUE(full.ok());
        messages = cds.SaveIfNeeded();
    }

    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Não foi possível gravar o arquivo de configuração")));
    EXPECT_EQ(readBytes(parametros()), expectedDefaultParametros());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file left";

    // With room again, the edit is still there to be written.
    EXPECT_TRUE(cds.SaveIfNeeded().empty());
    ParameterStore next(parametros(), vault);
    next.Open();
    EXPECT_EQ(next.FieldAsString(Campo::Assinatura), QString(344, QLatin1Char('S')));
}

// Each enumerator is the field the default file declares at its position, under the name the
// file writes: a field added, moved or renamed on one side only fails here.
// The window keeps its store open for the whole run while a command stores values in the same
// file: each writes the whole file over what the other wrote, and only its own fields change.
TEST_F(ParameterStoreTest, TwoProcessesKeepEachOthersValues)
{
    firstStart();
    ParameterStore window(parametros(), vault);
    window.Open();
    window.First();
    window.Edit();
    window.SetFieldAsString(Campo::lanIP, QStringLiteral("10.0.0.5"));
    window.SetFieldAsString(Campo::proxy_senha, QStringLiteral("segredo-do-proxy"));
    window.Post();

    {
        ParameterStore command(parametros(), vault);
        command.Open();
        command.Edit();
        command.SetFieldAsString(Campo::CNPJContribuinte, QStringLiteral("11222333000181"));
        command.SetFieldAsInteger(Campo::uf, 25);
        command.Post();
        EXPECT_TRUE(command.SaveIfNeeded().empty());
    }
    // The window, opening a page, sees what the command stored and keeps its own change.
    window.Open();
    EXPECT_EQ(window.FieldAsString(Campo::CNPJContribuinte), QStringLiteral("11222333000181"));
    EXPECT_EQ(window.FieldAsString(Campo::lanIP), QStringLiteral("10.0.0.5"));

    // A second command while the window is still open.
    {
        ParameterStore command(parametros(), vault);
        command.Open();
        command.Edit();
        command.SetFieldAsString(Campo::CNPJSH, QStringLiteral("16716114000172"));
        command.Post();
        EXPECT_TRUE(command.SaveIfNeeded().empty());
    }
    EXPECT_TRUE(window.SaveIfNeeded().empty());

    ParameterStore after(parametros(), vault);
    after.Open();
    EXPECT_EQ(after.FieldAsString(Campo::CNPJContribuinte), QStringLiteral("11222333000181"));
    EXPECT_EQ(after.FieldAsString(Campo::uf), QStringLiteral("25"));
    EXPECT_EQ(after.FieldAsString(Campo::CNPJSH), QStringLiteral("16716114000172"));
    EXPECT_EQ(after.FieldAsString(Campo::lanIP), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(after.FieldAsString(Campo::proxy_senha), QStringLiteral("segredo-do-proxy"));
    EXPECT_EQ(after.FieldAsString(Campo::tipoLan), QStringLiteral("DHCP"));
    EXPECT_FALSE(readBytes(parametros()).contains("segredo-do-proxy"));
}

// A command names the UF by its letters or its code; the store keeps its position in the table.
TEST(StoredSettings, UfByLettersOrCodeGivesItsPositionAndCode)
{
    EXPECT_EQ(ufPosition(QStringLiteral("SP")), 25);
    EXPECT_EQ(ufPosition(QStringLiteral(" sp ")), 25);
    EXPECT_EQ(ufPosition(QStringLiteral("35")), 25);
    EXPECT_EQ(ufPosition(QStringLiteral("AC")), 0);
    EXPECT_EQ(ufPosition(QStringLiteral("TO")), 26);
    for (const char* refused : {"", "XX", "S", "99", "São Paulo"})
        EXPECT_FALSE(ufPosition(QString::fromUtf8(refused))) << refused;
    EXPECT_EQ(ufCode(25), 35);
    EXPECT_EQ(ufLetters(25), QStringLiteral("SP"));
}

TEST(CampoList, EveryEnumeratorIsTheFieldTheFileDeclaresInOrder)
{
    struct Row {
        Campo field;
        const char* written;
    };
    const Row rows[] = {
        {Campo::tipoInter, "tipoInter"}, {Campo::SSID, "SSID"}, {Campo::seg, "seg"},
        {Campo::codigo, "codigo"}, {Campo::tipoLan, "tipoLan"}, {Campo::lanIP, "lanIP"},
        {Campo::lanMask, "lanMask"}, {Campo::lanGW, "lanGW"}, {Campo::lanDNS1, "lanDNS1"},
        {Campo::lanDNS2, "lanDNS2"}, {Campo::usuario, "usuario"}, {Campo::senha, "senha"},
        {Campo::proxy, "proxy"}, {Campo::proxy_ip, "proxy_ip"}, {Campo::proxy_porta, "proxy_porta"},
        {Campo::proxy_user, "proxy_user"}, {Campo::proxy_senha, "proxy_senha"},
        {Campo::CNPJContribuinte, "CNPJContribuinte"}, {Campo::uf, "uf"}, {Campo::TipoCert, "TipoCert"},
        {Campo::CSR, "CSR"}, {Campo::Assinatura, "Assinatura"}, {Campo::CNPJSH, "CNPJSH"},
    };

    // The names the default file declares, in its order.
    QList<QByteArray> declared;
    const QByteArray bytes = expectedDefaultParametros();
    const QByteArray key = "<FIELD attrname=\"";
    for (qsizetype at = bytes.indexOf(key); at >= 0; at = bytes.indexOf(key, at)) {
        at += key.size();
        declared << bytes.mid(at, bytes.indexOf('"', at) - at);
    }

    ASSERT_EQ(declared.size(), qsizetype(std::size(rows)));
    ASSERT_EQ(ParametrosFormat::kFieldCount, int(std::size(rows)));
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const Row& r = rows[i];
        EXPECT_EQ(declared[i], QByteArray(r.written)) << "position " << i;
        EXPECT_EQ(int(r.field), i) << r.written;
        EXPECT_EQ(fieldName(r.field), QLatin1StringView(r.written)) << r.written;
        EXPECT_EQ(ParametrosFormat::fieldIndex(QString::fromLatin1(r.written)), i) << r.written;
    }
}

TEST(TabelaUF, TwentySevenUnitsOrderedByTheirLetters)
{
    QStringList rows;
    for (const UF& uf : tabelaUF)
        rows << QStringLiteral("%1=%2").arg(QLatin1String(uf.sigla), QLatin1String(uf.codigo));
    EXPECT_EQ(rows.join(QLatin1Char(' ')),
              QStringLiteral("AC=12 AL=27 AM=13 AP=16 BA=29 CE=23 DF=53 ES=32 GO=52 MA=21 MG=31 MS=50 "
                             "MT=51 PA=15 PB=25 PE=26 PI=22 PR=41 RJ=33 RN=24 RO=11 RR=14 RS=43 SC=42 "
                             "SE=28 SP=35 TO=17"));
    for (std::size_t i = 1; i < tabelaUF.size(); ++i)
        EXPECT_LT(std::strcmp(tabelaUF[i - 1].sigla, tabelaUF[i].sigla), 0);
}

} // namespace
