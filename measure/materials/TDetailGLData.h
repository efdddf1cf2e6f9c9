#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class IMaterialOwner;
class SqlDatabase;
class TDetailGLRecord;
class TProjectGLRecord;
class TndADOProvider;
class TndDataRecord;
class TndDataSet;
class TndIndex;
class TndValue;
class TDataSetWatch;

// A row as full calculations read it: its material and its quantity per
// unit of the bill.
struct TMaterialUse {
    const TDetailGLRecord* row = nullptr;
    const TProjectGLRecord* material = nullptr;
    double quantity = 0;
};

// Which materials each bill consumes, and how much per unit of the bill
// (table DetailGL). Every row refers to the record of its material, through
// which the price margin of its bill reads the valid price difference. Rows
// of bills measured in a submitted period are locked.
class TDetailGLData
{
public:
    explicit TDetailGLData(IMaterialOwner& owner);
    ~TDetailGLData();
    TDetailGLData(const TDetailGLData&) = delete;
    TDetailGLData& operator=(const TDetailGLData&) = delete;

    // Binds to the main database, loads the rows and links each to its
    // material when the materials are open.
    void Open(SqlDatabase& connection);
    void Close();
    bool IsOpen() const;
    // Unless the viewed period is read-only, every row first takes its
    // bill's gather quantity of the viewed stage as LastBillsQuantity (what
    // locks it when the period is submitted); then the rows are written.
    void Save();
    // Every row's link := the material whose ID is its GLID.
    void LinkMaterials();

    // The rows of one bill and of one material, each in stored order.
    std::vector<TDetailGLRecord*> GetBillsMaterials(int billsID) const;
    std::vector<TDetailGLRecord*> GetMaterialBills(int glID) const;
    bool HasMaterialRows(int glID) const;
    // The sum over the bill's rows of Quantity x the material's
    // ValidDeltaPrice, unrounded; 0 without rows. The stage asks it for
    // every bill in a full calculation: the rows of each bill are kept
    // together between changes of the rows.
    double BillsMaterialDeltaSum(int billsID) const;
    // Every bill with rows, in ascending bill ID, with its rows in stored
    // order.
    void ForEachBills(const std::function<void(int billsID, std::span<const TMaterialUse> uses)>& visit) const;

    // Attaches each material to the bill unless it has it already; those it
    // has are listed in one information box.
    void AddMaterials(int billsID, const std::vector<TProjectGLRecord*>& materials);
    // The bill's rows become copies of the listed rows; nothing when one of
    // its rows is locked.
    void ReplaceBillsMaterials(int billsID, const std::vector<TDetailGLRecord*>& rows);

    // Why deleting the row would be refused (locked by a submitted period),
    // naming its material by code and name; empty when it may go. The
    // delete refuses with the same text; the page asks this before its
    // question.
    QString DeleteRefusal(const TndDataRecord& row) const;
    // A row as messages name it: its material's code and name.
    static QString Label(const TndDataRecord& row);

    TndDataSet& nddDetailGL() const { return *m_rows; }
    IMaterialOwner& Owner() const { return m_owner; }

private:
    void addMissingIndexes();
    TndIndex& index(const QString& name) const;
    std::vector<TDetailGLRecord*> rowsOf(const QString& indexName, int key) const;
    int nextID() const;
    TDetailGLRecord* addRow(int id, int billsID, TProjectGLRecord* material);

    void beforeDeleteRecord(TndDataRecord* record, bool& allow);
    void beforeValueChange(TndValue* value, bool& allow);
    class BillsGroups;
    void forgetGroups();
    // The rows of the bills, made again when stale.
    const BillsGroups& billsGroups() const;

    IMaterialOwner& m_owner;
    std::unique_ptr<TndADOProvider> m_provider;
    std::unique_ptr<TndDataSet> m_rows;
    std::unique_ptr<TDataSetWatch> m_watch;
    // The rows of each bill in stored order, made again once a row came,
    // went or changed bill, material or quantity.
    mutable std::unique_ptr<BillsGroups> m_byBills;
    mutable bool m_groupsStale = true;
};
