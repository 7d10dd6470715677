#pragma once

// The user's own folders and files, decided in one place for the window, the command line and
// the simulated device. Plain C++ over the system's calls (no Qt), so the simulated device,
// which shares nothing else with the program, compiles this same file.

#include <string>

namespace userfolders {

enum class Kind {
    Data,    // $XDG_DATA_HOME/brevant, ~/.local/share/brevant
    State,   // $XDG_STATE_HOME/brevant, ~/.local/state/brevant
    Runtime, // $XDG_RUNTIME_DIR/brevant, /run/user/UID/brevant, else the state folder
};

// The program's folder of that kind for the effective user: the first candidate (the
// environment's variable, then $HOME, then the home of the user's account) whose nearest
// existing part belongs to the effective user. Root run with a user's environment (sudo -E, su
// without -, a unit with HOME=) so gets its own folders, never the user's. A runtime folder is
// taken only when it is a real folder of the user. Empty when no candidate is the user's.
std::string folder(Kind kind);

// True when the nearest existing part of `path` belongs to the effective user.
bool insideOwnTree(const std::string& path);

// Makes `path` (and its missing parents) with mode 0700. The folder itself must then be a real
// folder (not a link) of the effective user that no one else may write; group and others lose
// their rights to read and enter it. False, with the reason in *error, when it cannot be had.
bool makePrivateFolder(const std::string& path, std::string* error = nullptr);

// Opens one of the program's own files (`flags` as for open(2); O_CREAT makes it 0600): no
// link is followed, a FIFO never blocks the open, and anything but a regular file of the
// effective user is refused. Group and others lose their rights on it. The descriptor
// (close-on-exec, blocking), or -1 with the reason in *error.
int openOwnFile(const std::string& path, int flags, std::string* error = nullptr);

} // namespace userfolders
