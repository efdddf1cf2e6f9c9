#pragma once

// The hourglass for the length of one long step: set when made, restored
// when it goes, on every path out of the step.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
