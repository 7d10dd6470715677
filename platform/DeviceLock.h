#pragma once

#include <QString>

#include <chrono>

// One process at a time talks to a device library: an exclusive lock on a file per library
// file (its device and inode: any name, link or hard link of it is the same device; a copy is
// another), in a folder of the user alone. The lock is a record lock of the process that took
// it: the system drops it when that process ends, however it ends, and a child the library
// forks does not keep it. Holders in one process exclude each other too. The flock() lock an
// earlier version took on its own lock file of the library is taken with it, so the two
// versions exclude each other during an upgrade.
class DeviceLock {
public:
    enum class Result { Taken, Busy, Failed };

    explicit DeviceLock(const QString& libraryPath);
    ~DeviceLock();
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

    // Takes the lock, waiting up to `wait` while another holder has it. Failed (with the reason
    // in *error) when the lock file cannot be made or opened.
    Result take(std::chrono::milliseconds wait, QString* error = nullptr);
    void release();

    // The lock file of this library path.
    QString filePath() const { return path_; }

    // The folder of the lock files, one per user: the user's runtime folder (UserFolders.h:
    // $XDG_RUNTIME_DIR/brevant when that folder is the user's, else /run/user/UID/brevant when
    // that is, else the user's state folder); made private to the user. Empty, with the reason,
    // when it cannot be had or is not the user's alone.
    static QString folder(QString* error = nullptr);

private:
    // The earlier version's lock of the same library, taken after the record lock: its
    // descriptor, -1 when there is none to take, -2 (with *code) when a live process holds it.
    int takeLegacy(int* code);

    QString path_;
    QString legacyPath_;
    int legacyFd_ = -1;
    QString folderError_;
    int fd_ = -1;
};

inline const QString kDeviceBusyMessage = QStringLiteral("SAT ocupado por outro processo");
