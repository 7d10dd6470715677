// Recording of calls, forced answers and the answer buffers: everything that lies between
// the exported entries and the device itself.
#include "calls.h"

#include "SatEmulatorControl.h"
#include "device.h"
#include "export.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>

#include <filesystem>

#if !defined(_WIN32)
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include "platform/UserFolders.h"
#endif

namespace satemu {

namespace {

struct Record {
    int count = 0;
    bool called = false;
    std::vector<std::optional<std::string>> lastArgs;
    std::deque<std::optional<std::string>> forced;
};

// One lock for the records: a host may call from several threads.
std::mutex& lock() {
    static std::mutex m;
    return m;
}

std::array<Record, kFunctionCount>& records() {
    static std::array<Record, kFunctionCount> r;
    return r;
}

Record* recordOf(const char* name) {
    if (!name) return nullptr;
    auto fn = byName(name);
    return fn ? &records()[static_cast<int>(*fn)] : nullptr;
}

// The answers handed to one thread, one per function: a caller keeps reading its answer
// while other threads call the same function.
struct Buffers {
    std::array<std::string, kFunctionCount> answer;
};

#if defined(_WIN32)
Buffers& myBuffers() {
    thread_local Buffers b;
    return b;
}
#else
// Freed when the thread ends, or all at once when the library is unloaded. A plain
// thread_local object would keep the library in memory after dlclose until its thread ends.
class ThreadBuffers {
public:
    ThreadBuffers() { ok_ = pthread_key_create(&key_, &ThreadBuffers::threadEnds) == 0; }
    ~ThreadBuffers() {
        if (ok_) pthread_key_delete(key_);
        std::lock_guard g(m_);
        for (Buffers* b : all_) delete b;
        all_.clear();
    }
    Buffers& mine() {
        if (!ok_) throw std::bad_alloc();
        if (auto* b = static_cast<Buffers*>(pthread_getspecific(key_))) return *b;
        auto* b = new Buffers;
        {
            std::lock_guard g(m_);
            all_.insert(b);
        }
        if (pthread_setspecific(key_, b) != 0) {
            forget(b);
            throw std::bad_alloc();
        }
        return *b;
    }

private:
    static void threadEnds(void* p);
    void forget(Buffers* b) {
        std::lock_guard g(m_);
        if (all_.erase(b)) delete b;
    }

    pthread_key_t key_{};
    bool ok_ = false;
    std::mutex m_;
    std::set<Buffers*> all_;
};

ThreadBuffers& threadBuffers() {
    static ThreadBuffers t;
    return t;
}

void ThreadBuffers::threadEnds(void* p) { threadBuffers().forget(static_cast<Buffers*>(p)); }

Buffers& myBuffers() { return threadBuffers().mine(); }
#endif

char gLastResort[] = "0|99999|Erro desconhecido||";

void anchor() {}

#if !defined(_WIN32)

// A packaged device lies in a folder of the system: whoever loads it (root may write there), its
// state is the user's. The package build says so.
#if defined(BREVANT_PACKAGED)
constexpr bool kPackaged = true;
#else
constexpr bool kPackaged = false;
#endif

// Beside the library when this user may write there (a build folder, a copied folder);
// otherwise (an installed program) in the user's state folder, so each user's rehearsal
// device remembers its own activation.
std::string placeOfTheState(const std::filesystem::path& library) {
    const std::filesystem::path beside = library.string() + ".estado";
    if (!kPackaged && ::access(library.parent_path().c_str(), W_OK | X_OK) == 0) return beside.string();
    // No place to write at all: the device keeps its state in memory, as on any failed write
    // (beside a library the user cannot write, every write fails; a packaged one gets none).
    const std::string nowhere = kPackaged ? std::string() : beside.string();
    // The program's own rule: the first state folder that is the loading user's (root with a
    // user's HOME keeps its own), made the user's alone.
    const std::filesystem::path folder = userfolders::folder(userfolders::Kind::State);
    if (folder.empty() || !userfolders::makePrivateFolder(folder.string())) return nowhere;
    return (folder / beside.filename()).string();
}
#endif

// The state file's place is fixed once, when the library is loaded, as an absolute path: a
// host that changes its working folder afterwards still talks to the same device.
struct PlaceOfTheState {
    PlaceOfTheState() {
#if !defined(_WIN32)
        try {
            Dl_info info{};
            if (dladdr(reinterpret_cast<void*>(&anchor), &info) && info.dli_fname && *info.dli_fname)
                setStatePath(placeOfTheState(std::filesystem::absolute(info.dli_fname)));
        } catch (...) {
        }
#endif
    }
} gPlaceOfTheState;

}  // namespace

char* call(Fn fn, Args args) {
    const int k = static_cast<int>(fn);
    std::string* out = nullptr;
    try {
        out = &myBuffers().answer[k];
        std::lock_guard guard(lock());
        Record& r = records()[k];
        ++r.count;
        r.called = true;
        r.lastArgs.clear();
        for (const auto& a : args)
            r.lastArgs.push_back(a.isInt ? std::optional<std::string>(std::to_string(a.i)) : a.text);
        if (!r.forced.empty()) {
            auto f = std::move(r.forced.front());
            r.forced.pop_front();
            if (!f) return nullptr;
            *out = std::move(*f);
            return out->data();
        }
    } catch (...) {
        if (!out) return gLastResort;
    }
    // The device works without the record lock, so that a second caller meanwhile finds
    // the device busy instead of waiting.
    try {
        *out = answer(fn, args);
    } catch (...) {
        // Never let anything escape into the host: the standard's "unknown error".
        try {
            *out = unknownError(fn, args.empty() ? 0 : static_cast<int>(args[0].i));
        } catch (...) {
            return gLastResort;
        }
    }
    return out->data();
}

}  // namespace satemu

using namespace satemu;

extern "C" {

SATEMU_EXPORT void SatEmu_ForceNextAnswer(const char* function, const char* answer) {
    std::lock_guard guard(lock());
    try {
        if (Record* r = recordOf(function))
            r->forced.push_back(answer ? std::optional<std::string>(answer) : std::nullopt);
    } catch (...) {
    }
}

SATEMU_EXPORT int SatEmu_CallCount(const char* function) {
    std::lock_guard guard(lock());
    Record* r = recordOf(function);
    return r ? r->count : 0;
}

SATEMU_EXPORT int SatEmu_LastArgCount(const char* function) {
    std::lock_guard guard(lock());
    Record* r = recordOf(function);
    return (r && r->called) ? static_cast<int>(r->lastArgs.size()) : -1;
}

SATEMU_EXPORT const char* SatEmu_LastArg(const char* function, int index, int* length) {
    std::lock_guard guard(lock());
    Record* r = recordOf(function);
    int dummy = 0;
    if (!length) length = &dummy;
    if (!r || !r->called || index < 0 || index >= static_cast<int>(r->lastArgs.size())) {
        *length = -2;
        return nullptr;
    }
    const auto& a = r->lastArgs[index];
    if (!a) {
        *length = -1;
        return nullptr;
    }
    *length = static_cast<int>(a->size());
    return a->c_str();
}

SATEMU_EXPORT void SatEmu_Reset(void) {
    {
        std::lock_guard guard(lock());
        for (auto& r : records()) r = Record{};
    }
    try {
        resetDevice();
    } catch (...) {
    }
}

SATEMU_EXPORT void SatEmu_SetClock(long long secondsSinceEpoch) { setClock(secondsSinceEpoch); }

}  // extern "C"
