#pragma once

#include <QString>

#include <thread>

// Loading a shared library by its full path and finding its functions by name.
namespace DynamicLibrary {
// The module handle, or nullptr with the system's reason in *error.
void* load(const QString& fullPath, QString* error = nullptr);
// The address of the exported function `name`, or nullptr when the library lacks it.
void* resolve(void* handle, const char* name);
} // namespace DynamicLibrary

// Loads a library on a thread of its own while the caller goes on: the window is built while
// the device library and what it depends on are mapped and bound. DynamicLibrary::load() of the
// same path, after wait(), finds it loaded. A library that does not load is left to that call,
// which reports why. What the thread loads stays loaded, as every library the program loads.
class LibraryPreload {
public:
    LibraryPreload() = default;
    ~LibraryPreload() { wait(); }
    LibraryPreload(const LibraryPreload&) = delete;
    LibraryPreload& operator=(const LibraryPreload&) = delete;

    void start(const QString& fullPath);
    void wait();

private:
    std::thread thread_;
};
