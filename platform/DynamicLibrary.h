#pragma once

#include <QString>

// Loading a shared library by its full path and finding its functions by name.
namespace DynamicLibrary {
// The module handle, or nullptr with the system's reason in *error.
void* load(const QString& fullPath, QString* error = nullptr);
// The address of the exported function `name`, or nullptr when the library lacks it.
void* resolve(void* handle, const char* name);
} // namespace DynamicLibrary
