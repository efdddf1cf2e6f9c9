#pragma once

#include <functional>
#include <string>

// Runs fn `repeats` times and returns the best wall time in seconds.
double bestSeconds(const std::function<void()>& fn, int repeats = 3);

// One side of a figure: setup and teardown run around each timed run and are
// not timed.
struct BenchSide {
    std::function<void()> run;
    std::function<void()> setup = [] {};
    std::function<void()> teardown = [] {};
};

// The best times of our code and of the baseline, run alternately `repeats`
// times each, so that both see the same load of the machine.
struct BenchTimes {
    double ours;
    double base;
    double oursFirst; // the first, cold runs
    double baseFirst;
};
BenchTimes bestAlternating(const BenchSide& ours, const BenchSide& base, int repeats = 5);

// Prints exactly "BENCH <name> ours=<s> base=<s> ratio=<ours/base>".
void reportBench(const std::string& name, double ours, double base);

// Prints a remark line ("# <name>: <text>"), such as a goal or a count of
// differing results.
void noteBench(const std::string& name, const std::string& text);

// Runs fn once with a listener on the step clock and answers where its time
// went: "name=<s>" per step in the order the steps first ended, separated by
// ", " (a step run several times is summed; nested steps count in both).
std::string timeSteps(const std::function<void()>& fn);
