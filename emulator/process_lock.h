// One device, several processes: a host's parallel test runs load the same device library
// file, and each process would otherwise read the counter, and the last write would win.
#pragma once

#include <string>

namespace satemu {

// Two lock files beside the state file: `<state>.lock` is held while a call reads and writes
// the state (and counts the calls that changed it), `<state>.espera` while a call is in its
// simulated wait. Where the files cannot be made (a read-only folder), there is no shared
// state to protect and every operation succeeds at once.
class ProcessLock {
public:
    explicit ProcessLock(std::string statePath);
    ~ProcessLock();
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    // Waits for the call of another process to end; gives false, holding nothing, when that
    // process is in its simulated wait (the device answers "busy" then, as to another thread).
    bool enter();
    void leave();
    // The simulated wait of the call that holds the lock.
    void waiting(bool on);
    // How many calls changed the state, as the lock file counts them (0 without the file).
    unsigned long long generation();
    // Counts one more change; gives the new count.
    unsigned long long bump();

private:
    bool open();

    std::string lockPath_;
    std::string waitPath_;
    int lockFd_ = -1;
    int waitFd_ = -1;
    bool held_ = false;
    bool tried_ = false;
};

}  // namespace satemu
