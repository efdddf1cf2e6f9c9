#pragma once

// trim, ltrim and rtrim in place of the engine's own. The engine compares
// every character of the text with every character of the set, which for
// long values runs for hours inside one call that nothing can interrupt.
// These give the engine's results character for character at a cost that
// grows with the lengths of the text and the set added, not multiplied.

struct sqlite3;

// Registers the functions on the connection; returns SQLite's result code.
int registerTrimFunctions(sqlite3* db);
