/*
 * Lets a test steer and question the simulated device through the control functions its library
 * exports. The constructor opens the library, and each method looks up its export by name through
 * fn() and calls it at once. Failures to load, missing exports and missing arguments are thrown as
 * std::runtime_error.
 */
#include "tests/harness/EmulatorControl.h"

#include <QFile>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdexcept>

EmulatorControl::EmulatorControl(const QString& libraryPath)
    : handle_(dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL))
{
    if (!handle_)
        throw std::runtime_error(std::string("cannot load the simulated device: ") + dlerror());
}

EmulatorControl::~EmulatorControl()
{
    // Left loaded on purpose: the program under test never unloads its copy either.
}

// dlsym knows nothing of types, so the signature given as Fn must match the exported function
// exactly; a wrong one compiles and misbehaves when called.
template <typename Fn>
Fn EmulatorControl::fn(const char* name) const
{
    auto f = reinterpret_cast<Fn>(dlsym(handle_, name));
    if (!f)
        throw std::runtime_error(std::string("the simulated device lacks ") + name);
    return f;
}

void EmulatorControl::forceNext(const char* function, const QByteArray& answer)
{
    // Passed as a C string, so the answer ends at its first zero byte.
    fn<void (*)(const char*, const char*)>("SatEmu_ForceNextAnswer")(function, answer.constData());
}

void EmulatorControl::forceNullAnswer(const char* function)
{
    // QByteArray::constData() never returns null, so forceNext cannot express a null answer.
    fn<void (*)(const char*, const char*)>("SatEmu_ForceNextAnswer")(function, nullptr);
}

int EmulatorControl::callCount(const char* function) const
{
    return fn<int (*)(const char*)>("SatEmu_CallCount")(function);
}

int EmulatorControl::argCount(const char* function) const
{
    return fn<int (*)(const char*)>("SatEmu_LastArgCount")(function);
}

QByteArray EmulatorControl::arg(const char* function, int index) const
{
    int length = 0;
    const char* data = fn<const char* (*)(const char*, int, int*)>("SatEmu_LastArg")(function, index, &length);
    // An empty argument has length 0 and passes; a null one or a bad index throws.
    if (!data || length < 0)
        throw std::runtime_error("no such argument");
    return QByteArray(data, length);
}

void EmulatorControl::reset()
{
    fn<void (*)()>("SatEmu_Reset")();
}

void EmulatorControl::setClock(long long secondsSinceEpoch)
{
    fn<void (*)(long long)>("SatEmu_SetClock")(secondsSinceEpoch);
}
