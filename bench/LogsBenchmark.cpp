// Speed of the log page on the real main window and the simulated device, as ratios:
//  - extraction (from the closed prompt to the memo painted at the end of the text) against
//    filling the same memo in one go with the text it ends up showing, for a 16 MB log in
//    both modes (goal: at most 1.3);
//  - extraction of a 64 MB log against a 16 MB one (goal: at most 4.5, linear growth);
//  - saving a 64 MB log against writing its bytes with one write() (goal: at most 2);
//  - the process's resident memory a few seconds after showing a 64 MB log, against what the
//    memo itself holds (goal: at most 1.5).
// Run: QT_QPA_PLATFORM=offscreen build/64/bench/bench_logs
// With the accessibility bus on (a real X display, an AT-SPI registry,
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1), as scripts/bench.sh runs it too:
//   bench_logs --benchmark_filter='BM_(FillInOneGo|Extract)/16/' --memory=0

#include "app/AppContext.h"
#include "device/LogView.h"
#include "platform/MemoryReuse.h"
#include "platform/ModalInteraction.h"
#include "platform/PasswordVault.h"
#include "device/SessionNumbers.h"
#include "pages/maintenance/LogPage.h"
#include "app/WindowStartup.h"
#include "widgets/CodePromptDialog.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextDocument>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr qsizetype kMB = 1024 * 1024;

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Wall time (the figure the goals are about) and this thread's processor time, which a machine
// shared with other work disturbs less.
class Stopwatch {
public:
    void start()
    {
        wall_.start();
        cpu_ = threadCpuSeconds();
    }
    double wall() const { return double(wall_.nsecsElapsed()) / 1e9; }
    double cpu() const { return threadCpuSeconds() - cpu_; }

private:
    QElapsedTimer wall_;
    double cpu_ = 0;
};

// Answers the activation code prompt at once and notes when it closed; counts the boxes.
class BenchInteraction final : public ModalInteraction {
public:
    void message(const QString&, const QString& text, Icon) override { lastMessage = text; }
    bool confirm(const QString&, const QString&, Icon) override { return true; }
    int showModal(QDialog& dialog) override
    {
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        if (auto* prompt = qobject_cast<CodePromptDialog*>(&dialog)) {
            prompt->currentCodeEdit->setText(QStringLiteral("12345678"));
            prompt->validateButton->click();
        }
        dialog.hide();
        promptClosed.start();
        return dialog.result();
    }
    QString openFileName(QWidget*, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&) override { return {}; }
    void openUrl(QWidget*, const QString&) override {}

    QString lastMessage;
    Stopwatch promptClosed;
};

