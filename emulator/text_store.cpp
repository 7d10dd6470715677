// The state in one text file, read again only when someone else changed it.
#include "store.h"

namespace satemu {

namespace {

class TextFileStore : public StateStore {
public:
    explicit TextFileStore(std::string path) : path_(std::move(path)) {}

    // A folder that cannot be written still gives a device that remembers for as long as the
    // library stays loaded.
    State& current() override {
        const auto stamp = fileStamp(path_);
        if (!valid_ || stamp != stamp_) {
            if (stamp) {
                loadState(path_, st_);
            } else if (!(valid_ && !lastSaveOk_)) {
                st_ = State{};  // no file: a factory-new device
            }
            valid_ = true;
            stamp_ = stamp;
        }
        return st_;
    }

    void commit(State& st) override {
        if (&st != &st_) st_ = st;
        lastSaveOk_ = saveState(path_, st_);
        stamp_ = fileStamp(path_);
    }

    void reset(State fresh) override {
        st_ = std::move(fresh);
        valid_ = true;
        commit(st_);
    }

private:
    std::string path_;
    bool valid_ = false;
    State st_;
    std::optional<FileStamp> stamp_;
    bool lastSaveOk_ = true;
};

}  // namespace

std::unique_ptr<StateStore> makeTextFileStore(const std::string& path) {
    return std::make_unique<TextFileStore>(path);
}

}  // namespace satemu
