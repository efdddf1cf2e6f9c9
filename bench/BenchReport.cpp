/*
 * Times code on the steady clock and prints the figures as text lines. A best time is the minimum
 * over the repeats, because other load on the machine can only lengthen a run. The step timing
 * instead runs its function once and adds up what StepClock reports under each name.
 */
#include "bench/BenchReport.h"

#include "platform/StepClock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

double bestSeconds(const std::function<void()>& fn, int repeats)
{
    // With no repeats the loop is skipped and this maximum is returned.
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        best = std::min(best, spent.count());
    }
    return best;
}

namespace
{

double timedRun(const BenchSide& side)
{
    side.setup();
    const auto start = std::chrono::steady_clock::now();
    side.run();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    side.teardown();
    return spent.count();
}

} // namespace

BenchTimes bestAlternating(const BenchSide& ours, const BenchSide& base, int repeats)
{
    constexpr double kNone = std::numeric_limits<double>::max();
    BenchTimes best { kNone, kNone, 0, 0 };
    for (int i = 0; i < repeats; ++i) {
        const double oursSeconds = timedRun(ours);
        const double baseSeconds = timedRun(base);
        if (i == 0) {
            // Round 0 also enters the minimum below, so the best is never above the first.
            best.oursFirst = oursSeconds;
            best.baseFirst = baseSeconds;
        }
        best.ours = std::min(best.ours, oursSeconds);
        best.base = std::min(best.base, baseSeconds);
    }
    return best;
}

void reportBench(const std::string& name, double ours, double base)
{
    // A base of 0 gives ratio 0 instead of a division by zero; 0.3 over 0.2 prints 1.5000.
    const double ratio = base > 0 ? ours / base : 0.0;
    std::printf("BENCH %s ours=%.6f base=%.6f ratio=%.4f\n", name.c_str(), ours, base, ratio);
    std::fflush(stdout);
}

void noteBench(const std::string& name, const std::string& text)
{
    std::printf("# %s: %s\n", name.c_str(), text.c_str());
    std::fflush(stdout);
}

std::string timeSteps(const std::function<void()>& fn)
{
    std::vector<std::pair<QString, double>> steps;
    const StepClock::Listener before = StepClock::SetListener([&steps](const QString& name, double seconds) {
        // A linear search over a vector keeps the steps in the order they first ended.
        const auto found = std::find_if(steps.begin(), steps.end(), [&name](const auto& s) { return s.first == name; });
        if (found != steps.end())
            found->second += seconds;
        else
            steps.emplace_back(name, seconds);
    });
    // Puts the earlier listener back even when fn throws; ours refers to the local steps and must
    // not outlive them.
    struct Restore {
        const StepClock::Listener& listener;
        ~Restore() { StepClock::SetListener(listener); }
    } restore { before };
    fn();
    std::string text;
    char number[32];
    for (const auto& [name, seconds] : steps) {
        std::snprintf(number, sizeof number, "%.3f", seconds);
        text += (text.empty() ? "" : ", ") + name.toStdString() + '=' + number;
    }
    return text;
}
