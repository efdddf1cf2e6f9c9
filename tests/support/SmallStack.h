#pragma once

#include <functional>

// Runs work on a thread of its own whose stack holds stackBytes, and waits
// for it; an exception of the work is raised again on the caller's thread.
// Tests of deep trees use it: a walk that recursed once per level would
// overflow such a stack after a few thousand levels, where the main stack
// takes a hundred thousand (too slow to build under the sanitizers).
void RunOnSmallStack(const std::function<void()>& work, unsigned stackBytes = 512 * 1024);