// The whole program in a temporary exe folder with the simulated device, window shown.
struct Program {
    Program()
    {
        const QString library = BuildFlavor::current().libraryFiles.first();
        const QString devicePath = QDir(exeDir.path()).filePath(library);
        if (!QFile::copy(QStringLiteral(BREVANT_EMULATOR_PATH), devicePath))
            std::fprintf(stderr, "cannot copy the simulated device\n");
        vault = std::make_unique<SodiumPasswordVault>(QDir(configDir.path()).filePath(QStringLiteral("key")));
        AppContext context;
        context.exeDir = exeDir.path();
        context.programFile = QCoreApplication::applicationFilePath();
        context.ui = &ui;
        context.clock = &clock;
        context.vault = vault.get();
        window = startProgram(context);
        window->show();
        QApplication::processEvents();
        // The program loaded this same file: this is its instance.
        void* handle = dlopen(devicePath.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
        forceNext = handle ? reinterpret_cast<ForceNext>(dlsym(handle, "SatEmu_ForceNextAnswer")) : nullptr;
    }

    using ForceNext = void (*)(const char*, const char*);
    QTemporaryDir exeDir;
    QTemporaryDir configDir;
    BenchInteraction ui;
    SystemClock clock;
    std::unique_ptr<SodiumPasswordVault> vault;
    std::unique_ptr<MainWindow> window;
    ForceNext forceNext = nullptr;
};

Program* program = nullptr;

// A log of about `size` bytes in the device's line format, some lines accented. The whole log is
// one SuperLog block, so the SuperLog mode shows nearly all of it too.
QByteArray makeLog(qsizetype size)
{
    QByteArray log;
    log.reserve(size + 256);
    log += "2024-03-15 14:30:05.123|SAT|info|================= SuperLog VORLA ==================\n";
    for (int i = 0; log.size() < size - 100; ++i) {
        log += "2024-03-15 14:30:05.123|SAT|info|Registro ";
        log += QByteArray::number(i);
        log += i % 7 == 0 ? " comunicação concluída com a SEFAZ, transmissão em 1200 ms\n"
                          : " recebida mensagem referente ao lote de vendas do dia\n";
    }
    log += "2024-03-15 14:30:05.123|SAT|info|===================================================";
    return log;
}

struct Sample {
    QByteArray field;  // the log in Base64
    QByteArray answer; // the device's answer carrying it
    LogView whole;     // what each mode shows and saves
    LogView super;
    QByteArray wholeFile;
};

std::map<qsizetype, Sample> samples;

const Sample& sample(qsizetype megabytes)
{
    auto it = samples.find(megabytes);
    if (it == samples.end()) {
        const QByteArray log = makeLog(megabytes * kMB);
        Sample s;
        s.field = log.toBase64();
        s.answer = "123456|15000|Transferência completa|||" + s.field;
        const LogPieces pieces(s.field);
        s.whole = wholeLog(pieces);
        s.super = superLog(pieces);
        s.wholeFile = logFile(s.whole);
        it = samples.emplace(megabytes, std::move(s)).first;
    }
    return it->second;
}

// Seconds of every iteration, by figure, for the ratios printed at the end.
std::map<std::string, std::vector<double>> wallSeconds;
std::map<std::string, std::vector<double>> cpuSeconds;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void record(benchmark::State& state, const std::string& figure, const Stopwatch& watch)
{
    const double wall = watch.wall();
    state.SetIterationTime(wall);
    wallSeconds[figure].push_back(wall);
    cpuSeconds[figure].push_back(watch.cpu());
}

QPlainTextEdit* memo()
{
    return program->window->logPage->logMemo;
}

void emptyMemo()
{
    memo()->clear();
    QApplication::processEvents();
}

// Filling the log page's memo in one go with the text an extraction shows.
void BM_FillInOneGo(benchmark::State& state)
{
    const bool superMode = state.range(1) != 0;
    const Sample& s = sample(state.range(0));
    const QString& text = superMode ? s.super.shown : s.whole.shown;
    // Warm: the first fill of a size in a process maps the memory the later ones reuse.
    emptyMemo();
    memo()->setPlainText(text);
    for (auto _ : state) {
        emptyMemo();
        Stopwatch watch;
        watch.start();
        memo()->setPlainText(text);
        QApplication::processEvents();
        record(state, (superMode ? "fill_super_" : "fill_whole_") + std::to_string(state.range(0)), watch);
    }
}

// The side-bar entry, from the closed prompt to the memo painted at the end of the text.
void BM_Extract(benchmark::State& state)
{
    const bool superMode = state.range(1) != 0;
    const Sample& s = sample(state.range(0));
    MainWindow& w = *program->window;
    // Warm, as the fill: one extraction before the measured ones.
    program->forceNext("ExtrairLogs", s.answer.constData());
    (superMode ? w.superLogButton : w.extractLogsButton)->click();
    emptyMemo();
    for (auto _ : state) {
        program->forceNext("ExtrairLogs", s.answer.constData());
        (superMode ? w.superLogButton : w.extractLogsButton)->click();
        QApplication::processEvents();
        const Stopwatch watch = program->ui.promptClosed;
        if (memo()->document()->characterCount() < 1000) {
            state.SkipWithError("the log was not shown");
            break;
        }
        record(state, (superMode ? "extract_super_" : "extract_whole_") + std::to_string(state.range(0)), watch);
        emptyMemo();
    }
}

// The page's own work on the answer's field, without the memo: decoding, splitting, the text and
// the file's bytes where the page keeps them.
void BM_PageWork(benchmark::State& state)
{
    const bool superMode = state.range(1) != 0;
    const QByteArray& field = sample(state.range(0)).field;
    for (auto _ : state) {
        Stopwatch watch;
        watch.start();
        const LogPieces log(field);
        const LogView view = superMode ? superLog(log) : wholeLog(log);
        // The file's bytes only where the page keeps them beside the memo.
        if (!memoHoldsTheFile(view))
            benchmark::DoNotOptimize(logFile(view).size());
        record(state, (superMode ? "work_super_" : "work_whole_") + std::to_string(state.range(0)), watch);
    }
}

// "Salvar" after a whole-log extraction, the file replaced each time.
void BM_Save(benchmark::State& state)
{
    const Sample& s = sample(state.range(0));
    MainWindow& w = *program->window;
    program->forceNext("ExtrairLogs", s.answer.constData());
    w.extractLogsButton->click();
    const QString path = QDir(program->exeDir.path()).filePath(QStringLiteral("salvo.log"));
    w.logPage->saveAsEdit->setText(path);
    for (auto _ : state) {
        Stopwatch watch;
        watch.start();
        w.logPage->saveButton->click();
        if (!program->ui.lastMessage.endsWith(QStringLiteral(" salvo com sucesso"))
            || QFileInfo(path).size() != s.wholeFile.size()) {
            state.SkipWithError("the log was not saved");
            break;
        }
        record(state, "save_" + std::to_string(state.range(0)), watch);
    }
    emptyMemo();
}

// The same bytes written with one write() into a file of the same folder.
void BM_OneWrite(benchmark::State& state)
{
    const QByteArray& bytes = sample(state.range(0)).wholeFile;
    const QByteArray path = QDir(program->exeDir.path()).filePath(QStringLiteral("direto.log")).toLocal8Bit();
    for (auto _ : state) {
        Stopwatch watch;
        watch.start();
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const ssize_t written = fd >= 0 ? ::write(fd, bytes.constData(), size_t(bytes.size())) : -1;
        if (fd >= 0)
            ::close(fd);
        if (written != bytes.size()) {
            state.SkipWithError("write failed");
            break;
        }
        record(state, "write_" + std::to_string(state.range(0)), watch);
    }
}

// Resident memory of the process, in bytes.
double residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// Events for `seconds`, as a user would leave the program after the log has shown.
void idle(double seconds)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < qint64(seconds * 1000)) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
}

