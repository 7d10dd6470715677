#include "process_lock.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/UserFolders.h"
#endif

namespace satemu {

ProcessLock::ProcessLock(std::string statePath) {
    if (statePath.empty()) return;
    lockPath_ = statePath + ".lock";
    waitPath_ = statePath + ".espera";
}

#if defined(_WIN32)

ProcessLock::~ProcessLock() = default;
bool ProcessLock::open() { return false; }
bool ProcessLock::enter() { return true; }
void ProcessLock::leave() {}
void ProcessLock::waiting(bool) {}
unsigned long long ProcessLock::generation() { return 0; }
unsigned long long ProcessLock::bump() { return 0; }

#else

namespace {
bool takeNow(int fd, int how) {
    for (;;) {
        if (::flock(fd, how | LOCK_NB) == 0) return true;
        if (errno != EINTR) return false;
    }
}
}  // namespace

ProcessLock::~ProcessLock() {
    if (lockFd_ >= 0) ::close(lockFd_);
    if (waitFd_ >= 0) ::close(waitFd_);
}

bool ProcessLock::open() {
    if (tried_) return lockFd_ >= 0 && waitFd_ >= 0;
    tried_ = true;
    if (lockPath_.empty()) return false;
    // The user's alone (flock needs only the right to read, so anyone who could open them could
    // hold the device), never through a link, never another user's.
    lockFd_ = userfolders::openOwnFile(lockPath_, O_RDWR | O_CREAT);
    waitFd_ = userfolders::openOwnFile(waitPath_, O_RDWR | O_CREAT);
    return lockFd_ >= 0 && waitFd_ >= 0;
}

bool ProcessLock::enter() {
    if (!open()) return true;
    // Polled rather than blocking, so that a caller that came while another process's call
    // was still reading its input finds the device busy once that call starts its wait.
    for (;;) {
        if (takeNow(lockFd_, LOCK_EX)) {
            held_ = true;
            return true;
        }
        if (!takeNow(waitFd_, LOCK_SH)) return false;
        ::flock(waitFd_, LOCK_UN);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void ProcessLock::leave() {
    if (!held_) return;
    held_ = false;
    ::flock(lockFd_, LOCK_UN);
}

void ProcessLock::waiting(bool on) {
    if (!held_ || waitFd_ < 0) return;
    if (on) {
        while (::flock(waitFd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    } else {
        ::flock(waitFd_, LOCK_UN);
    }
}

unsigned long long ProcessLock::generation() {
    if (!held_) return 0;
    std::uint64_t n = 0;
    if (::pread(lockFd_, &n, sizeof n, 0) != static_cast<ssize_t>(sizeof n)) return 0;
    return n;
}

unsigned long long ProcessLock::bump() {
    if (!held_) return 0;
    std::uint64_t n = generation() + 1;
    if (::pwrite(lockFd_, &n, sizeof n, 0) != static_cast<ssize_t>(sizeof n)) return 0;
    return n;
}

#endif

}  // namespace satemu
