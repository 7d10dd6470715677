// Loads a private copy of the simulated device library for one test, the way the program
// does: copied into a folder of its own under the name of the build's device library.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class DeviceLoader {
public:
    DeviceLoader();  // fresh temporary folder, library copied into it and loaded
    ~DeviceLoader();
    DeviceLoader(const DeviceLoader&) = delete;
    DeviceLoader& operator=(const DeviceLoader&) = delete;

    void load();
    void unload();
    bool loaded() const { return handle_ != nullptr; }

    void* symbol(const char* name) const;
    template <class F>
    F fn(const char* name) const { return reinterpret_cast<F>(symbol(name)); }

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path libraryPath() const { return folder_ / libraryName(); }
    std::filesystem::path statePath() const;
    static std::string libraryName();

    // Control interface
    void force(const char* function, const char* answer) const;
    int callCount(const char* function) const;
    int lastArgCount(const char* function) const;
    // Returns false for a NULL argument; length gets what the library reported.
    bool lastArg(const char* function, int index, std::string& value, int& length) const;
    void reset() const;
    void setClock(long long seconds) const;

    // Sets or replaces "key=value" lines in the state file (other lines kept).
    void setStateValue(const std::string& key, const std::string& value) const;
    std::string readState() const;

private:
    std::filesystem::path folder_;
    void* handle_ = nullptr;
};

// Splits an answer at every "|", empty fields kept.
std::vector<std::string> splitFields(const std::string& answer);
std::string base64Decode(const std::string& text);
