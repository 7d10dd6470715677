#pragma once

#include "satlib/SatApi.h"

#include <QString>

// The loaded device library: its module handle and one entry per function the program calls.
// An entry stays empty when the library does not export that name.
struct SatLibrary {
    void* handle = nullptr;
    QString path; // the full path it was loaded from

#define SAT_FUNCTION(name, parameters) T##name name = nullptr;
#include "satlib/SatFunctions.def"
#undef SAT_FUNCTION

    bool loaded() const { return handle != nullptr; }
    // The entry of `function`, or null when the library lacks it.
    const void* entry(SatFunction function) const;

    // Loads the library at `fullPath` (DynamicLibrary::load, with its checks) and binds every
    // entry by its exact exported name; false (with the reason) when it does not load. The
    // library stays loaded for the rest of the process: nothing ever unloads it.
    bool load(const QString& fullPath, QString* error = nullptr);
    // Binds every entry again (load() has bound them).
    void bind();
};

// The typed entry of one function: SatEntry<SatFunction::ExtrairLogs>::of(library) is the
// library's ExtrairLogs, with its own pointer type.
template <SatFunction F>
struct SatEntry;
#define SAT_FUNCTION(name, parameters)                                                              \
    template <>                                                                                     \
    struct SatEntry<SatFunction::name> {                                                            \
        using Type = T##name;                                                                       \
        static Type of(const SatLibrary& library) { return library.name; }                          \
    };
#include "satlib/SatFunctions.def"
#undef SAT_FUNCTION
