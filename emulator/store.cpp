/*
 * Joins an editable text file and an SQLite journal behind one StateStore, so that processes
 * sharing a device see what the others stored. A call runs enter, current, commit, leave: current
 * re-reads the file only when its stamp or the lock's count has moved and hands out a reference to
 * the one cached State; commit rewrites the file only if its text differs, then adds the session
 * and log rows to the journal. A missing file normally means a factory-new device, and then the
 * journal is emptied too.
 */
#include "store.h"

#include "process_lock.h"
#if !defined(_WIN32)
#include "platform/UserFolders.h"
#endif

#include <sqlite3.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace satemu {

namespace {

// The sessions, the last fiscal session and the log, in SQLite: a call adds a row or two
// and trims the oldest, in one transaction synced before the answer.
class Journal {
public:
    // When the file can't be opened or set up, close releases the half-open handle and the same
    // tables are built in memory. The methods then work unchanged, but the rows vanish with the
    // object.
    explicit Journal(const std::string& path) {
        if (path.empty() || !open(path)) {
            close();
            open(":memory:");
        }
    }
    ~Journal() { close(); }
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    bool usable() const { return db_ != nullptr; }

    // True when another connection (another process) wrote since this one last looked.
    bool changedElsewhere() {
        long long v = 0;
        if (!db_) return false;
        // SQLite moves this value when another connection commits, not for this connection's own
        // commits. dataVersion_ starts at -1, so the first look reports a change.
        sqlite3_stmt* s = prepare("PRAGMA data_version");
        if (s && sqlite3_step(s) == SQLITE_ROW) v = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        const bool changed = v != dataVersion_;
        dataVersion_ = v;
        return changed;
    }

    std::deque<int> sessionNumbers() {
        std::deque<int> out;
        sqlite3_stmt* s = prepare("SELECT numero FROM sessao ORDER BY seq");
        while (s && sqlite3_step(s) == SQLITE_ROW) out.push_back(sqlite3_column_int(s, 0));
        sqlite3_finalize(s);
        return out;
    }

    std::optional<std::string> sessionAnswer(int number) {
        // numero has no unique constraint: a number used twice has two rows, and the higher seq
        // wins.
        return text("SELECT resposta FROM sessao WHERE numero = ? ORDER BY seq DESC LIMIT 1", number);
    }

    std::optional<std::string> lastFiscal() { return text("SELECT resposta FROM fiscal WHERE id = 1", 0); }

    std::vector<std::string> log() {
        std::vector<std::string> out;
        sqlite3_stmt* s = prepare("SELECT linha FROM log ORDER BY seq");
        while (s && sqlite3_step(s) == SQLITE_ROW) out.push_back(column(s, 0));
        sqlite3_finalize(s);
        return out;
    }

    bool store(const std::vector<std::string>& lines, const StoredSession* session, bool fiscal) {
        if (!db_) return false;
        // Nothing to add, so no transaction and no sync to pay for.
        if (lines.empty() && !session) return true;
        // IMMEDIATE takes the write lock up front, so any wait for another process happens here
        // and not halfway through the inserts.
        bool ok = exec("BEGIN IMMEDIATE");
        if (ok && session) {
            // Trimming counts by seq: with a highest seq of 250, rows up to 150 go and 151 to 250
            // stay, which is 100 sessions.
            ok = insert("INSERT INTO sessao(numero, resposta) VALUES(?, ?)", session->number, session->answer) &&
                 exec("DELETE FROM sessao WHERE seq <= (SELECT MAX(seq) FROM sessao) - " +
                      std::to_string(kSessionsKept));
            // The fiscal table holds a single row, id 1, replaced each time. It is a separate
            // copy, so it outlives the trimming of sessao.
            if (ok && fiscal)
                ok = insert("INSERT OR REPLACE INTO fiscal(id, numero, resposta) VALUES(1, ?, ?)", session->number,
                            session->answer);
        }
        // After the first failure the remaining inserts are skipped, and the whole call is undone,
        // session included.
        for (const auto& l : lines) ok = ok && insert("INSERT INTO log(linha) VALUES(?)", 0, l, false);
        if (ok && !lines.empty())
            ok = exec("DELETE FROM log WHERE seq <= (SELECT MAX(seq) FROM log) - " + std::to_string(kLogLinesKept));
        // A failed COMMIT can leave the transaction open, so it too reaches ROLLBACK. If BEGIN
        // itself failed there is nothing to undo, and the ROLLBACK result is ignored.
        if (ok) ok = exec("COMMIT");
        if (!ok) exec("ROLLBACK");
        changedElsewhere();  // our own write is not someone else's
        return ok;
    }

