// What the device remembers, its file beside the library, and its clock.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace satemu {

enum class Activation { NotActivated = 0, CsrPending = 1, Activated = 2 };

// ESTADO_OPERACAO of the status answer.
enum Block { Unblocked = 0, BySefaz = 1, ByTaxpayer = 2, Autonomous = 3, ForDeactivation = 4 };

// Where answers of sales, cancellations and association put the four-digit code: always
// after the return code (the standard's layout), or as recorded from real devices (only in
// emitted documents, 06000 and 07000).
enum class AnswerShape { FourDigitCode = 0, Recorded = 1 };

struct StoredSession {
    int number = 0;
    std::string answer;
};

struct LastSale {
    std::string key;  // 44 digits
    std::string dEmi, hEmi, vCFe, destDoc, ie, im, cRegTrib;
    long long emittedAt = 0;  // device clock, seconds
    bool cancelled = false;
};

struct State {
    // Settings a user may edit in the file.
    std::string serial = "900000001";
    std::string emergencyCode = "emergencia";
    int delayActivationMs = 1500;
    int delayUpdateMs = 1500;
    int delayOtherMs = 0;
    int wrongCodeBlockSeconds = 60;  // temporary block after three wrong activation codes; 0 = none
    AnswerShape answerShape = AnswerShape::FourDigitCode;
    int rsaKeyBits = 2048;  // size of the key the device makes at activation

    // The device.
    Activation activation = Activation::NotActivated;
    bool associated = false;
    std::string codeHash;  // salt:sha256(salt + code), both hex; never the code itself
    std::string cnpj;
    int uf = 0;
    std::string cnpjSoftwareHouse;
    std::string signature;
    std::map<std::string, std::string> network;  // elements of the last configuration, secrets left out
    int block = Unblocked;
    int wrongCodes = 0;                // wrong activation codes in a row
    long long wrongCodeBlockUntil = 0; // device clock, seconds; 0 = not blocked for wrong codes
    long long cfeCounter = 0;  // number of the last CF-e issued
    std::string lastCfeKey;    // 44 digits, empty before the first sale
    std::string dhCfe;         // AAAAMMDDhhmmss of the last CF-e, empty before the first
    std::string dhLastSefaz;   // AAAAMMDDhhmmss of the last communication with the authority
    std::string certIssued, certExpires;  // AAAAMMDD, empty before activation
    std::string softwareVersion = "01.00.00";
    std::optional<LastSale> lastSale;

    // Kept by the store beside the file: the numbers of the last 100 sessions (oldest
    // first; their answers stay in the store) and the log lines of the current call.
    std::deque<int> sessionNumbers;
    std::vector<std::string> newLog;
};

constexpr size_t kSessionsKept = 100;
constexpr size_t kLogLinesKept = 2000;

// Reads the file into `s` (defaults for whatever it lacks). False when there is no file.
bool loadState(const std::string& path, State& s);
// Size and modification time of the file, nothing when there is none.
struct FileStamp {
    long long size = 0;
    long long modified = 0;
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> fileStamp(const std::string& path);
// The file's text for `s`.
std::string stateText(const State& s);
// Writes `text` as the file: a temporary file in the same folder, synced, renamed over it.
bool writeStateFile(const std::string& path, const std::string& text);

struct DateTime {
    int year, month, day, hour, minute, second, millisecond;
    long long seconds;  // seconds since the epoch of this local date-time, read as UTC
};
DateTime deviceNow();
void freezeClock(long long seconds);  // 0: real clock

std::string stamp14(const DateTime& t);  // AAAAMMDDhhmmss
std::string date8(const DateTime& t);    // AAAAMMDD
std::string logStamp(const DateTime& t); // AAAA-MM-DD hh:mm:ss.zzz
DateTime fromSeconds(long long seconds);

}  // namespace satemu
