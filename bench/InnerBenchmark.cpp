// Inner pieces against their floor, as ratios of medians (the formatting in the thread's processor
// time, which other work on a shared machine disturbs less than the wall clock, and in wall time):
//  - formatXml on a CF-e of 1 and of 500 items against QXmlStreamReader merely reading
//    the same text (goal: at most 2);
//  - SessionNumbers::draw called back to back: the time each call waits for a new clock tick, against
//    one tick of the clock, a millisecond (goal: at most 1).
// Run: build/64/bench/bench_inner

#include "device/XmlFormatter.h"
#include "platform/MemoryReuse.h"
#include "device/SessionNumbers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The authorized CF-e recorded from a device, as the device hands it: one line, no blanks
// between elements. With `items` > 1 its one item is repeated under new numbers.
QString cfe(int items)
{
    QFile file(QStringLiteral(BREVANT_CFE_FIXTURE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
    text = text.trimmed();
    const qsizetype from = text.indexOf(QStringLiteral("<det nItem=\"1\">"));
    const qsizetype to = text.indexOf(QStringLiteral("</det>"), from) + 6;
    const QString item = text.mid(from, to - from);
    QString all;
    for (int i = 1; i <= items; ++i) {
        QString copy = item;
        all += copy.replace(QStringLiteral("nItem=\"1\""), QStringLiteral("nItem=\"%1\"").arg(i));
    }
    return text.left(from) + all + text.mid(to);
}

const QString& sample(int items)
{
    static std::map<int, QString> samples;
    auto it = samples.find(items);
    if (it == samples.end())
        it = samples.emplace(items, cfe(items)).first;
    return it->second;
}

std::map<std::string, std::vector<double>> seconds;

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_FormatXml(benchmark::State& state)
{
    const QString& xml = sample(int(state.range(0)));
    if (xml.isEmpty()) {
        state.SkipWithError("the recorded CF-e was not found");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const double cpu = threadSeconds();
        QString out = formatXml(xml);
        benchmark::DoNotOptimize(out);
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        seconds["format_" + std::to_string(state.range(0))].push_back(s);
        seconds["format_cpu_" + std::to_string(state.range(0))].push_back(threadSeconds() - cpu);
    }
    state.counters["bytes_in"] = double(xml.size());
}

// The floor: the same text read through, nothing done with it.
void BM_ReaderOnly(benchmark::State& state)
{
    const QString& xml = sample(int(state.range(0)));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const double cpu = threadSeconds();
        QXmlStreamReader reader(xml);
        reader.setNamespaceProcessing(false);
        while (!reader.atEnd())
            reader.readNext();
        if (reader.hasError()) {
            state.SkipWithError(reader.errorString().toUtf8().constData());
            break;
        }
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        seconds["read_" + std::to_string(state.range(0))].push_back(s);
        seconds["read_cpu_" + std::to_string(state.range(0))].push_back(threadSeconds() - cpu);
    }
}

// Each call right after the one before: all but the first wait for the clock to move on.
void BM_SessionBackToBack(benchmark::State& state)
{
    SystemClock clock;
    SessionNumbers numbers(clock);
    numbers.draw();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QString n = numbers.draw();
        benchmark::DoNotOptimize(n);
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        seconds["session"].push_back(s);
    }
}

void ratio(const char* what, const std::string& a, const std::string& b, double goal)
{
    const double r = median(seconds[a]) / median(seconds[b]);
    std::printf("%-52s %6.2f   (goal <= %.1f)\n", what, r, goal);
}

} // namespace

BENCHMARK(BM_FormatXml)->Arg(1)->Arg(500)->Iterations(201)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReaderOnly)->Arg(1)->Arg(500)->Iterations(201)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SessionBackToBack)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    keepFreedMemoryForReuse(); // as the program's main() does
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nRatios (medians of the iterations above):\n");
    ratio("formatXml / reader only, CF-e of 1 item, CPU", "format_cpu_1", "read_cpu_1", 2.0);
    ratio("formatXml / reader only, CF-e of 500 items, CPU", "format_cpu_500", "read_cpu_500", 2.0);
    ratio("  the same, wall time, 1 item", "format_1", "read_1", 2.0);
    ratio("  the same, wall time, 500 items", "format_500", "read_500", 2.0);
    std::vector<double> waits = seconds["session"];
    std::sort(waits.begin(), waits.end());
    if (!waits.empty()) {
        const double tick = 1e-3;
        std::printf("%-52s %6.2f   (goal <= 1.0)\n", "SessionNumbers::draw back to back, median wait / 1 ms tick",
                    median(waits) / tick);
        std::printf("%-52s %6.2f\n", "  the same, 99th percentile / 1 ms tick", waits[waits.size() * 99 / 100] / tick);
        std::printf("%-52s %6.2f\n", "  the same, longest / 1 ms tick", waits.back() / tick);
    }
    return 0;
}
