// Start-up figures of whole programs: time from exec to the first paint of the window, CPU time,
// peak resident memory and page faults, as medians of several interleaved runs, with the ratio
// of each program to each floor program of its flavour (names "floor ... 64-bit" are floors).
//   startup_driver RUNS "NAME FLAVOUR=PROGRAM[,ARGUMENT]" ...
// Each program runs in its own folder with BREVANT_FIRST_PAINT_PROBE=1, which makes it print the
// monotonic clock at its first paint and end there: CPU time and peak memory are the start-up's.

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct Program {
    std::string name;
    std::string path;
    std::string argument;
    std::vector<double> paintMs, cpuMs, rssMiB, faults;
};

long long nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool runOnce(Program& p, bool keep)
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    const long long start = nowNs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        // Qt's notes on the headless platform are not figures.
        if (const int null = open("/dev/null", O_WRONLY); null >= 0)
            dup2(null, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        setenv("BREVANT_FIRST_PAINT_PROBE", "1", 1);
        const std::string dir = p.path.substr(0, p.path.rfind('/'));
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        if (p.argument.empty())
            execl(p.path.c_str(), p.path.c_str(), static_cast<char*>(nullptr));
        else
            execl(p.path.c_str(), p.path.c_str(), p.argument.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[4096];
    ssize_t got;
    while ((got = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, size_t(got));
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const size_t at = text.find("first-paint-ns ");
    if (at == std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: no first paint reported (status %d): %s\n", p.name.c_str(), status, text.c_str());
        return false;
    }
    const long long painted = std::atoll(text.c_str() + at + 15);
    if (keep) {
        p.paintMs.push_back(double(painted - start) / 1e6);
        p.cpuMs.push_back((usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                          + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
        p.rssMiB.push_back(double(usage.ru_maxrss) / 1024.0); // KiB on Linux
        p.faults.push_back(double(usage.ru_minflt + usage.ru_majflt));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s RUNS NAME=PROGRAM[,ARG] ... (floors named \"floor ... FLAVOUR\")\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<Program> programs;
    for (int i = 2; i < argc; ++i) {
        const char* eq = std::strchr(argv[i], '=');
        if (!eq)
            return 2;
        std::string path(eq + 1), argument;
        if (const size_t comma = path.find(','); comma != std::string::npos) {
            argument = path.substr(comma + 1);
            path.resize(comma);
        }
        programs.push_back(Program{std::string(argv[i], size_t(eq - argv[i])), path, argument, {}, {}, {}, {}});
    }
    // One unmeasured round fills the disk cache and writes the files of a first start; then the
    // programs take turns, so a burst of load from elsewhere falls on all of them alike.
    for (int round = 0; round <= runs; ++round)
        for (Program& p : programs)
            if (!runOnce(p, round > 0))
                return 1;

    std::printf("%-22s %14s %14s %14s %12s\n", "program", "first paint ms", "CPU ms", "peak RSS MiB", "page faults");
    for (const Program& p : programs)
        std::printf("%-22s %14.1f %14.1f %14.1f %12.0f\n", p.name.c_str(), median(p.paintMs), median(p.cpuMs),
                    median(p.rssMiB), median(p.faults));
    std::printf("(medians of %d runs; CPU: user+system time from exec to the first paint; RSS: peak until then;\n"
                " page faults: each first touch of a page, whose cost depends on the machine)\n", runs);
    // Each program against each floor of its flavour (the last word of the names).
    auto flavour = [](const std::string& name) { return name.substr(name.rfind(' ') + 1); };
    auto isFloor = [](const std::string& name) { return name.rfind("floor", 0) == 0; };
    for (const Program& a : programs) {
        if (isFloor(a.name))
            continue;
        for (const Program& f : programs) {
            if (!isFloor(f.name) || flavour(f.name) != flavour(a.name))
                continue;
            std::printf("%s / %s: first paint %.2f, CPU %.2f, peak RSS %.2f\n", a.name.c_str(), f.name.c_str(),
                        median(a.paintMs) / median(f.paintMs), median(a.cpuMs) / median(f.cpuMs),
                        median(a.rssMiB) / median(f.rssMiB));
        }
    }
    std::printf("(goal: first paint and peak RSS at most 1.3 times the floor)\n");
    return 0;
}
