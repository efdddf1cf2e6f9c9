#pragma once

#include <QString>
#include <memory>
#include <vector>

class IMaterialOwner;
class TDetailGLRecord;
class TMeasureBillsIDTree;
struct TDetailGclNode;
struct TGclNode;
class TProjectGLRecord;
class TndDataRecord;
class TndDataSet;
class TndDataView;
class TndMemoryProvider;
class TndValue;
class TndViewColumn;

// The lists of the price-margin page: the measured bill items gathered by
// code, name, unit and price (nddGclBills), their occurrences in the
// work-breakdown tree with each occurrence's price margin
// (nddDetailGclBills), and the materials of the current occurrence's bill
// (ndvDetailGL, a view over the rows of TDetailGLData). A changed or deleted
// material quantity there recalculates its material, the bill's price margin
// and the summary.
class TPriceMarginBillsData
{
public:
    explicit TPriceMarginBillsData(IMaterialOwner& owner);
    ~TPriceMarginBillsData();
    TPriceMarginBillsData(const TPriceMarginBillsData&) = delete;
    TPriceMarginBillsData& operator=(const TPriceMarginBillsData&) = delete;

    // Fills both lists again from a gather of the measured bills; the first
    // item and its first occurrence become current.
    void Refresh();
    // The occurrence of the bill takes the bill's price margin of the viewed
    // stage (0 without a stage record); UpdateAll does so for every one.
    void UpdatePriceMargin(int billsID);
    void UpdateAll();
    // Attaches the materials to the bill of the current occurrence (those it
    // has already are listed in one information box) and shows its
    // materials again.
    void CheckDuplicateMaterials(const std::vector<TProjectGLRecord*>& materials);
    // "应用调差工料至相同清单": every other occurrence of the current item
    // takes copies of the current occurrence's materials (a bill with a
    // locked material keeps its own), its bill's price margin is made again
    // and shown; then the materials moved, those given and those taken away,
    // are recalculated with the summary. Nothing with one occurrence.
    void ApplyToSameBills();
    // The bill of the current occurrence; -1 without one.
    int CurrentBillsID() const;
    // The measurement's bills tree, whose bills the occurrences are; nullptr
    // while the measurement is not open.
    TMeasureBillsIDTree* GetMeasureTree() const;

    TndDataSet& nddGclBills() const { return *m_gclBills; }
    TndDataSet& nddDetailGclBills() const { return *m_detailBills; }
    TndDataView& ndvGclBills() const { return *m_gclView; }
    TndDataView& ndvDetailGclBills() const { return *m_detailView; }
    // Opened once the materials of the bills are open (Refresh, or
    // OpenDetailGL).
    TndDataView& ndvDetailGL() const { return *m_materialView; }
    void OpenDetailGL();

private:
    void defineFields();
    void openLists();
    void makeMaterialColumns();
    void bindEvents();
    void refill(const std::vector<TGclNode*>& groups);
    // Adds the rows of one gathered item and of its occurrences.
    void addGroup(const TGclNode& group);
    void addDetail(const TGclNode& group, const TDetailGclNode& detail);
    void showGroupDetails();
    void showDetailMaterials();
    TndDataRecord* detailOf(int billsID) const;

    // A material quantity changed or a material with a quantity went.
    void materialChanged(TDetailGLRecord& row);
    // A typed quantity of a material of a bill is rounded; one the material
    // digits cannot hold, or that makes the material's figures or sums
    // beyond them, is refused.
    void materialSetText(QString& text, TndValue* value, TndViewColumn* column, bool& allow);
    QString quantityFiguresError(const TDetailGLRecord& row, double quantity) const;

    IMaterialOwner& m_owner;
    std::unique_ptr<TndMemoryProvider> m_gclProvider;
    std::unique_ptr<TndMemoryProvider> m_detailProvider;
    std::unique_ptr<TndDataSet> m_gclBills;
    std::unique_ptr<TndDataSet> m_detailBills;
    std::unique_ptr<TndDataView> m_gclView;
    std::unique_ptr<TndDataView> m_detailView;
    std::unique_ptr<TndDataView> m_materialView;
};
