// The user's own folders, the device library's owner check and the whole-file writer's targets:
// what another local user, or root run with a user's environment, can make the program do.
#include "platform/DynamicLibrary.h"
#include "satlib/LibraryLocation.h"
#include "store/ProgramFolders.h"
#include "tests/store/StoreTestSupport.h"
#include "platform/UserFolders.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr uid_t kOther = 65534;

// Sets environment variables for one test and puts them back.
class Environment {
public:
    ~Environment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->had)
                qputenv(it->name.constData(), it->value);
            else
                qunsetenv(it->name.constData());
        }
    }
    void set(const char* name, const QString& value)
    {
        saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv(name, QFile::encodeName(value));
    }

private:
    struct Saved {
        QByteArray name;
        bool had;
        QByteArray value;
    };
    std::vector<Saved> saved_;
};

QString toQ(const std::string& s)
{
    return QFile::decodeName(s.c_str());
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

// The environment's folders when they are the user's; the account's home's otherwise.
TEST(UserFolders, TheEnvironmentsFoldersServeOnlyWhenTheyAreTheUsers)
{
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    Environment env;
    env.set("HOME", home);
    env.set("XDG_DATA_HOME", root.filePath(QStringLiteral("dados")));
    env.set("XDG_STATE_HOME", QStringLiteral("relativo/estado"));
    EXPECT_EQ(toQ(userfolders::folder(userfolders::Kind::Data)), root.filePath(QStringLiteral("dados/brevant")))
        << "a folder still to be made under the user's own";
    EXPECT_EQ(toQ(userfolders::folder(userfolders::Kind::State)), home + QStringLiteral("/.local/state/brevant"))
        << "a relative value is ignored";
    EXPECT_EQ(userDataDir(), root.filePath(QStringLiteral("dados/brevant")));
}

// Root run with a user's environment (sudo -E, su without -, a unit with HOME=) keeps to its own
// folders: the user's data, state and runtime folders are never root's.
TEST(UserFolders, RootWithAUsersEnvironmentGetsItsOwnFolders)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder of another user takes the super-user";
    QTemporaryDir root;
    ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    const QString home = root.filePath(QStringLiteral("ana"));
    for (const char* sub : {"", "/.local/share/brevant", "/.local/state/brevant", "/run"})
        EXPECT_TRUE(QDir().mkpath(home + QLatin1String(sub))) << sub;
    ASSERT_EQ(std::system(("chown -R 65534:65534 " + QFile::encodeName(home).toStdString()).c_str()), 0);
    Environment env;
    env.set("HOME", home);
    env.set("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    env.set("XDG_STATE_HOME", home + QStringLiteral("/.local/state"));
    env.set("XDG_RUNTIME_DIR", home + QStringLiteral("/run"));
    for (const userfolders::Kind kind : {userfolders::Kind::Data, userfolders::Kind::State, userfolders::Kind::Runtime}) {
        const QString chosen = toQ(userfolders::folder(kind));
        EXPECT_FALSE(chosen.isEmpty());
        EXPECT_FALSE(chosen.startsWith(home)) << chosen.toStdString();
    }
    EXPECT_FALSE(userDataDir().startsWith(home));
}

// A library that another user put or may change is never loaded, so its code never runs as this
// user; root's and the user's own, in folders no one else may change, are.
struct LibraryCase {
    const char* name;
    mode_t folderMode;
    mode_t fileMode;
    bool folderIsAnothers;
    bool fileIsAnothers;
    const char* refusal; // nullptr: trusted; else the reason ("%1": the folder or file)
    bool groupIsShared = false; // the file's group is not the user's private one
};

void PrintTo(const LibraryCase& c, std::ostream* os)
{
    *os << c.name;
}

class LibraryOwner : public ::testing::TestWithParam<LibraryCase> {};

TEST_P(LibraryOwner, OnlyTheUsersOrRootsLibraryInAFolderClosedToOthersIsLoaded)
{
    const LibraryCase& c = GetParam();
    if ((c.folderIsAnothers || c.fileIsAnothers || c.groupIsShared) && ::geteuid() != 0)
        GTEST_SKIP() << "a file of another user or group takes the super-user";
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("lib"));
    const QString file = folder + QStringLiteral("/SAT_x64.DLL");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PLANTED_LIB_PATH), file));
    const QString marker = root.filePath(QStringLiteral("marker"));
    Environment env;
    env.set("PLANTED_MARKER", marker);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.fileMode), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
    if (c.fileIsAnothers) {
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kOther, kOther), 0);
    }
    if (c.folderIsAnothers) {
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kOther, kOther), 0);
    }
    if (c.groupIsShared) {
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), uid_t(-1), kOther), 0);
    }

    QString reason;
    const bool trusted = DynamicLibrary::trusted(file, &reason);
    EXPECT_EQ(trusted, c.refusal == nullptr) << reason.toStdString();
    if (c.refusal) {
        const QString refusal = QString::fromUtf8(c.refusal);
        EXPECT_EQ(reason, refusal.arg(refusal.startsWith(QStringLiteral("a pasta")) ? folder : file));
        QString error;
        EXPECT_EQ(DynamicLibrary::load(file, &error), nullptr);
        EXPECT_EQ(error, reason + QStringLiteral(": não foi carregada"));
        EXPECT_FALSE(QFileInfo::exists(marker)) << "the library's code ran";
    } else {
        EXPECT_NE(DynamicLibrary::load(file), nullptr);
        EXPECT_TRUE(QFileInfo::exists(marker));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Platform, LibraryOwner,
    ::testing::Values(
        LibraryCase{"OwnInAClosedFolder", 0755, 0755, false, false, nullptr},
        LibraryCase{"FileOthersMayChange", 0755, 0666, false, false, "o arquivo %1 pode ser alterado por outros usuários"},
        LibraryCase{"FileASharedGroupMayChange", 0755, 0775, false, false,
                    "o arquivo %1 pode ser alterado por outros usuários", true},
        LibraryCase{"FolderOthersMayChange", 0777, 0755, false, false, "a pasta %1 pode ser alterada por outros usuários"},
        LibraryCase{"FolderOpenToAllLikeTmp", 01777, 0755, false, false, "a pasta %1 pode ser alterada por outros usuários"},
        LibraryCase{"FileOfAnotherUser", 0755, 0755, false, true, "o arquivo %1 pertence a outro usuário"},
        LibraryCase{"FolderOfAnotherUser", 0755, 0755, true, false, "a pasta %1 pertence a outro usuário"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A link in the user's own folder to a library another user may change is judged by that file.
TEST(LibraryOwner, ALinkIsJudgedByTheFileItNames)
{
    QTemporaryDir root;
    const QString open = root.filePath(QStringLiteral("aberta"));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PLANTED_LIB_PATH), open + QStringLiteral("/libsat.so")));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    const QString link = root.filePath(QStringLiteral("SAT_x64.DLL"));
    ASSERT_TRUE(QFile::link(open + QStringLiteral("/libsat.so"), link));
    QString reason;
    EXPECT_FALSE(DynamicLibrary::trusted(link, &reason));
    EXPECT_EQ(reason, QStringLiteral("a pasta %1 pode ser alterada por outros usuários").arg(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    EXPECT_TRUE(DynamicLibrary::trusted(link, &reason)) << reason.toStdString();
}

// Root with a user's HOME: the library planted in the user's data folder is neither found by
// the search of an installed program nor loaded, and its constructor never runs.
TEST(LibraryOwner, RootDoesNotLoadALibraryPlantedUnderAnInheritedHome)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder of another user takes the super-user";
    QTemporaryDir root;
    ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    const QString home = root.filePath(QStringLiteral("ana"));
    const QString planted = home + QStringLiteral("/.local/share/brevant/SAT_x64.DLL");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(planted).absolutePath()));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PLANTED_LIB_PATH), planted));
    ASSERT_EQ(std::system(("chown -R 65534:65534 " + QFile::encodeName(home).toStdString()).c_str()), 0);
    const QString exe = root.filePath(QStringLiteral("usr/lib/brevant"));
    ASSERT_TRUE(QDir().mkpath(exe));
    const QString marker = root.filePath(QStringLiteral("marker"));
    Environment env;
    env.set("HOME", home);
    env.set("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    env.set("PLANTED_MARKER", marker);

    const ProgramFolders folders = chooseProgramFolders(exe, userDataDir(), false);
    const LibraryLocation found = locateLibrary(QString(), folders.libraryDirs, {QStringLiteral("SAT_x64.DLL")});
    EXPECT_NE(found.path, planted);
    for (const QString& dir : folders.libraryDirs)
        EXPECT_FALSE(dir.startsWith(home)) << dir.toStdString();
    QString error;
    EXPECT_EQ(DynamicLibrary::load(planted, &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("a pasta %1 pertence a outro usuário: não foi carregada")
                         .arg(QFileInfo(planted).absolutePath()));
    EXPECT_FALSE(QFileInfo::exists(marker)) << readBytes(marker).toStdString();
}

// A device node or a FIFO at the target is never replaced with a regular file, nor waited on.
TEST(WholeFileTargets, ANodeOrFifoIsRefusedAndLeftAsItIs)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fila"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QStringList targets{fifo, dir.path()};
    const QString node = dir.filePath(QStringLiteral("null"));
    if (::geteuid() == 0 && ::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        targets << node;
    for (const QString& target : targets) {
        for (const WhenNoNewFile when : {WhenNoNewFile::Fail, WhenNoNewFile::WriteInPlace}) {
            SCOPED_TRACE(target.toStdString() + (when == WhenNoNewFile::Fail ? " / Fail" : " / WriteInPlace"));
            struct stat before {};
            EXPECT_EQ(::lstat(QFile::encodeName(target).constData(), &before), 0);
            QString error;
            EXPECT_FALSE(writeWholeFile(target, "métricas\n", &error, when));
            EXPECT_EQ(error, QStringLiteral("%1 não é um arquivo comum: não foi substituído").arg(target));
            struct stat after {};
            // Gone or replaced by another kind of file: the writer did not leave it alone.
            EXPECT_EQ(::lstat(QFile::encodeName(target).constData(), &after), 0);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_rdev, before.st_rdev);
        }
    }
    // Nothing left beside them.
    QStringList expected{QStringLiteral("fila")};
    if (targets.size() > 2)
        expected << QStringLiteral("null");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                         QDir::Name),
              expected);
}