// The process's resident memory a few seconds after the page has shown a log of `megabytes`,
// against what the memo itself holds: the growth of the resident memory when the same text fills
// the empty memo (its text and its blocks). The benchmark's own samples are dropped first, so
// the process holds what the program holds, and the device library its answer (the library's
// own until its next call).
void memoryAfterLog(qsizetype megabytes)
{
    samples.clear();
    QByteArray answer = [&] {
        const QByteArray log = makeLog(megabytes * kMB);
        return "123456|15000|Transferência completa|||" + log.toBase64();
    }();
    emptyMemo();
    releaseFreedMemory();
    idle(1);
    const double withoutText = residentBytes();
    {
        QString shown;
        {
            const LogPieces pieces(answer.sliced(answer.indexOf("|||") + 3));
            shown = wholeLog(pieces).shown;
        }
        memo()->setPlainText(shown);
        QApplication::processEvents();
    }
    releaseFreedMemory();
    idle(1);
    const double memoBytes = residentBytes() - withoutText;
    const qsizetype characters = memo()->document()->characterCount();
    emptyMemo();

    // The device holds the answer from here on: the benchmark's copy goes.
    program->forceNext("ExtrairLogs", answer.constData());
    const double deviceBytes = double(answer.size());
    answer = QByteArray();
    releaseFreedMemory();
    idle(1);
    const double before = residentBytes();
    program->window->extractLogsButton->click();
    QApplication::processEvents();
    const bool shownAll = memo()->document()->characterCount() == characters;
    idle(3);
    const double after = residentBytes();
    const double MiB = 1024.0 * 1024.0;
    std::printf("\nResident memory 3 s after the page has shown a %lld MB log, the program's first%s:\n", static_cast<long long>(megabytes),
                shownAll ? "" : " (the page did NOT show the whole log)");
    std::printf("%-56s %8.1f MiB\n", "what the memo holds (its text and its blocks)", memoBytes / MiB);
    std::printf("%-56s %8.1f MiB   (%lld characters)\n", "  of which its text, 2 bytes a character",
                characters * 2.0 / MiB, static_cast<long long>(characters));
    std::printf("%-56s %8.1f MiB\n", "process before, the device holding the answer", before / MiB);
    std::printf("%-56s %8.1f MiB\n", "process after the log", after / MiB);
    std::printf("%-56s %8.1f MiB\n", "  of which the device library's answer", deviceBytes / MiB);
    std::printf("%-56s %8.2f   <= 1.5%s\n", "process after the log / what the memo holds", after / memoBytes,
                after / memoBytes > 1.5 ? "   over" : "");
    std::printf("%-56s %8.2f\n", "  the same without the device library's answer", (after - deviceBytes) / memoBytes);
    std::printf("%-56s %8.2f\n", "growth for the log / what the memo holds", (after - before) / memoBytes);
}

