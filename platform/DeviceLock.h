#pragma once

#include <QString>

#include <chrono>

// One process at a time talks to a device library: an exclusive lock on a file per library
// path, in the user's runtime folder. The system drops the lock when its holder ends, however
// it ends, so a killed program never leaves the device locked.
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

    // The folder of the lock files: $XDG_RUNTIME_DIR/brevant (else /run/user/UID/brevant), or
    // /tmp/brevant-UID where the user has no runtime folder; made private to the user. Empty, with the reason, when it
    // cannot be had or is not the user's alone.
    static QString folder(QString* error = nullptr);

private:
    QString path_;
    QString folderError_;
    int fd_ = -1;
};

inline const QString kSatOcupado = QStringLiteral("SAT ocupado por outro processo");
