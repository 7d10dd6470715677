/*
 * Gives one test its own running copy of the device library: the constructor copies it into a new
 * folder and opens it, symbol() finds its exports by name, and the destructor closes it and
 * removes the folder. The SatEmu_ exports steer and inspect the simulation, while readState() and
 * setStateValue() work on its state file directly. The folder outlives unload(), so the library
 * can be loaded again on the same state.
 */
#include "DeviceLoader.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

// The process id keeps parallel processes apart, the counter the instances within one. A separate
// file also makes dlopen give each instance its own static data instead of a shared handle.
DeviceLoader::DeviceLoader() {
    static std::atomic<int> counter{0};
    folder_ = fs::temp_directory_path() /
              ("satemu-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // Process ids come round again, so a folder left by an earlier run is cleared.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::copy_file(SAT_EMULATOR_PATH, libraryPath(), fs::copy_options::overwrite_existing);
    load();
}

DeviceLoader::~DeviceLoader() {
    unload();
    std::error_code ec;
    // With the error code, a failed removal does not throw out of the destructor.
    fs::remove_all(folder_, ec);
}

std::string DeviceLoader::libraryName() { return sizeof(void*) == 8 ? "SAT_x64.DLL" : "SAT.DLL"; }

fs::path DeviceLoader::statePath() const { return folder_ / (libraryName() + ".estado"); }

void DeviceLoader::load() {
    if (handle_) return;
    handle_ = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error(std::string("dlopen: ") + dlerror());
}

void DeviceLoader::unload() {
    // Function pointers obtained through fn() are invalid from here on.
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

void* DeviceLoader::symbol(const char* name) const {
    // A library that is not loaded and an unknown name end in the same exception, so callers never
    // get null.
    void* p = handle_ ? dlsym(handle_, name) : nullptr;
    if (!p) throw std::runtime_error(std::string("missing export ") + name);
    return p;
}

void DeviceLoader::force(const char* function, const char* answer) const {
    fn<void (*)(const char*, const char*)>("SatEmu_ForceNextAnswer")(function, answer);
}

int DeviceLoader::callCount(const char* function) const {
    return fn<int (*)(const char*)>("SatEmu_CallCount")(function);
}

int DeviceLoader::lastArgCount(const char* function) const {
    return fn<int (*)(const char*)>("SatEmu_LastArgCount")(function);
}

bool DeviceLoader::lastArg(const char* function, int index, std::string& value, int& length) const {
    const char* p = fn<const char* (*)(const char*, int, int*)>("SatEmu_LastArg")(function, index, &length);
    if (!p) {
        value.clear();
        return false;
    }
    // Copies by length, so zero bytes inside the text survive.
    value.assign(p, length);
    return true;
}

void DeviceLoader::reset() const { fn<void (*)()>("SatEmu_Reset")(); }

void DeviceLoader::setClock(long long seconds) const { fn<void (*)(long long)>("SatEmu_SetClock")(seconds); }

std::string DeviceLoader::readState() const {
    std::ifstream in(statePath(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void DeviceLoader::setStateValue(const std::string& key, const std::string& value) const {
    std::istringstream in(readState());
    std::string out, line;
    bool done = false;
    while (std::getline(in, line)) {
        // The = is part of the prefix, so a longer key with the same beginning does not match. The
        // first match takes the new value, repeated ones are dropped, and a missing key is
        // appended.
        if (line.rfind(key + "=", 0) == 0) {
            if (!done) out += key + "=" + value + "\n";
            done = true;
        } else {
            out += line + "\n";
        }
    }
    if (!done) out += key + "=" + value + "\n";
    std::ofstream(statePath(), std::ios::binary | std::ios::trunc) << out;
}

std::vector<std::string> splitFields(const std::string& answer) {
    std::vector<std::string> f;
    std::string::size_type start = 0;
    // a||b gives three fields, and an empty answer gives one empty field.
    for (;;) {
        auto p = answer.find('|', start);
        f.push_back(answer.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return f;
}

std::string base64Decode(const std::string& text) {
    static const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned buf = 0;
    int bits = 0;
    for (char c : text) {
        auto v = abc.find(c);
        // Skips padding and line breaks. In TWE= three letters give 18 bits: the bytes of Ma go
        // out and the last 2 bits are dropped.
        if (v == std::string::npos) continue;
        buf = (buf << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buf >> bits) & 0xFF));
        }
    }
    return out;
}
