#include "satlib/SatLibrary.h"

#include "platform/DynamicLibrary.h"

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
    if (!handle)
        return false;
    path = fullPath;
    bind();
    return true;
}

void SatLibrary::bind()
{
#define SAT_FUNCTION(name, parameters) DynamicLibrary::bind(handle, #name, &name);
#include "satlib/SatFunctions.def"
#undef SAT_FUNCTION
}
