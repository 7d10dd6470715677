#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// What the writer does when no new file can be made beside the target (a folder where the user
// may write the file but not create one).
enum class WhenNoNewFile {
    Fail,         // the program's own settings: never risk leaving half a file
    WriteInPlace, // a file the user chose or reads (a log, CFe.xml): truncated and rewritten
};

// What the writer does with a link at the target's name.
enum class WholeFileLinks {
    FollowSafe, // a file the user names: followed unless someone else could have put it there
    Refuse,     // the program's own files: never followed
};

// Whether the writer waits for the disk before it reports success.
enum class WholeFileSync {
    Durable,  // what the user set or saved: on the disk before the writer returns
    Unsynced, // a small record the program could do without: a power cut may keep the old one
};

// Writes `bytes` as the whole new content of `path`: a new file renamed over the old one, so a
// crash or a full disk leaves either the old file or the new one, never a mix. On failure the
// old file is untouched and `error` (if given) says why. Anything at the name but a regular file
// (a device node, a FIFO, a folder) is refused and left as it is, and so is a link of another
// user (not root) in a folder that group or others may change. The new file is made and renamed
// relative to the folder's descriptor: what appears at the name after the check is replaced,
// never written through. With WhenNoNewFile::WriteInPlace and
// no new file possible, the existing file itself is truncated, written and synced; a failure
// then is reported the same way, but the file may be left cut off.
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                    WhenNoNewFile whenNoNewFile = WhenNoNewFile::Fail,
                    WholeFileLinks links = WholeFileLinks::FollowSafe, WholeFileSync sync = WholeFileSync::Durable);

// The whole content made while it is written, for files too large to hold twice: `content` hands
// each piece in order to the function it is given, which gives false once a write failed, and
// gives false itself when it stopped. The file is replaced only when every piece was written.
using FileContent = std::function<bool(const std::function<bool(QByteArrayView)>& write)>;
bool writeWholeFile(const QString& path, const FileContent& content, QString* error = nullptr,
                    WhenNoNewFile whenNoNewFile = WhenNoNewFile::Fail,
                    WholeFileLinks links = WholeFileLinks::FollowSafe, WholeFileSync sync = WholeFileSync::Durable);

// Tests only: run after the writer has checked the target and before it makes the new file, so a
// test can change what lies at the name in between. Empty: nothing runs.
void setWholeFileAfterCheck(std::function<void()> hook);