    std::optional<std::string> material(const std::string& name) {
        std::optional<std::string> out;
        sqlite3_stmt* s = prepare("SELECT valor FROM chave WHERE nome = ?");
        if (!s) return out;
        sqlite3_bind_text(s, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(s) == SQLITE_ROW) out = column(s, 0);
        sqlite3_finalize(s);
        return out;
    }

    // Runs as a single statement, which SQLite commits by itself. Removing a name that isn't
    // stored also returns true.
    bool keepMaterial(const std::string& name, const std::string& value) {
        sqlite3_stmt* s = prepare(value.empty() ? "DELETE FROM chave WHERE nome = ?"
                                                : "INSERT OR REPLACE INTO chave(nome, valor) VALUES(?, ?)");
        if (!s) return false;
        sqlite3_bind_text(s, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        // The DELETE form has only one parameter, so the value is bound only for the INSERT.
        if (!value.empty()) sqlite3_bind_blob(s, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        const bool ok = sqlite3_step(s) == SQLITE_DONE;
        sqlite3_finalize(s);
        changedElsewhere();
        return ok;
    }

    // Also drops the stored keys and certificates (chave), not just sessions and log.
    void clear() {
        exec("BEGIN IMMEDIATE");
        exec("DELETE FROM sessao");
        exec("DELETE FROM fiscal");
        exec("DELETE FROM log");
        exec("DELETE FROM chave");
        exec("COMMIT");
        changedElsewhere();
    }

private:
    // Order matters: the page size can't change once WAL is on, so it is set before the journal
    // mode and the tables. For ":memory:" SQLite keeps its own journal mode without reporting an
    // error, so the chain still succeeds.
    bool open(const std::string& path) {
#if !defined(_WIN32)
        // Made (or kept) the user's alone before SQLite opens it; its journal files take the
        // same mode from it. A link, a FIFO or another user's file is not the device's store.
        if (path != ":memory:") {
            const int fd = userfolders::openOwnFile(path, O_RDWR | O_CREAT);
            if (fd < 0) return false;
            ::close(fd);
        }
        constexpr int kNoLinks = SQLITE_OPEN_NOFOLLOW;
#else
        constexpr int kNoLinks = 0;
#endif
        // Even a failed open can leave a handle in db_, which the constructor closes before trying
        // again. NOMUTEX means two threads must not use this connection at the same time.
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | kNoLinks,
                            nullptr) != SQLITE_OK)
            return false;
        // Wait up to 5 seconds for another process's lock before a statement fails as busy.
        sqlite3_busy_timeout(db_, 5000);
        // Pages of 16 KB: dropping the oldest stored sale walks a short chain of pages, and
        // does not zero them when that costs writes (the system's SQLite zeroes by default).
        exec("PRAGMA page_size=16384");
        exec("PRAGMA secure_delete=FAST");
        // WAL, synced at every commit: a call's rows are on disk before its answer leaves.
        return exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=FULL") &&
               exec("CREATE TABLE IF NOT EXISTS sessao(seq INTEGER PRIMARY KEY AUTOINCREMENT, numero INTEGER NOT NULL,"
                    " resposta BLOB NOT NULL)") &&
               exec("CREATE INDEX IF NOT EXISTS sessao_numero ON sessao(numero)") &&
               exec("CREATE TABLE IF NOT EXISTS fiscal(id INTEGER PRIMARY KEY CHECK (id = 1), numero INTEGER NOT NULL,"
                    " resposta BLOB NOT NULL)") &&
               exec("CREATE TABLE IF NOT EXISTS log(seq INTEGER PRIMARY KEY AUTOINCREMENT, linha TEXT NOT NULL)") &&
               exec("CREATE TABLE IF NOT EXISTS chave(nome TEXT PRIMARY KEY, valor BLOB NOT NULL)");
    }
    void close() {
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        // Gives null both without a database and on an SQL error; callers check for null before
        // stepping, and finalizing null does nothing.
        if (db_ && sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            return nullptr;
        }
        return s;
    }
    bool exec(const std::string& sql) {
        return db_ && sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Texts are bound as parameters, never spliced into the statement.
    bool insert(const char* sql, int number, const std::string& value, bool withNumber = true) {
        sqlite3_stmt* s = prepare(sql);
        if (!s) return false;
        int i = 1;
        // With a number the value is parameter 2; without one, as for log lines, it is parameter
        // 1.
        if (withNumber) sqlite3_bind_int(s, i++, number);
        sqlite3_bind_blob(s, i, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        const bool ok = sqlite3_step(s) == SQLITE_DONE;
        sqlite3_finalize(s);
        return ok;
    }
    std::optional<std::string> text(const char* sql, int number) {
        std::optional<std::string> out;
        sqlite3_stmt* s = prepare(sql);
        if (!s) return out;
        // The fiscal query has no parameter, so the number passed with it is ignored.
        if (std::string(sql).find('?') != std::string::npos) sqlite3_bind_int(s, 1, number);
        if (sqlite3_step(s) == SQLITE_ROW) out = column(s, 0);
        sqlite3_finalize(s);
        return out;
    }
    static std::string column(sqlite3_stmt* s, int i) {
        // SQLite returns a null pointer for an empty blob, hence the empty string. The bytes are
        // copied because the pointer dies with the statement.
        const void* p = sqlite3_column_blob(s, i);
        const int n = sqlite3_column_bytes(s, i);
        return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
    }

    sqlite3* db_ = nullptr;
    long long dataVersion_ = -1;
};

class FileAndJournalStore : public StateStore {
public:
    // An empty path stays empty instead of becoming ".db", which sends the journal to memory.
    explicit FileAndJournalStore(std::string path)
        : path_(std::move(path)), journal_(path_.empty() ? std::string() : path_ + ".db"), lock_(path_) {}

    State& current() override {
        // Stamp and count are taken before loading, so a change made during the load still shows
        // as a difference on the next call.
        const auto stamp = fileStamp(path_);
        // The file's stamp misses a change by another process within the file system's clock
        // tick; the lock file's count does not.
        const auto generation = lock_.generation();
        if (!valid_ || stamp != stamp_ || generation != generation_) {
            if (stamp) {
                loadState(path_, st_);
                // Rendered from the loaded state, not copied from the file: a hand-edited layout
                // alone doesn't cause a rewrite at the next commit.
                written_ = stateText(st_);
            } else if (!(valid_ && !lastSaveOk_)) {
                // No file: a factory-new device, whatever the journal still holds.
                st_ = State{};
                journal_.clear();
                written_.clear();
            }
            valid_ = true;
            stamp_ = stamp;
            generation_ = generation;
            numbersValid_ = false;
        }
        // Another process may have added sessions without touching the text file, so the journal
        // is asked separately.
        if (journal_.changedElsewhere()) numbersValid_ = false;
        if (!numbersValid_) {
            numbers_ = journal_.sessionNumbers();
            numbersValid_ = true;
        }
        st_.sessionNumbers = numbers_;
        // Lines left by a call that never committed must not enter this call's log.
        st_.newLog.clear();
        return st_;
    }

    void commit(State& st, const StoredSession* session, bool fiscal) override {
        if (&st != &st_) st_ = st;
        const std::string text = stateText(st_);
        // After a failed write written_ keeps the old text, so the next commit tries again.
        if (text != written_) {
            lastSaveOk_ = writeStateFile(path_, text);
            if (lastSaveOk_) written_ = text;
            // Taking the new stamp and count here keeps our own write from looking like someone
            // else's in current.
            stamp_ = fileStamp(path_);
            generation_ = lock_.bump();
        }
        journal_.store(st_.newLog, session, fiscal);
        st_.newLog.clear();
        if (session) {
            // Mirrors the journal's trimming, sparing a query on the next call.
            numbers_.push_back(session->number);
            while (numbers_.size() > kSessionsKept) numbers_.pop_front();
        }
    }

    void reset(State fresh) override {
        st_ = std::move(fresh);
        valid_ = true;
        // Cleared before the commit, so log lines carried in by the fresh state are kept.
        journal_.clear();
        numbers_.clear();
        numbersValid_ = true;
        // Forgetting the old text makes commit write the file even if the fresh state equals the
        // last one.
        written_.clear();
        commit(st_, nullptr, false);
    }

    bool enter() override { return lock_.enter(); }
    void leave() override { lock_.leave(); }
    void waiting(bool on) override { lock_.waiting(on); }

    std::optional<std::string> sessionAnswer(int number) override { return journal_.sessionAnswer(number); }
    std::optional<std::string> lastFiscalAnswer() override { return journal_.lastFiscal(); }
    std::vector<std::string> logLines() override { return journal_.log(); }
    std::optional<std::string> material(const std::string& name) override { return journal_.material(name); }
    bool keepMaterial(const std::string& name, const std::string& value) override {
        return journal_.keepMaterial(name, value);
    }

private:
    // Must stay declared before journal_ and lock_: members initialise in this order, and both are
    // built from it.
    std::string path_;
    Journal journal_;
    bool valid_ = false;
    State st_;
    std::optional<FileStamp> stamp_;
    // When false, a missing file is put down to the failed save, and current keeps the state in
    // memory instead of starting factory-new.
    bool lastSaveOk_ = true;
    std::string written_;  // the file's text as last written or read
    std::deque<int> numbers_;
    bool numbersValid_ = false;
    ProcessLock lock_;
    // The lock's count when the state was last read or written here.
    unsigned long long generation_ = 0;
};

}  // namespace

std::unique_ptr<StateStore> makeStore(const std::string& path) { return std::make_unique<FileAndJournalStore>(path); }

}  // namespace satemu
