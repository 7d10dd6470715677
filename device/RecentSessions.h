#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// The command line's session numbers. Each run is a new process, so the numbers a device saw
// lately are kept in a file of the user's (one number a line, the last 100), read and written
// while the device's lock is held; each number is drawn from the system's random source and is
// never one of those. (The window keeps its own generator and ring for the whole run.)
class RecentSessions {
public:
    // `file` is where the numbers are kept; `random` gives a number in 1..999999 (the system's
    // random source unless a test gives its own).
    explicit RecentSessions(QString file, std::function<std::uint32_t()> random = {});

    // The next number, entered in the file. A file that cannot be read counts as empty; one
    // that cannot be written does not stop the call (the number is still new to this run).
    // The file is the program's own: a link, a FIFO or another user's file there is neither
    // read nor written through, and its folder is made the user's alone.
    QString draw();

    // sessoes-recentes in the user's state folder ($XDG_STATE_HOME/brevant, ~/.local/state/brevant,
    // the first that is the effective user's); empty when none is (numbers are then kept nowhere).
    static QString defaultFile();

private:
    QString file_;
    std::function<std::uint32_t()> random_;
};
