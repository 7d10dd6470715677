#pragma once

#include <QString>

#include <thread>

// Loading a shared library by its full path and finding its functions by name.
namespace DynamicLibrary {
// The module handle, or nullptr with the reason in *error. A library that another user could
// have put or changed is refused before it is mapped (see trusted()).
void* load(const QString& fullPath, QString* error = nullptr);
// Whether the file, its folder and, through a link, the file it names and that file's folder
// all belong to the effective user or root and are closed to writes of others (group writes
// count only when the group is the user's own private group). False with the reason in
// *reason. Loading runs the library's code as this user: root must never run a user's file.
bool trusted(const QString& fullPath, QString* reason = nullptr);
// A library of the system by its shared-object name, searched where the program's loader would
// search (libsodium); the module handle or nullptr.
void* loadSystem(const char* soname);
// The address of the exported function `name`, or nullptr when the library lacks it.
void* resolve(void* handle, const char* name);
// Binds `function` to the export `name` with its own pointer type; false when there is none.
template <typename Function>
bool bind(void* handle, const char* name, Function* function)
{
    *function = reinterpret_cast<Function>(resolve(handle, name));
    return *function != nullptr;
}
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
