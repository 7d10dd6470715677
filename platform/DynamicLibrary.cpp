#include "DynamicLibrary.h"

#include <QFile>

#include <dlfcn.h>

void* DynamicLibrary::load(const QString& fullPath, QString* error)
{
    // Always a path with a folder, so the loader never searches the system's folders.
    void* handle = dlopen(QFile::encodeName(fullPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle && error)
        *error = QString::fromLocal8Bit(dlerror());
    return handle;
}

void* DynamicLibrary::resolve(void* handle, const char* name)
{
    return handle ? dlsym(handle, name) : nullptr;
}

void LibraryPreload::start(const QString& fullPath)
{
    wait();
    // Never closed: the program's own load takes the library from here, and nothing unloads it.
    thread_ = std::thread([fullPath] { (void)DynamicLibrary::load(fullPath); });
}

void LibraryPreload::wait()
{
    if (thread_.joinable())
        thread_.join();
}
