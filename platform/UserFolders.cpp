#include "platform/UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace userfolders {

namespace {

std::string systemReason(int code)
{
    return std::strerror(code);
}

void say(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

bool absolute(const char* value)
{
    return value && value[0] == '/';
}

std::string parentOf(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Without trailing slashes and empty parts, so that a parent is one step up.
std::string cleaned(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out += c;
    }
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

// A real folder (not a link to one) of the effective user.
bool ownRealFolder(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

std::string accountHome()
{
    const struct passwd* pw = ::getpwuid(::geteuid());
    return pw && absolute(pw->pw_dir) ? std::string(pw->pw_dir) : std::string();
}

std::string firstOwn(const std::vector<std::string>& bases)
{
    for (const std::string& base : bases) {
        if (!base.empty() && insideOwnTree(base))
            return cleaned(base + "/brevant");
    }
    return {};
}

std::string homeFolder(const char* variable, const char* underHome)
{
    std::vector<std::string> bases;
    if (const char* xdg = std::getenv(variable); absolute(xdg))
        bases.emplace_back(xdg);
    if (const char* home = std::getenv("HOME"); absolute(home))
        bases.push_back(std::string(home) + underHome);
    if (std::string found = firstOwn(bases); !found.empty())
        return found;
    // The account's home takes a name-service lookup: made only when neither variable serves.
    if (const std::string home = accountHome(); !home.empty())
        return firstOwn({home + underHome});
    return {};
}

} // namespace

bool insideOwnTree(const std::string& path)
{
    std::string part = cleaned(path);
    for (;;) {
        struct stat st {};
        if (::lstat(part.c_str(), &st) == 0)
            return st.st_uid == ::geteuid();
        const std::string up = parentOf(part);
        if (up == part)
            return false;
        part = up;
    }
}

std::string folder(Kind kind)
{
    switch (kind) {
    case Kind::Data:
        return homeFolder("XDG_DATA_HOME", "/.local/share");
    case Kind::State:
        return homeFolder("XDG_STATE_HOME", "/.local/state");
    case Kind::Runtime: {
        // One place per user whatever the environment says: a run from cron, sudo or a
        // monitoring agent must meet the window there. Someone else's runtime folder is passed
        // over, never used.
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); absolute(runtime) && ownRealFolder(runtime))
            return cleaned(std::string(runtime) + "/brevant");
        const std::string system = "/run/user/" + std::to_string(::geteuid());
        if (ownRealFolder(system))
            return system + "/brevant";
        return folder(Kind::State);
    }
    }
    return {};
}

bool makePrivateFolder(const std::string& given, std::string* error)
{
    const std::string path = cleaned(given);
    if (path.empty() || path[0] != '/') {
        say(error, "pasta sem caminho absoluto: " + given);
        return false;
    }
    // Each missing part made here is the user's alone from the start.
    std::vector<std::string> missing;
    for (std::string part = path; part != "/"; part = parentOf(part)) {
        struct stat st {};
        if (::lstat(part.c_str(), &st) == 0)
            break;
        missing.push_back(part);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
            say(error, *it + ": " + systemReason(errno));
            return false;
        }
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        say(error, code == ELOOP || code == ENOTDIR ? "a pasta " + path + " não é só do usuário"
                                                    : path + ": " + systemReason(code));
        return false;
    }
    // One that others may write may hold names they put there: not used. One they may only
    // read or enter is closed to them.
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0;
    if (ok && (st.st_mode & 077) != 0)
        ok = ::fchmod(fd, st.st_mode & 07700) == 0;
    ::close(fd);
    if (!ok)
        say(error, "a pasta " + path + " não é só do usuário");
    return ok;
}

int openOwnFile(const std::string& path, int flags, std::string* error)
{
    // Truncated only once it is known to be the user's own file.
    const int fd = ::open(path.c_str(), (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int code = errno;
        say(error, code == ELOOP ? path + " é um link simbólico: não foi seguido" : path + ": " + systemReason(code));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        say(error, path + " não é um arquivo comum do usuário");
        return -1;
    }
    if ((st.st_mode & 077) != 0)
        ::fchmod(fd, st.st_mode & 07700);
    if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0) {
        const int code = errno;
        ::close(fd);
        say(error, path + ": " + systemReason(code));
        return -1;
    }
    // Blocking again for the reads and writes that follow: only the open had to be spared.
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

} // namespace userfolders
