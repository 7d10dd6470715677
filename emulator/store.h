// Where the device's state lives between calls. The device asks for the state at the start of
// a call and hands it back, changed, before the answer leaves; each call writes only what it
// changed, synced to disk.
#pragma once

#include "state.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace satemu {

class StateStore {
public:
    virtual ~StateStore() = default;
    // The device as last stored; read again when someone else changed what is stored.
    virtual State& current() = 0;
    // Stores the state after a call: the settings file when it changed, the call's log lines,
    // and the answered session (with `fiscal`, also as the last fiscal session).
    virtual void commit(State& st, const StoredSession* session, bool fiscal) = 0;
    // A factory-new device, stored at once.
    virtual void reset(State fresh) = 0;

    // Several processes may load the same device: a call holds the state between `enter` and
    // `leave`. `enter` gives false when another process is in its simulated wait (busy).
    virtual bool enter() = 0;
    virtual void leave() = 0;
    // The call's simulated wait: other processes find the device busy meanwhile.
    virtual void waiting(bool on) = 0;

    // The answer of the latest stored session with this number.
    virtual std::optional<std::string> sessionAnswer(int number) = 0;
    virtual std::optional<std::string> lastFiscalAnswer() = 0;
    // The stored log, oldest line first.
    virtual std::vector<std::string> logLines() = 0;

    // The device's keys and certificates, by name; stored at once, synced. An empty value
    // removes the entry.
    virtual std::optional<std::string> material(const std::string& name) = 0;
    virtual bool keepMaterial(const std::string& name, const std::string& value) = 0;
};

// The settings and the device's small state in the editable text file at `path`; sessions,
// the last fiscal session and the log in an SQLite database at `path` + ".db". Where neither
// can be written, the device keeps them in memory while the library stays loaded.
std::unique_ptr<StateStore> makeStore(const std::string& path);

}  // namespace satemu
