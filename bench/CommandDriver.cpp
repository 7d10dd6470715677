// Figures of whole command runs: wall time from fork to exit, CPU time and peak resident memory,
// medians of interleaved runs, and each run's ratio to the floor it names.
//   bench_commands RUNS "NAME[@FLOOR]=PROGRAM ARGUMENT... [> FILE]" ...
// Standard output goes to FILE, or to /dev/null. A run that fails is reported and stops it.
//   bench_commands make-logs FILE MEGABYTES
// writes an ExtrairLogs answer whose log (field 5, in Base64) has about MEGABYTES of lines, the
// last of them a SuperLog block, for the do-nothing library (null_sat.c).

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An empty `floor` means no ratio is printed, and an empty `output` sends standard output to
// /dev/null. The three figure lists grow together, one entry for each successful run.
struct Run {
    std::string name, floor, output;
    std::vector<std::string> argv;
    std::vector<double> wallMs, cpuMs, rssMiB;
};

// The monotonic clock doesn't jump when the system time is set, so differences between two
// readings stay valid.
long long nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Takes a copy because sorting reorders it. An even count averages the two middle values: 4, 1, 3,
// 2 gives 2.5. An empty list gives 0.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The child redirects its output and becomes the program; the parent waits and records the figures
// only when the exit code is 0. The wall time therefore includes the fork, the opening of the
// output file and the exec.
bool runOnce(Run& r)
{
    const long long start = nowNs();
    const pid_t pid = fork();
    if (pid == 0) {
        // Truncated at each run, so FILE ends up holding the output of the last run only.
        const int out = open(r.output.empty() ? "/dev/null" : r.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0)
            _exit(126);
        dup2(out, STDOUT_FILENO);
        // These pointers refer to the strings in `r.argv`, which must stay unchanged until the
        // exec; execv needs the null pointer at the end.
        std::vector<char*> args;
        for (std::string& a : r.argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        // No PATH search is made, so PROGRAM must be a path. execv returns only on failure, and
        // _exit then leaves without flushing stdio buffers copied from the parent, which would
        // print their text twice.
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // Gives the usage of this one child, where getrusage would add up all the children waited for
    // so far.
    wait4(pid, &status, 0, &usage);
    const long long end = nowNs();
    // A child ended by a signal has no exit code and is reported as -1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: ended with %d\n", r.name.c_str(), WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return false;
    }
    r.wallMs.push_back(double(end - start) / 1e6);
    r.cpuMs.push_back(double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                      + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
    // Linux gives the peak in KiB.
    r.rssMiB.push_back(double(usage.ru_maxrss) / 1024.0);
    return true;
}

// One Base64 line of the standard alphabet for `bytes`, with "=" padding.
std::string base64(const std::string& bytes)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Each three bytes become one 24-bit number, read as four 6-bit indices: "Man" is 0x4D616E,
    // giving 19, 22, 5, 46, or "TWFu". The casts to unsigned char keep UTF-8 bytes above 0x7F from
    // being sign-extended over their neighbours.
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = unsigned(static_cast<unsigned char>(bytes[i])) << 16
                           | unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8
                           | unsigned(static_cast<unsigned char>(bytes[i + 2]));
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // One byte left gives two characters and "==", two bytes give three and "=": "M" becomes
    // "TQ==", "Ma" becomes "TWE=".
    if (i < bytes.size()) {
        unsigned v = unsigned(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            v |= unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

int makeLogs(const char* file, long megabytes)
{
    const std::string stamp = "2026-12-17 10:20:30.123|";
    std::string log;
    const size_t size = size_t(megabytes) * 1024 * 1024;
    log.reserve(size + 4096);
    // Stops at the first line that reaches the size, so the log may run over by part of a line;
    // the extra 4096 bytes reserved leave room for that and the closing block. The literal is
    // split before "da" because both letters are hex digits and would be read as part of the
    // escape.
    for (long n = 0; log.size() < size; ++n)
        log += stamp + "SAT|info|Opera\xc3\xa7\xc3\xa3o " + std::to_string(n) + " conclu\xc3\xad" "da, sess\xc3\xa3o registrada\n";
    log += stamp + "SAT|info|==================== SuperLog =====================\n";
    log += stamp + "SAT|info|Situa\xc3\xa7\xc3\xa3o: em opera\xc3\xa7\xc3\xa3o\n";
    log += stamp + "SAT|info|===================================================\n";
    FILE* f = std::fopen(file, "wb");
    if (!f)
        return 1;
    // Counting from 0, the five bars put the Base64 text in field 5, with fields 3 and 4 empty.
    const std::string answer = "123456|15000|Transfer\xc3\xaancia completa|||" + base64(log);
    const bool ok = std::fwrite(answer.data(), 1, answer.size(), f) == answer.size();
    // The file is closed even after a short write, and an error that shows only when the buffer is
    // flushed also counts as failure.
    return std::fclose(f) == 0 && ok ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "make-logs") == 0)
        return makeLogs(argv[2], std::atol(argv[3]));
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RUNS \"NAME[@FLOOR]=PROGRAM ARGUMENT... [> FILE]\"...\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<Run> list;
    for (int i = 2; i < argc; ++i) {
        const std::string described = argv[i];
        // Only the first "=" separates, so arguments may contain others. "a@b=/bin/x y > f" gives
        // name "a", floor "b", arguments "/bin/x" and "y", and output "f".
        const size_t eq = described.find('=');
        Run r;
        r.name = described.substr(0, eq);
        if (const size_t at = r.name.find('@'); at != std::string::npos) {
            r.floor = r.name.substr(at + 1);
            r.name = r.name.substr(0, at);
        }
        // Words are split at blanks with no quoting, so an argument cannot contain a space, and
        // ">" counts only as a word of its own.
        std::istringstream words(described.substr(eq + 1));
        for (std::string w; words >> w;) {
            if (w == ">") {
                words >> r.output;
                continue;
            }
            r.argv.push_back(w);
        }
        list.push_back(r);
    }
    // Once each unmeasured (the files in the page cache), then interleaved.
    for (Run& r : list) {
        if (!runOnce(r))
            return 1;
        r.wallMs.clear();
        r.cpuMs.clear();
        r.rssMiB.clear();
    }
    // Going through the whole list in each round spreads a slow spell of the machine over all the
    // commands. A single failure ends the program before any table is printed.
    for (int i = 0; i < runs; ++i)
        for (Run& r : list)
            if (!runOnce(r))
                return 1;
    std::printf("%-40s %10s %10s %10s   (medians of %d runs)\n", "", "wall ms", "CPU ms", "peak MiB", runs);
    for (const Run& r : list)
        std::printf("%-40s %10.2f %10.2f %10.1f\n", r.name.c_str(), median(r.wallMs), median(r.cpuMs), median(r.rssMiB));
    std::printf("\n%-58s %8s %8s %8s\n", "ratios to the floor", "wall", "CPU", "memory");
    for (const Run& r : list) {
        if (r.floor.empty())
            continue;
        // The floor is looked up by name among the commands of this same call, and the first match
        // is used. A name not found leaves the ratio line out.
        const auto floor = std::find_if(list.begin(), list.end(), [&](const Run& f) { return f.name == r.floor; });
        if (floor == list.end())
            continue;
        // Ratios are taken between medians, not run by run: 30 ms against a floor of 12 ms prints
        // 2.50.
        std::printf("%-58s %8.2f %8.2f %8.2f\n", (r.name + " / " + r.floor).c_str(), median(r.wallMs) / median(floor->wallMs),
                    median(r.cpuMs) / median(floor->cpuMs), median(r.rssMiB) / median(floor->rssMiB));
    }
    return 0;
}
