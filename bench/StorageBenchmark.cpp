// Times of the device with a full store: 100 stored sales of 500 items. Prints figures; the
// reader judges them.
#include "SatDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Seconds of every call, by figure, for the ratios printed at the end.
std::map<std::string, std::vector<double>> seconds;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

template <typename Call>
void timed(const std::string& figure, Call call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    seconds[figure].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

std::string bigSale() {
    std::string items;
    for (int i = 1; i <= 500; ++i)
        items += "<det nItem=\"" + std::to_string(i) + "\"><prod><cProd>" + std::to_string(1000 + i) +
                 "</cProd><xProd>Produto de teste numero " + std::to_string(i) +
                 "</xProd><CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>1.99</vUnCom>"
                 "<indRegra>A</indRegra></prod><imposto><ICMS><ICMS00><Orig>0</Orig><CST>00</CST>"
                 "<pICMS>18.00</pICMS></ICMS00></ICMS><PIS><PISAliq><CST>01</CST><vBC>1.99</vBC>"
                 "<pPIS>0.0165</pPIS></PISAliq></PIS><COFINS><COFINSAliq><CST>01</CST><vBC>1.99</vBC>"
                 "<pCOFINS>0.0760</pCOFINS></COFINSAliq></COFINS></imposto></det>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe versaoDadosEnt=\"0.08\"><ide><CNPJ>" +
           std::string(kSoftwareHouse) + "</CNPJ><signAC>" + testSignature() +
           "</signAC><numeroCaixa>001</numeroCaixa></ide><emit><CNPJ>" + kTaxpayer +
           "</CNPJ><IE>111111111111</IE><indRatISSQN>N</indRatISSQN></emit><dest/>" + items +
           "<total/><pgto><MP><cMP>01</cMP><vMP>1000.00</vMP></MP></pgto></infCFe></CFe>";
}

// One device for the whole run, filled once.
Sat& fullDevice() {
    static std::unique_ptr<Sat> sat = [] {
        auto s = std::make_unique<Sat>();
        s->ready();
        const std::string sale = bigSale();
        for (int i = 0; i < 100; ++i)
            if (fields(s->venda(kCode, sale))[1] != "06000") throw std::runtime_error("sale refused");
        return s;
    }();
    return *sat;
}

double megabytes(const std::filesystem::path& p) {
    std::error_code ec;
    auto n = std::filesystem::file_size(p, ec);
    return ec ? 0.0 : static_cast<double>(n) / (1024.0 * 1024.0);
}

void counters(benchmark::State& state, Sat& sat) {
    const auto file = sat.dev.statePath();
    state.counters["settings_file_MB"] = megabytes(file);
    state.counters["database_MB"] = megabytes(file.string() + ".db") + megabytes(file.string() + ".db-wal");
}

// Each query evicts the oldest stored session: 50 of them leave at least 50 stored sales.
void ConsultarSAT(benchmark::State& state) {
    Sat& sat = fullDevice();
    for (auto _ : state) timed("full", [&] { benchmark::DoNotOptimize(sat.consultarSat()); });
    counters(state, sat);
}
BENCHMARK(ConsultarSAT)->Iterations(50)->Unit(benchmark::kMillisecond);

// For comparison: the same query on a device whose stored sessions are all small.
void ConsultarSATWithoutStoredSales(benchmark::State& state) {
    static Sat sat;
    static const bool ready = (sat.ready(), true);
    (void)ready;
    for (auto _ : state) timed("empty", [&] { benchmark::DoNotOptimize(sat.consultarSat()); });
    counters(state, sat);
}
BENCHMARK(ConsultarSATWithoutStoredSales)->Iterations(50)->Unit(benchmark::kMillisecond);

void SaleOf500Items(benchmark::State& state) {
    Sat& sat = fullDevice();
    const std::string sale = bigSale();
    for (auto _ : state) {
        timed("sale", [&] {
            if (fields(sat.venda(kCode, sale))[1] != "06000") state.SkipWithError("sale refused");
        });
    }
    counters(state, sat);
}
BENCHMARK(SaleOf500Items)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Both against the same query on a device without stored sales: one call's fixed cost,
    // its disk sync included.
    std::printf("\nRatios (medians of the calls above, wall time):\n");
    std::printf("%-58s %6.2f\n", "ConsultarSAT with 100 stored sales / without stored sales",
                median(seconds["full"]) / median(seconds["empty"]));
    std::printf("%-58s %6.2f\n", "sale of 500 items / ConsultarSAT without stored sales",
                median(seconds["sale"]) / median(seconds["empty"]));
    return 0;
}
