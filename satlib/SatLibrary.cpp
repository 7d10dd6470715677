#include "satlib/SatLibrary.h"

#include "platform/DynamicLibrary.h"

namespace {

template <typename Fn>
void bindEntry(void* handle, Fn& entry, const char* name)
{
    entry = reinterpret_cast<Fn>(DynamicLibrary::resolve(handle, name));
}

} // namespace

const char* satFunctionName(SatFunction function)
{
    switch (function) {
#define SAT_FUNCTION(name, parameters)                                                              \
    case SatFunction::name: return #name;
#include "satlib/SatFunctions.def"
#undef SAT_FUNCTION
    }
    return "";
}

const void* SatLibrary::entry(SatFunction function) const
{
    switch (function) {
#define SAT_FUNCTION(name, parameters)                                                              \
    case SatFunction::name: return reinterpret_cast<const void*>(name);
#include "satlib/SatFunctions.def"
#undef SAT_FUNCTION
    }
    return nullptr;
}

bool SatLibrary::load(const QString& fullPath, QString* error)
{
    // A library loaded before is dropped from the entries, not unloaded: its answers may
    // still be referenced, and the process keeps it anyway.
    *this = SatLibrary();
    handle = DynamicLibrary::load(fullPath, error);
    if (handle)
        path = fullPath;
    return handle != nullptr;
}

void SatLibrary::bind()
{
#define SAT_FUNCTION(name, parameters) bindEntry(handle, name, #name);
#include "satlib/SatFunctions.def"
#undef SAT_FUNCTION
}
