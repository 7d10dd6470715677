// Where the device keeps its state when the user may not write beside the library (an
// installed program): the user's state folder. Each case runs in a child process that is an
// ordinary user (root writes anywhere, whatever the modes say) with a home of its own.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

struct Place {
    const char* name;
    bool libraryFolderWritable;
    const char* xdgStateHome; // inside the home; starting with '.': that relative value; nullptr: unset
    const char* expected;     // relative to the root of the case
    bool folderThereOpen = false; // the state folder is there already, 0755 (an earlier version's)
};
void PrintTo(const Place& c, std::ostream* os) { *os << c.name; }

class StatePlace : public ::testing::TestWithParam<Place> {};

TEST_P(StatePlace, StateGoesBesideTheLibraryOrToTheUsersStateFolder)
{
    const Place& p = GetParam();
    char pattern[] = "/tmp/state-place-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    const fs::path lib = root / "lib" / "libsat_emulator.so";
    const fs::path home = root / "home";
    fs::create_directories(lib.parent_path());
    fs::create_directories(home);
    fs::copy_file(SAT_EMULATOR_PATH, lib);
    const bool asRoot = geteuid() == 0;
    chmod(root.c_str(), 0755);
    if (asRoot) {
        ASSERT_EQ(chown(home.c_str(), kNobody, kNobody), 0);
        if (p.libraryFolderWritable) {
            ASSERT_EQ(chown(lib.parent_path().c_str(), kNobody, kNobody), 0);
        }
    }
    chmod(lib.parent_path().c_str(), p.libraryFolderWritable ? 0755 : 0555);
    const fs::path stateFolder = (root / p.expected).parent_path();
    if (p.folderThereOpen) {
        fs::create_directories(stateFolder);
        for (fs::path part = stateFolder; part != home; part = part.parent_path()) {
            chmod(part.c_str(), 0755);
            if (asRoot) {
                ASSERT_EQ(chown(part.c_str(), kNobody, kNobody), 0);
            }
        }
    }

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (asRoot && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(10);
        setenv("HOME", home.c_str(), 1);
        if (p.xdgStateHome && p.xdgStateHome[0] == '.')
            setenv("XDG_STATE_HOME", p.xdgStateHome, 1); // as given: relative
        else if (p.xdgStateHome)
            setenv("XDG_STATE_HOME", (home / p.xdgStateHome).c_str(), 1);
        else
            unsetenv("XDG_STATE_HOME");
        void* h = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h)
            _exit(11);
        using Consultar = char* (*)(int);
        auto consultar = reinterpret_cast<Consultar>(dlsym(h, "ConsultarSAT"));
        const std::string answer = consultar ? consultar(123456) : "";
        _exit(answer.find("|08000|") != std::string::npos ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

    EXPECT_TRUE(fs::exists(root / p.expected)) << p.expected;
    // The state holds the code's salted hash and the emergency code: the user's alone.
    const fs::path state = root / p.expected;
    // Its lock files too: flock needs only the right to read, so anyone who could open them
    // could hold the device.
    for (const fs::path& file : {state, fs::path(state.string() + ".db"), fs::path(state.string() + ".lock"),
                                 fs::path(state.string() + ".espera")}) {
        struct stat st {};
        ASSERT_EQ(::lstat(file.c_str(), &st), 0) << file;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << file;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
    // A state folder of the user's is the user's alone: no one else may enter it.
    if (!p.libraryFolderWritable) {
        struct stat st {};
        ASSERT_EQ(::lstat(stateFolder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << stateFolder;
    }
    // Only there: nothing beside a library in a folder the user may not write.
    if (!p.libraryFolderWritable) {
        EXPECT_FALSE(fs::exists(lib.string() + ".estado"));
    } else {
        EXPECT_FALSE(fs::exists(home / ".local"));
    }
    chmod(lib.parent_path().c_str(), 0755);
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(
    Emulator, StatePlace,
    ::testing::Values(
        Place{"beside_a_writable_library", true, nullptr, "lib/libsat_emulator.so.estado"},
        Place{"home_state_folder", false, nullptr, "home/.local/state/brevant/libsat_emulator.so.estado"},
        Place{"xdg_state_home", false, "estado", "home/estado/brevant/libsat_emulator.so.estado"},
        Place{"relative_xdg_state_home_ignored", false, "./relativo", "home/.local/state/brevant/libsat_emulator.so.estado"},
        Place{"open_state_folder_closed", false, nullptr, "home/.local/state/brevant/libsat_emulator.so.estado", true}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
