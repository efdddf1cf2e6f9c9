#pragma once

#include "project/util/BillsCodeParts.h"

#include <QString>
#include <vector>

class TndDataSet;
class TndIDTree;

// The ledger's columns that derive from the tree and from the codes, written
// before each save: SerialNo, IsLeaf, LeafXmjParentID, ChapterParentID,
// NodeLevel, the code parts (XiangCode, MuCode, JieCode, XimuCode), IndexCode
// and B_CodeChapter. Only values that differ are written, inside one bulk
// bracket of the data set opened at the first write, so an unchanged ledger
// stays unchanged. What the codes give is kept per tree position with the
// codes it came from, so a code read again is split again only when it
// changed.
class TBillsTreeFields
{
public:
    explicit TBillsTreeFields(TndDataSet& bills);

    // Returns the number of records it changed.
    int Refresh(const TndIDTree& tree);

private:
    // What the codes at a tree position gave (empty codes give empty parts,
    // no sort key and no chapter).
    struct FromCodes {
        QString code;
        QString bCode;
        BillsCodeParts parts;
        QString indexCode;
        int chapter = -1;
    };
    const FromCodes& fromCodes(size_t at, const QString& code, const QString& bCode);

    TndDataSet& m_bills;
    std::vector<FromCodes> m_fromCodes;
};
