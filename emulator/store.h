// Where the device's state lives between calls. The device asks for the state at the start of
// a call and hands it back, changed, before the answer leaves.
#pragma once

#include "state.h"

#include <memory>
#include <string>

namespace satemu {

class StateStore {
public:
    virtual ~StateStore() = default;
    // The device as last stored; read again when someone else changed what is stored.
    virtual State& current() = 0;
    // Stores the state after a call.
    virtual void commit(State& st) = 0;
    // A factory-new device, stored at once.
    virtual void reset(State fresh) = 0;
};

// The whole state in one text file at `path` (empty: memory only).
std::unique_ptr<StateStore> makeTextFileStore(const std::string& path);

}  // namespace satemu
