// SafeRoundTo against the plain std::round(x * 100) / 100 on the same ten
// million values, typed with three decimals as quantities and prices come in
// (a tenth of them end in a decimal half).
#include "bench/BenchReport.h"
#include "project/util/RoundUtils.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

int main()
{
    constexpr int kCount = 10'000'000;
    std::vector<double> values(kCount);
    std::mt19937_64 random(20240305);
    std::uniform_int_distribution<std::int64_t> thousandths(-100'000'000, 100'000'000);
    for (double& v : values)
        v = double(thousandths(random)) / 1000.0;

    // The sums keep either loop from being dropped.
    volatile double sink = 0;
    const double ours = bestSeconds([&] {
        double sum = 0;
        for (const double v : values)
            sum += SafeRoundTo(-2, RoundMode::HalfAwayFromZero, v);
        sink = sink + sum;
    });
    const double base = bestSeconds([&] {
        double sum = 0;
        for (const double v : values)
            sum += std::round(v * 100) / 100;
        sink = sink + sum;
    });

    long differing = 0;
    for (const double v : values) {
        if (SafeRoundTo(-2, RoundMode::HalfAwayFromZero, v) != std::round(v * 100) / 100)
            ++differing;
    }
    reportBench("round", ours, base);
    noteBench("round",
        std::to_string(differing) + " of " + std::to_string(kCount)
            + " results differ from std::round(x*100)/100 (decimal halves stored below the half)");
    return 0;
}
