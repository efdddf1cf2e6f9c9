#pragma once

#include <QString>
#include <memory>
#include <vector>

class TBillsCacheNode;
class TBillsCacheTree;
class TndIDTree;
class TProjectData;
struct TImportedBill;

// The import of a contract ledger (0号台账) from a quantity take-off file
// (".dmf"): the take-off tree is grafted into the standard ledger template in
// front of its item "1-10", with new IDs, and the result replaces the
// tender's bills; the ledger is then calculated in full.
//
// A ".dmf" file is the body of a database enciphered with the program's own
// file cipher (as the stored tender databases, without their header); files
// written by other take-off programs cannot be read.
class TDbTreeImport
{
public:
    explicit TDbTreeImport(TProjectData& tender);
    ~TDbTreeImport();
    TDbTreeImport(const TDbTreeImport&) = delete;
    TDbTreeImport& operator=(const TDbTreeImport&) = delete;

    // Imports the table's tree. A file that cannot be deciphered or read as
    // such a tree shows "无法打开文件。" and leaves the tender unchanged
    // (false); so does a tree deeper than a ledger may go (its own message).
    // The deciphered copy lives in the private temporary folder and is
    // deleted on every way out.
    bool Import(const QString& file, const QString& table);

    // The steps on their own, for the import and its tests:
    // the template's nodes into the cache tree, with their IDs and in
    // sibling order; new IDs continue above them (from 101 at least).
    static void LoadTemplate(TBillsCacheTree& tree, const QString& templateFile);
    // Under the first top-level node of the cache tree: the children before
    // the first one coded "1-10" go, and that one is where imported nodes
    // are put in front of (nullptr: every child goes and they are appended).
    static TBillsCacheNode* ChooseInsertionPoint(TBillsCacheTree& tree);
    // The children of the take-off tree's first top-level node, up to the
    // first one coded "1-10", with their subtrees, as new nodes under the
    // first top-level node of the cache tree, before insertBefore.
    static void Graft(TBillsCacheTree& tree, const TndIDTree& takeoff, TBillsCacheNode* insertBefore);
    // The cache tree's nodes in the order of its node list, as bills.
    static std::vector<TImportedBill> BillsOf(const TBillsCacheTree& tree);

private:
    TProjectData& m_tender;
    std::unique_ptr<TBillsCacheTree> m_cacheTree;
    TBillsCacheNode* m_parent = nullptr;
    TBillsCacheNode* m_insertBefore = nullptr;
};
