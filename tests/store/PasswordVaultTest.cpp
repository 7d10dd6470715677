/*
 * Checks that a password sealed under a key file opens again unchanged, and that opening gives no
 * value when the key or the sealed text is wrong. Vaults built on the same path share nothing here
 * but the key file, so a second vault stands in for a later run of the program. The first
 * successful protect creates that file, so a test that needs a key must seal something before it
 * opens anything.
 */
#include "platform/PasswordVault.h"

#include "tests/store/StoreTestSupport.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

class PasswordVaultTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with an empty folder and
    // no key; the folder is deleted with the fixture.
    QTemporaryDir dir;
    // Only composes a path. Neither cfg nor cfg/brevant exists at the start, so the vault has to
    // create both levels itself.
    QString keyFile() const { return dir.filePath(QStringLiteral("cfg/brevant/password.key")); }
};

TEST_F(PasswordVaultTest, ProtectsAndOpensWithTheSameKey)
{
    SodiumPasswordVault vault(keyFile());
    for (const QString& clear : {QStringLiteral("s3gr3do"), QString(), QStringLiteral("ação € ✓ 😀 & \"<>")}) {
        SCOPED_TRACE(clear.toStdString());
        const auto sealed = vault.protect(clear);
        // Nothing sealed, nothing to open; the other passwords still run.
        EXPECT_TRUE(sealed.has_value());
        if (!sealed)
            continue;
        EXPECT_TRUE(vault.isProtected(*sealed));
        EXPECT_TRUE(sealed->startsWith(QLatin1String("{SBX1}")));
        // Every string contains the empty one, so this check would fail for the empty password.
        if (!clear.isEmpty()) {
            EXPECT_FALSE(sealed->contains(clear));
        }
        // An optional without a value differs from any string, so a failed open cannot pass for
        // the empty password.
        EXPECT_EQ(vault.open(*sealed), clear);
        // A fresh vault on the same key file opens it too (the next run).
        EXPECT_EQ(SodiumPasswordVault(keyFile()).open(*sealed), clear);
    }
}

TEST_F(PasswordVaultTest, SameTextGivesDifferentFormsEachTime)
{
    SodiumPasswordVault vault(keyFile());
    // Two optionals without a value compare equal, so this also fails if both calls to protect
    // fail.
    EXPECT_NE(vault.protect(QStringLiteral("abc")), vault.protect(QStringLiteral("abc")));
}

TEST_F(PasswordVaultTest, KeyIsCreatedOnFirstProtectWithOwnerOnlyMode)
{
    SodiumPasswordVault vault(keyFile());
    // Opening never creates the key.
    EXPECT_FALSE(vault.open(QStringLiteral("{SBX1}AAAA")).has_value());
    EXPECT_FALSE(QFileInfo::exists(keyFile()));

    ASSERT_TRUE(vault.protect(QStringLiteral("x")).has_value());

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(keyFile()).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also carries and keeps the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    // The folder made for it is the user's alone.
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(keyFile()).absolutePath()).constData(), &st), 0);
    // Picks the group and other bits: 0700 gives 0, while 0750 would give 050 and fail.
    EXPECT_EQ(st.st_mode & 0077, 0u);
    // Nothing else is left beside the key.
    EXPECT_EQ(QDir(QFileInfo(keyFile()).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    const QByteArray key = readBytes(keyFile());
    ASSERT_TRUE(vault.protect(QStringLiteral("y")).has_value());
    EXPECT_EQ(readBytes(keyFile()), key) << "the key must not change once made";
}

TEST_F(PasswordVaultTest, AnotherUsersKeyOrADamagedValueDoesNotOpen)
{
    SodiumPasswordVault mine(keyFile());
    SodiumPasswordVault theirs(dir.filePath(QStringLiteral("other/password.key")));
    const QString sealed = *mine.protect(QStringLiteral("segredo"));
    // Gives the second vault a key of its own; without it, the open below could fail merely
    // because there is no key file.
    ASSERT_TRUE(theirs.protect(QStringLiteral("theirs")).has_value());

    EXPECT_FALSE(theirs.open(sealed).has_value());

    QString flipped = sealed;
    const qsizetype last = flipped.size() - 3;
    // An 'A' becomes 'B' and anything else becomes 'A', so the character surely changes while the
    // length stays the same.
    flipped[last] = flipped[last] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    // In order: one altered character, a cut tail, the prefix with nothing after it, a body that
    // does not decode, and text without the prefix.
    for (const QString& damaged : {flipped, sealed.left(sealed.size() - 8), QStringLiteral("{SBX1}"),
                                   QStringLiteral("{SBX1}not base64!"), QStringLiteral("segredo")})
        EXPECT_FALSE(mine.open(damaged).has_value()) << damaged.toStdString();
}

TEST_F(PasswordVaultTest, UnwritableConfigurationFolderMeansNoProtection)
{
    // A file where the folder should be: not even root can create the key there.
    ASSERT_TRUE(writeBytes(dir.filePath(QStringLiteral("cfg")), "a file"));
    SodiumPasswordVault vault(keyFile());
    EXPECT_FALSE(vault.protect(QStringLiteral("segredo")).has_value());
    EXPECT_FALSE(vault.open(QStringLiteral("{SBX1}AAAA")).has_value());
}

TEST_F(PasswordVaultTest, KeyFileOfTheWrongSizeIsNotUsed)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(keyFile()).absolutePath()));
    // One byte short of the 32 that a key made by the vault has.
    ASSERT_TRUE(writeBytes(keyFile(), QByteArray(31, 'k')));
    SodiumPasswordVault vault(keyFile());
    EXPECT_FALSE(vault.protect(QStringLiteral("segredo")).has_value());
    EXPECT_EQ(readBytes(keyFile()), QByteArray(31, 'k')) << "a key file is never replaced";
}

TEST_F(PasswordVaultTest, ProtectedLengthBoundsTheLongestPassword)
{
    SodiumPasswordVault vault(keyFile());
    // 64 characters of three UTF-8 bytes each: the worst an 8-bit code page field can hold.
    const QString longest(64, QChar(0x20AC));
    const auto sealed = vault.protect(longest);
    ASSERT_TRUE(sealed.has_value());
    // protectedLength is asked in characters, not bytes: for 64 it must leave room for the 64 × 3
    // = 192 UTF-8 bytes sealed here.
    EXPECT_LE(sealed->size(), vault.protectedLength(64));
    EXPECT_GT(vault.protectedLength(64), 64);
    for (const QChar c : *sealed)
        EXPECT_LT(c.unicode(), 0x80);
}

TEST(PasswordVaultLocation, DefaultKeyLivesInTheUsersConfigurationFolder)
{
    const QString key = SodiumPasswordVault::defaultKeyFile();
    // The closing slash makes brevant a whole folder name, so a sibling such as brevant2 would not
    // match.
    EXPECT_TRUE(key.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                               + QStringLiteral("/brevant/")));
}

} // namespace
