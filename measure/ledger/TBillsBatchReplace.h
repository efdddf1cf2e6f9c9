#pragma once

#include <QString>

class TBillsCompileData;

// One bill's code, name, unit and price as the batch replacement
// ("批量替换清单数据") reads and writes them.
struct TBillsIdentity {
    QString bCode;
    QString name;
    QString units;
    QString price; // as text
};

// Replaces code, name, unit and price of every ledger record (of any level)
// whose code, name and unit equal the original's, letter case ignored. The
// ledger is recalculated when a price changed. Answers the records changed.
int ApplyBatchReplace(TBillsCompileData& compile, const TBillsIdentity& original, const TBillsIdentity& replacement);