void ratio(const char* what, const std::string& a, const std::string& b, double goal)
{
    if (wallSeconds[a].empty() || wallSeconds[b].empty()) {
        std::printf("%-48s   not measured in this run\n", what);
        return;
    }
    const double wall = median(wallSeconds[a]) / median(wallSeconds[b]);
    const double cpu = median(cpuSeconds[a]) / median(cpuSeconds[b]);
    if (goal > 0)
        std::printf("%-48s %6.2f %8.2f   <= %.1f%s\n", what, wall, cpu, goal, wall > goal ? "   over" : "");
    else
        std::printf("%-48s %6.2f %8.2f\n", what, wall, cpu);
}

} // namespace

// Sizes in MB; second argument 1 for the SuperLog mode (the log is one block, so it shows nearly
// all of it).
BENCHMARK(BM_FillInOneGo)->Args({16, 0})->Args({16, 1})->Args({64, 0})->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Extract)->Args({16, 0})->Args({16, 1})->Args({64, 0})->Args({64, 1})->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageWork)->Args({16, 0})->Args({16, 1})->Args({64, 0})->Args({64, 1})->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(64)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneWrite)->Arg(64)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    keepFreedMemoryForReuse(); // as the program's main() does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // --memory=0 leaves out the resident memory after a 64 MB log.
    bool memory = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--memory=0") == 0) {
            memory = false;
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Program p;
    program = &p;
    if (!p.forceNext) {
        std::fprintf(stderr, "the simulated device's controls were not found\n");
        return 1;
    }
    std::printf("platform %s, accessibility %s\n", qPrintable(QGuiApplication::platformName()),
                QAccessible::isActive() ? "active" : "off");
    // First, as a user's program that extracts one large log: the timed runs below leave the
    // device holding a previous answer and the heap shaped by dozens of extractions.
    if (memory)
        memoryAfterLog(64);
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nRatios of the medians of the iterations above:\n%-48s %6s %8s   %s\n", "", "time",
                "cpu", "goal (time)");
    ratio("whole log 16 MB: extraction / fill in one go", "extract_whole_16", "fill_whole_16", 1.3);
    ratio("SuperLog 16 MB: extraction / fill in one go", "extract_super_16", "fill_super_16", 1.3);
    ratio("whole log: extraction 64 MB / 16 MB", "extract_whole_64", "extract_whole_16", 4.5);
    ratio("SuperLog: extraction 64 MB / 16 MB", "extract_super_64", "extract_super_16", 4.5);
    ratio("save 64 MB / one write() of the same bytes", "save_64", "write_64", 2.0);
    // For reference: the memo's own fill, which the extraction's growth cannot be below, and the
    // page's own work without the memo.
    ratio("fill in one go: 64 MB / 16 MB", "fill_whole_64", "fill_whole_16", 0);
    ratio("page's own work, whole log: 64 MB / 16 MB", "work_whole_64", "work_whole_16", 0);
    ratio("page's own work, SuperLog: 64 MB / 16 MB", "work_super_64", "work_super_16", 0);
    program = nullptr;
    return 0;
}
