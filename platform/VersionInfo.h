#pragma once

#include <QList>
#include <QString>

#include <optional>

// Version information that a built file carries in an ELF note (written by the build).
struct VersionResource {
    quint16 language = 0;
    quint16 codePage = 0;
    // Entries as "StringFileInfo\\LLLLCCCC\\Name" (hex digits in any case) -> value.
    QList<QPair<QString, QString>> strings;

    std::optional<QString> query(const QString& path) const;
};

// Reads the version note of `fileName`. A readable file without the note (a vendor library on
// Linux carries none) is treated as a resource with an empty translation and no strings.
// Throws SystemError when the file cannot be read at all.
VersionResource readVersionResource(const QString& fileName);

// The "FileVersion" text of the file's first translation, or the empty text when there is none.
// Throws SystemError when the file cannot be read at all.
QString fileVersion(const QString& fileName);
