#pragma once

#include <functional>
#include <string>

// Runs fn `repeats` times and returns the best wall time in seconds.
double bestSeconds(const std::function<void()>& fn, int repeats = 3);

// Prints exactly "BENCH <name> ours=<s> base=<s> ratio=<ours/base>".
void reportBench(const std::string& name, double ours, double base);

// Prints a remark line ("# <name>: <text>"), such as a goal or a count of
// differing results.
void noteBench(const std::string& name, const std::string& text);