// Between the writer's check and its write, the target (another user's file in a folder others
// may change) is swapped for a link to one of the user's files: the write lands at the name, as a
// new file, and the file the link names is untouched.
TEST(WholeFileTargets, ATargetSwappedForALinkAfterTheCheckIsReplacedNotWrittenThrough)
{
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("coletor"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    const QString victim = dir.filePath(QStringLiteral("meu.txt"));
    const QString target = shared + QStringLiteral("/sat.prom");
    ASSERT_TRUE(writeBytes(victim, "do usuário"));
    for (const WhenNoNewFile when : {WhenNoNewFile::Fail, WhenNoNewFile::WriteInPlace}) {
        SCOPED_TRACE(when == WhenNoNewFile::Fail ? "Fail" : "WriteInPlace");
        EXPECT_TRUE(writeBytes(target, "antigo"));
        if (::geteuid() == 0) {
            EXPECT_EQ(::chown(QFile::encodeName(target).constData(), kOther, kOther), 0);
        }
        bool swapped = false;
        setWholeFileAfterCheck([&] {
            swapped = QFile::remove(target) && QFile::link(victim, target);
        });
        QString error;
        const bool written = writeWholeFile(target, "novo", &error, when);
        setWholeFileAfterCheck({});
        EXPECT_TRUE(swapped);
        EXPECT_TRUE(written) << error.toStdString();
        EXPECT_EQ(readBytes(victim), QByteArray("do usuário"));
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        EXPECT_EQ(readBytes(target), QByteArray("novo"));
        EXPECT_TRUE(QFile::remove(target));
    }
}

// The program's own files: a link at the name is refused, not followed; the new file is 0600.
TEST(WholeFileTargets, TheProgramsOwnFilesRefuseLinks)
{
    QTemporaryDir dir;
    const QString victim = dir.filePath(QStringLiteral("alvo"));
    const QString own = dir.filePath(QStringLiteral("sessoes-recentes"));
    ASSERT_TRUE(writeBytes(victim, "intacto"));
    ASSERT_TRUE(QFile::link(victim, own));
    QString error;
    EXPECT_FALSE(writeWholeFile(own, "123456\n", &error, WhenNoNewFile::Fail, WholeFileLinks::Refuse));
    EXPECT_EQ(error, own + QStringLiteral(" é um link simbólico: não foi seguido"));
    EXPECT_EQ(readBytes(victim), QByteArray("intacto"));
    ASSERT_TRUE(QFile::remove(own));
    ASSERT_TRUE(writeWholeFile(own, "123456\n", &error, WhenNoNewFile::Fail, WholeFileLinks::Refuse));
    EXPECT_EQ(modeOf(own), 0600u);
}

// A folder the program makes is the user's alone, parents included; one that is there is
// tightened; a link in its place is refused.
TEST(UserFolders, FoldersTheProgramMakesAreTheUsersAlone)
{
    QTemporaryDir dir;
    const QString made = dir.filePath(QStringLiteral("a/b/brevant"));
    const ::mode_t old = ::umask(0);
    std::string error;
    EXPECT_TRUE(userfolders::makePrivateFolder(QFile::encodeName(made).toStdString(), &error)) << error;
    ::umask(old);
    EXPECT_EQ(modeOf(made), 0700u);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("a"))), 0700u);
    ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), 0755), 0);
    EXPECT_TRUE(userfolders::makePrivateFolder(QFile::encodeName(made).toStdString(), &error)) << error;
    EXPECT_EQ(modeOf(made), 0700u);
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(made, link));
    EXPECT_FALSE(userfolders::makePrivateFolder(QFile::encodeName(link).toStdString(), &error));
    EXPECT_EQ(toQ(error), QStringLiteral("a pasta %1 não é só do usuário").arg(link));
}

} // namespace
