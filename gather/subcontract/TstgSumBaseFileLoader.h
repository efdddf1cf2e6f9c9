#pragma once

#include <QString>

class TstgGatherTree;

// Loads the ledger of the main contract's base file (".sbf") into an empty
// gather tree: the tender file that the archive's Info.xml names is opened
// with its ledger in a temporary folder, every bills node becomes a base
// node with its own ID in tree order, and the tender is closed again.
class TstgSumBaseFileLoader
{
public:
    TstgSumBaseFileLoader(TstgGatherTree& tree, const QString& baseFile);

    // Raises EQmError with the reason when the file cannot be read.
    void Load();

private:
    TstgGatherTree& m_tree;
    QString m_baseFile;
};
