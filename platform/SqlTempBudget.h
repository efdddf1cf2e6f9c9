#pragma once

// The disk a query may take for its temporary files. SQLite writes the
// rows of a sort, a DISTINCT or a GROUP BY, and temporary tables, to files
// of its own once they outgrow its page cache (a few megabytes); a query
// over large values can fill the disk that way while it returns one row.
// Every connection of the program opens its files through a file layer
// (VFS) of ours that passes them to SQLite's own, and watches the
// temporary ones: while a budget counts on a thread, what those files grow
// by on that thread is taken from it, and a write beyond it fails as a full
// disk would. Nothing else changes: the database files themselves, and
// temporary files while no budget counts, go straight to SQLite's layer.

#include <QtGlobal>

class SqlTempBudget
{
public:
    explicit SqlTempBudget(qint64 maxBytes)
        : m_maxBytes(maxBytes)
    {
    }
    SqlTempBudget(const SqlTempBudget&) = delete;
    SqlTempBudget& operator=(const SqlTempBudget&) = delete;

    qint64 maxBytes() const { return m_maxBytes; }
    qint64 usedBytes() const { return m_usedBytes; }
    // A write was refused: the temporary files would have grown beyond.
    bool passed() const { return m_passed; }
    // Takes the bytes when they fit; otherwise takes nothing and is passed.
    bool take(qint64 bytes);

    // While it lives, the temporary files written on this thread count
    // against the budget (the one before, if any, counts again after it).
    class Counting
    {
    public:
        explicit Counting(SqlTempBudget& budget);
        ~Counting();
        Counting(const Counting&) = delete;
        Counting& operator=(const Counting&) = delete;

    private:
        SqlTempBudget* m_previous;
    };

    // The name of the file layer to open connections through; nullptr
    // (SQLite's own) when it could not be set up.
    static const char* VfsName();

private:
    qint64 m_maxBytes;
    qint64 m_usedBytes = 0;
    bool m_passed = false;
};
