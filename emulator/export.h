// Export and calling-convention macros of the device library.
#pragma once

#if defined(_WIN32)
#define SATEMU_EXPORT __declspec(dllexport)
#else
#define SATEMU_EXPORT __attribute__((visibility("default")))
#endif

// The maker's libraries use stdcall on 32-bit Windows; elsewhere the platform default.
#if defined(_WIN32) && !defined(_WIN64)
#define SATEMU_CALL __stdcall
#else
#define SATEMU_CALL
#endif
