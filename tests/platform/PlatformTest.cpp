#include "platform/AnsiCodePage.h"
#include "platform/DynamicLibrary.h"
#include "tests/store/StoreTestSupport.h"
#include "platform/SystemError.h"
#include "tests/harness/TestProgram.h"
#include "platform/VersionInfo.h"
#include "platform/WholeFile.h"
#include "platform/UserFolders.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <optional>

#include <dlfcn.h>
#include <sys/resource.h>

namespace {

TEST(AnsiCodePage, EncodesWindows1252AndMarksWhatItCannotHold)
{
    struct Row {
        QString text;
        QByteArray bytes;
    };
    const Row rows[] = {
        {QStringLiteral("Ativação"), QByteArray("Ativa\xe7\xe3o")},
        {QStringLiteral("€ – “x” …"), QByteArray("\x80 \x96 \x93x\x94 \x85")},
        {QStringLiteral("中"), QByteArray("?")},
        {QString::fromUcs4(U"\U0001F600"), QByteArray("?")},     // one character outside the BMP, one "?"
        {QStringLiteral("a\x1a" "b"), QByteArray("a\x1a" "b")},  // a real SUB stays SUB
        {QStringLiteral("ÿ"), QByteArray("\xff")},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(AnsiCodePage::encode(r.text), r.bytes) << r.text.toStdString();
        if (!r.bytes.contains('?')) {
            EXPECT_EQ(AnsiCodePage::decode(r.bytes), r.text);
        }
    }
}

TEST(AnsiCodePage, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(AnsiCodePage::encode(AnsiCodePage::decode(all)), all);
}

// Saved logs: the same code page, every line feed written as CR LF, long plain runs included.
TEST(AnsiCodePage, CrLfWritesEveryLineFeedAsCrLf)
{
    struct Row {
        QString text;
        QByteArray bytes;
    };
    const Row rows[] = {
        {QString(), QByteArray()},
        {QStringLiteral("\n"), QByteArray("\r\n")},
        {QStringLiteral("abc\ndefgh\n"), QByteArray("abc\r\ndefgh\r\n")},
        {QStringLiteral("linha um\r\nação\n€中"), QByteArray("linha um\r\r\na\xe7\xe3o\r\n\x80?")},
        {QStringLiteral("abcdefgh") + QChar(0xD800) + QStringLiteral("ijkl"), QByteArray("abcdefgh?ijkl")},
        {QString::fromUcs4(U"ab\U0001F600cdefgh\n"), QByteArray("ab?cdefgh\r\n")},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AnsiCodePage::encodeCrLf(r.text), r.bytes) << r.text.toStdString();
    EXPECT_EQ(AnsiCodePage::encode(QStringLiteral("abcdefgh") + QChar(0xDC00)), QByteArray("abcdefgh?"));
}

TEST(VersionInfo, ProgramCarriesFileVersionAndTheTranslationOfItsBuild)
{
    const VersionResource res = readVersionResource(programExecutablePath());
    EXPECT_EQ(res.language, sizeof(void*) == 8 ? 0x0416 : 0x0409);
    EXPECT_EQ(res.codePage, 0x04E4);
    EXPECT_EQ(fileVersion(programExecutablePath()), QStringLiteral("4.0.0.0"));
}

TEST(VersionInfo, SimulatedDeviceCarriesItsOwnVersion)
{
    EXPECT_EQ(fileVersion(emulatorLibraryPath()), QStringLiteral("1.0.0.0"));
}

// The window has the device library loaded on a thread of its own while it is built; its own
// load then finds that library in the process, and a file that does not load is still reported
// by that load.
TEST(LibraryPreload, LoadsTheLibraryForTheLaterLoad)
{
    QTemporaryDir dir;
    // A name of its own: no other test of this process has loaded it.
    const QString path = dir.filePath(QStringLiteral("preloaded_sat.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PARTIAL_SAT_PATH), path));
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(dlopen(name.constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    {
        LibraryPreload preload;
        preload.start(path);
        preload.wait();
        void* preloaded = dlopen(name.constData(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(preloaded, nullptr) << "loaded by the preload";
        EXPECT_EQ(DynamicLibrary::load(path), preloaded);
        dlclose(preloaded); // the probe's own reference
    }

    const QString missing = dir.filePath(QStringLiteral("missing_sat.so"));
    LibraryPreload preload;
    preload.start(missing);
    preload.wait();
    QString error;
    EXPECT_EQ(DynamicLibrary::load(missing, &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("missing_sat.so"))) << qPrintable(error);
}

TEST(VersionInfo, FileWithoutNoteHasAnEmptyVersion)
{
    EXPECT_EQ(fileVersion(QStringLiteral(PARTIAL_SAT_PATH)), QString());
    QTemporaryDir dir;
    const QString junk = dir.filePath(QStringLiteral("junk.bin"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x7f" "ELF\x02garbage that claims to be an ELF file");
    f.close();
    EXPECT_EQ(fileVersion(junk), QString());
}

TEST(VersionInfo, CutFileHasAnEmptyVersion)
{
    // The headers are there, the section table they point at is not.
    QFile program(programExecutablePath());
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    QTemporaryDir dir;
    const QString cut = dir.filePath(QStringLiteral("cut.bin"));
    QFile f(cut);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(program.read(4096));
    f.close();
    EXPECT_EQ(fileVersion(cut), QString());
}

TEST(VersionInfo, UnreadableFileRaisesTheSystemError)
{
    try {
        fileVersion(QStringLiteral("/nonexistent/brevant"));
        FAIL() << "no error raised";
    } catch (const SystemError& e) {
        EXPECT_STREQ(e.what(), "No such file or directory");
    }
}

} // namespace

namespace {

// A folder where the user may write the file but not create one: the whole-file writer writes
// a user's file in place there, and keeps refusing for the program's own settings.
struct NoNewFileCase {
    const char* name;
    bool fileExists;
    bool folderWritable;
    WhenNoNewFile whenNoNewFile;
    rlim_t sizeLimit; // 0: none; else the disk is full past this size
    bool written;
    bool sameInode; // rewritten in place, not replaced by a new file
};

void PrintTo(const NoNewFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class WholeFileWithoutNewFile : public ::testing::TestWithParam<NoNewFileCase> {};

TEST_P(WholeFileWithoutNewFile, WritesInPlaceOnlyWhenAskedAndReportsFailures)
{
    const NoNewFileCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    const QByteArray old(300, 'o');
    const QByteArray next = "linha nova\r\n";
    if (c.fileExists) {
        ASSERT_TRUE(writeBytes(path, old));
    }
    const ino_t before = inodeOf(path);
    const QFile::Permissions folder = QFile::permissions(dir.path());
    if (!c.folderWritable)
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    bool written = false;
    QString error;
    {
        OwnPermissionsOnly ordinaryUser;
        if (!c.folderWritable && !OwnPermissionsOnly::holdIn(dir.path())) {
            QFile::setPermissions(dir.path(), folder);
            GTEST_SKIP() << "file permissions cannot be enforced here";
        }
        std::optional<FileSizeLimit> full;
        if (c.sizeLimit)
            full.emplace(c.sizeLimit);
        written = writeWholeFile(path, next, &error, c.whenNoNewFile);
    }
    QFile::setPermissions(dir.path(), folder);

    EXPECT_EQ(written, c.written) << error.toStdString();
    EXPECT_EQ(error.isEmpty(), c.written) << error.toStdString();
    if (c.written) {
        EXPECT_EQ(readBytes(path), next); // the longer old content is gone to the last byte
        EXPECT_EQ(inodeOf(path) == before, c.sameInode);
    } else if (c.fileExists && !c.sizeLimit) {
        EXPECT_EQ(readBytes(path), old);
    }
    const QStringList expected = c.fileExists || c.written ? QStringList{QStringLiteral("log.txt")} : QStringList{};
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), expected) << "nothing else left behind";
}

const NoNewFileCase kNoNewFileCases[] = {
    {"user_file_is_written_in_place", true, false, WhenNoNewFile::WriteInPlace, 0, true, true},
    {"settings_are_not_written_in_place", true, false, WhenNoNewFile::Fail, 0, false, false},
    {"no_file_to_write_in_place", false, false, WhenNoNewFile::WriteInPlace, 0, false, false},
    {"full_disk_in_place_is_a_failure", true, false, WhenNoNewFile::WriteInPlace, 4, false, false},
    {"writable_folder_still_replaces_the_file", true, true, WhenNoNewFile::WriteInPlace, 0, true, false},
};

INSTANTIATE_TEST_SUITE_P(Files, WholeFileWithoutNewFile, ::testing::ValuesIn(kNoNewFileCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace

#include "platform/MemoryReuse.h"

#include <QFile>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BREVANT_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BREVANT_OWN_ALLOCATOR 1
#endif

namespace {

#if defined(__GLIBC__) && !defined(BREVANT_OWN_ALLOCATOR)
double residentMiB()
{
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f || std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    if (f)
        std::fclose(f);
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Freed memory stays for reuse while a KeepFreedMemory lives (the buffers of one log), and goes
// back to the system when it ends; outside one, large freed blocks go back at once.
TEST(MemoryReuse, FreedMemoryIsKeptWhileBuildingAndGivenBackAfter)
{
    // Under qemu-i386 the resident memory is the emulator's, which keeps the pages a program
    // gives back (it ignores the program's madvise): nothing to measure there.
    if (programCommand(QString()).size() > 1)
        GTEST_SKIP() << "run under a user-mode emulator: its resident memory is not the program's";
    keepFreedMemoryForReuse();
    constexpr size_t kSize = 64u << 20;
    auto touchAndFree = [&] {
        char* block = static_cast<char*>(std::malloc(kSize));
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, kSize);
        asm volatile("" : : "r"(block) : "memory"); // the pages are touched, not optimised away
        std::free(block);
    };
    releaseFreedMemory();
    const double atRest = residentMiB();
    {
        const KeepFreedMemory reuse;
        {
            const KeepFreedMemory nested; // its end gives nothing back while the outer one lives
        }
        touchAndFree();
        EXPECT_GT(residentMiB() - atRest, 56) << "kept for reuse";
        touchAndFree();
        EXPECT_LT(residentMiB() - atRest, 72) << "reused, not taken anew";
    }
    EXPECT_LT(residentMiB() - atRest, 8) << "given back at the end";
    touchAndFree();
    EXPECT_LT(residentMiB() - atRest, 8) << "no threshold keeps it outside";
}

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Whether the system gives large pages to memory that asks for them.
bool largePagesAvailable()
{
    QFile setting(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    return setting.open(QIODevice::ReadOnly) && !setting.readAll().contains("[never]");
}

// Whether a mapping of the heap is marked for large pages now.
bool heapMarkedForLargePages()
{
    QFile maps(QStringLiteral("/proc/self/smaps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    bool inHeap = false;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        // A mapping's first line starts with its address in lower-case hexadecimal, its fields'
        // lines with a capitalised name.
        if (!line.isEmpty() && (std::isdigit(uchar(line[0])) || (line[0] >= 'a' && line[0] <= 'f')))
            inHeap = line.endsWith("[heap]");
        else if (inHeap && line.startsWith("VmFlags:") && line.simplified().split(' ').contains("hg"))
            return true;
    }
    return false;
}

char* touched(size_t size, size_t written)
{
    char* block = static_cast<char*>(std::malloc(size));
    if (block)
        std::memset(block, 1, written);
    asm volatile("" : : "r"(block) : "memory"); // the pages are touched, not optimised away
    return block;
}

// The heap the next buffers take has large pages, so they fault once every 2 MB and not once a
// page; the mark goes when the last KeepFreedMemory ends. (Holes that an earlier log left inside
// the heap keep small pages on kernels that keep their page tables, Debian 12's among them.)
TEST(MemoryReuse, TheNextBuffersFaultOnceForEachLargePage)
{
    if (programCommand(QString()).size() > 1)
        GTEST_SKIP() << "run under a user-mode emulator: its memory is not the program's";
    if (!largePagesAvailable())
        GTEST_SKIP() << "this system gives no large pages";
    keepFreedMemoryForReuse();
    constexpr size_t kMiB = 1u << 20;
    releaseFreedMemory();
    {
        const KeepFreedMemory reuse;
        reuse.useLargePagesFor(100 * kMiB);
        EXPECT_TRUE(heapMarkedForLargePages());
        const long before = minorFaults();
        char* first = touched(40 * kMiB, 40 * kMiB);
        char* second = touched(40 * kMiB, 40 * kMiB);
        const long faults = minorFaults() - before;
        // Page by page, 80 MiB would be 20480 faults; in large pages, 40 and a few small ones
        // where a block's header was written before the advice.
        EXPECT_LT(faults, 5000) << "the buffers were given large pages";
        std::free(first);
        std::free(second);
    }
    EXPECT_FALSE(heapMarkedForLargePages()) << "the heap is back to small pages";
}

// What a buffer holds costs memory, its unused capacity does not: a memo's arrays grow by
// doubling, and mapping their pages ahead kept a log's spare capacity for as long as it showed.
TEST(MemoryReuse, UnusedCapacityStaysOutOfMemory)
{
    if (programCommand(QString()).size() > 1)
        GTEST_SKIP() << "run under a user-mode emulator: its memory is not the program's";
    keepFreedMemoryForReuse();
    constexpr size_t kMiB = 1u << 20;
    releaseFreedMemory();
    const double atRest = residentMiB();
    char* buffer = nullptr;
    {
        const KeepFreedMemory reuse;
        reuse.useLargePagesFor(64 * kMiB);
        buffer = touched(64 * kMiB, 8 * kMiB);
        ASSERT_TRUE(buffer);
    }
    EXPECT_LT(residentMiB() - atRest, 16) << "8 MiB written of 64";
    std::free(buffer);
    releaseFreedMemory();
    EXPECT_LT(residentMiB() - atRest, 6) << "given back with the buffer";
}
#endif

} // namespace

namespace {

// A link planted where others may write (/tmp, a group's collector folder, a 0777 folder):
// followed only when it is the user's own or root's, or lies in a folder no one else may change.
// Giving a link another owner takes the super-user; elsewhere these cases skip.
struct SharedLinkCase {
    const char* name;
    mode_t folderMode;
    bool folderIsAnothers;
    bool linkIsAnothers;
    bool throughOwnLink; // the user's own link elsewhere leads to the one in the folder
    bool followed;
    uid_t linkOwner = 65534;
};

void PrintTo(const SharedLinkCase& c, std::ostream* os)
{
    *os << c.name;
}

class WholeFileThroughLinks : public ::testing::TestWithParam<SharedLinkCase> {};

TEST_P(WholeFileThroughLinks, FollowsOnlyLinksTheKernelWouldFollow)
{
    const SharedLinkCase& c = GetParam();
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a link another owner takes the super-user";
    constexpr uid_t kOther = 65534;
    QTemporaryDir dir;
    const QString pub = dir.filePath(QStringLiteral("pub"));
    const QString victim = dir.filePath(QStringLiteral("victim.txt"));
    const QString link = pub + QStringLiteral("/sat.log");
    const QString own = dir.filePath(QStringLiteral("meu.log"));
    ASSERT_TRUE(QDir().mkdir(pub));
    ASSERT_EQ(::chmod(QFile::encodeName(pub).constData(), c.folderMode), 0);
    if (c.folderIsAnothers) {
        ASSERT_EQ(::chown(QFile::encodeName(pub).constData(), kOther, kOther), 0);
    }
    ASSERT_TRUE(writeBytes(victim, "original"));
    ASSERT_TRUE(QFile::link(victim, link));
    if (c.linkIsAnothers) {
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), c.linkOwner, c.linkOwner), 0);
    }
    ASSERT_TRUE(QFile::link(link, own));

    const QString given = c.throughOwnLink ? own : link;
    for (const WhenNoNewFile when : {WhenNoNewFile::WriteInPlace, WhenNoNewFile::Fail}) {
        SCOPED_TRACE(when == WhenNoNewFile::Fail ? "Fail" : "WriteInPlace");
        QString error;
        const bool written = writeWholeFile(given, "novo", &error, when);
        EXPECT_EQ(written, c.followed) << error.toStdString();
        EXPECT_EQ(readBytes(victim), c.followed ? QByteArray("novo") : QByteArray("original"));
        if (!c.followed) {
            EXPECT_EQ(error, link + QStringLiteral(" é um link simbólico de outro usuário numa pasta que outros "
                                                   "podem alterar: não foi seguido"));
        }
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link itself stays";
        EXPECT_EQ(QDir(pub).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("sat.log")});
        EXPECT_TRUE(writeBytes(victim, "original"));
    }
}

const SharedLinkCase kSharedLinkCases[] = {
    {"neighbours_link_in_a_shared_folder_refused", 01777, false, true, false, false},
    {"neighbours_link_reached_through_own_link_refused", 01777, false, true, true, false},
    {"own_link_in_a_shared_folder_followed", 01777, false, false, false, true},
    // A 1777 folder another account owns: that account's link is no safer than a neighbour's.
    {"folder_owners_link_in_a_shared_folder_refused", 01777, true, true, false, false},
    {"neighbours_link_in_a_folder_without_sticky_bit_refused", 0777, false, true, false, false},
    // A collector folder the group may write (what a metrics exporter's folder asks for).
    {"neighbours_link_in_a_group_writable_folder_refused", 0775, false, true, false, false},
    {"neighbours_link_in_a_group_folder_closed_to_others_refused", 0770, false, true, false, false},
    {"roots_link_in_a_group_writable_folder_followed", 0775, false, true, false, true, 0},
    {"neighbours_link_in_a_folder_only_its_owner_writes_followed", 0755, false, true, false, true},
};

INSTANTIATE_TEST_SUITE_P(Files, WholeFileThroughLinks, ::testing::ValuesIn(kSharedLinkCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A new name in a shared folder is the user's file from the start; a write that fails leaves
// no empty file behind.
TEST(WholeFileInSharedFolder, NewFileIsWrittenAndAFailedOneLeavesNothing)
{
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);
    const QString path = dir.filePath(QStringLiteral("novo.log"));
    QString error;
    ASSERT_TRUE(writeWholeFile(path, "conteúdo\r\n", &error, WhenNoNewFile::WriteInPlace)) << error.toStdString();
    EXPECT_EQ(readBytes(path), QByteArray("conteúdo\r\n"));
    const QString other = dir.filePath(QStringLiteral("cheio.log"));
    {
        FileSizeLimit full(4);
        EXPECT_FALSE(writeWholeFile(other, QByteArray(100, 'x'), &error, WhenNoNewFile::WriteInPlace));
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("novo.log")});
}

} // namespace
