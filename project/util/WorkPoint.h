#pragma once

#include <functional>

// Named moments of long work that leaves plain copies of enciphered files in
// the temporary folder (a deciphered template, a tender copied for a gather).
// A test that kills the program in the middle of such work stops it at one
// of them; in the program nothing happens there.
using WorkPointHandler = std::function<void(const char* point)>;

// Sets the handler called at every work point; an empty one removes it.
void SetWorkPointHandler(WorkPointHandler handler);
// The work has reached point.
void PassWorkPoint(const char* point);
