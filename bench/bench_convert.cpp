// SPDX-License-Identifier: MIT
// Cost of one recompute (parse, factor, format) beside a floor made of the
// C library's own parse and fixed format on the same inputs.
#include "conversion/catalogue.h"
#include "conversion/convert.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Two benchmarks walk the same table of cases, so their timings can be compared directly. The
// table is built once, on first use, and each benchmark fetches it before its timed loop so that
// set-up is not measured. Each then steps through it with its own wrapping counter.
struct Case {
    std::string input;
    double factor;
    int decimals;
};

// Inputs as people type them, every catalogue factor, 0 to 10 places.
const std::vector<Case> &cases()
{
    static const std::vector<Case> mix = [] {
        const std::array<const char *, 16> inputs = {"12",    "3.5",     "-40",   "999999999999999",
                                                     ".1875", "2500.75", "0.001", "123456.789",
                                                     "1",     "37",      "212",   "-3",
                                                     "72.25", "100000",  "0.5",   "8848.86"};
        std::vector<double> factors;
        for (const auto &group : conversion::conversionCatalogue()) {
            for (const auto &item : group.items)
                factors.push_back(item.factor);
        }
        // The fixed seed gives the same mix on every run, so timings stay comparable.
        std::mt19937 random(42);
        std::vector<Case> all;
        for (int i = 0; i < 4096; ++i) {
            // Braces evaluate left to right, which fixes the order of the three draws; the
            // catalogue must not be empty, or the modulo divides by zero.
            all.push_back({inputs[random() % inputs.size()], factors[random() % factors.size()],
                           static_cast<int>(random() % 11)});
        }
        return all;
    }();
    return mix;
}

void convertText(benchmark::State &state)
{
    const auto &mix = cases();
    std::size_t i = 0;
    for (auto _ : state) {
        const Case &c = mix[i++ % mix.size()];
        benchmark::DoNotOptimize(conversion::convertText(c.input, c.factor, c.decimals));
    }
}
BENCHMARK(convertText);

void floorStrtodSnprintf(benchmark::State &state)
{
    const auto &mix = cases();
    std::size_t i = 0;
    char buffer[64];
    for (auto _ : state) {
        const Case &c = mix[i++ % mix.size()];
        // Factors 1 and 2 select temperature formulas in applyFactor, but here they just multiply:
        // 212 with factor 1 gives 212, not 100. Only the cost is comparable.
        const double value = std::strtod(c.input.c_str(), nullptr) * c.factor;
        // The returned length must stay below 64, since the string is built from it.
        const int length = std::snprintf(buffer, sizeof buffer, "%.*f", c.decimals, value);
        benchmark::DoNotOptimize(std::string(buffer, static_cast<std::size_t>(length)));
    }
}
BENCHMARK(floorStrtodSnprintf);

} // namespace

BENCHMARK_MAIN();
