#pragma once

#include <stdexcept>
#include <string>

// An error of the operating system, carrying the system's own message.
class SystemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // The message of errno value `error`.
    static SystemError fromErrno(int error);
};
