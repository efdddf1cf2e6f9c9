#pragma once

#include "project/util/RoundUtils.h"
#include "project/util/TPegFilter.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <unordered_map>

class IZJJLOwner;
class SqlDatabase;
class TmgZJJL;
class TmgZJJLManager;
class TndADOProvider;
class TndDataRecord;
class TndDataSet;
class TndDataView;
class TndField;
class TndIDTree;
class TndIDTreeNode;
class TndValue;
class TZJJLRecord;

// The intermediate measurement certificates of a period (中间计量表): the
// sheets that document what was measured, one per work-breakdown item, per
// bill, or per group of like bills. Three tables of the period database:
// ZJJL (the certificates), ZJJL_Detail (the bills each counts) and
// ZJJL_History (the texts the user typed into certificate fields, so that a
// rebuild gives them back).
class TZJJLData
{
public:
    // What a certificate stands for (the column Type).
    enum Type { kXmj = 0, kGcl = 1, kGathered = 2 };

    explicit TZJJLData(IZJJLOwner& owner);
    ~TZJJLData();
    TZJJLData(const TZJJLData&) = delete;
    TZJJLData& operator=(const TZJJLData&) = delete;

    // Loads the three tables from the period database, adds the indexes and
    // opens the view; certificates of a period made before versions were
    // kept are brought up to date (once).
    void Open(SqlDatabase& connection);
    void Close();
    bool IsOpen() const;
    void Save();

    // The three rebuilds from the measured bills of the viewed stage; the
    // history stays. By work-breakdown item ("0号台账格式": one per lowest
    // work item, a section without a code holding bills one too, and a bill
    // that no such item holds one of its own, as by bill), by bill
    // ("总量控制格式") and gathered by the ticked nodes ("计量汇总模式"). Each
    // puts every measured bill on one certificate.
    void BuildByXmj();
    void BuildByGcl();
    void BuildGathered();

    // The certificate that counts the bill; nullptr when none does.
    TndDataRecord* FindByBills(int billsID) const;
    // The bills the certificate counts (its detail rows), in index order.
    QList<int> BillsOf(const TndDataRecord* certificate) const;
    // The named stage field of the certificate's bills added up, rounded
    // after each addition (amounts with the amount digits, quantities with
    // the quantity digits); bills without a stage record add nothing.
    double SumStageField(const TndDataRecord* certificate, const QString& fieldName) const;
    // The bill of the view's current certificate becomes the measurement
    // view's current record.
    void LocateBillsOfCurrent();
    // The default number of certificate n: the tender's prefix, "-", the
    // viewed period and n ("A3-4-7").
    QString DefaultCode(int n) const;

    // The fields the user types and the history keeps.
    static const QStringList& EditableFields();

    TndDataSet& nddZJJL() const { return *m_zjjl; }
    TndDataSet& nddHistory() const { return *m_history; }
    TndDataSet& nddZJJLDetail() const { return *m_detail; }
    TndDataView& ndvZJJL() const { return *m_view; }

    // Called with the view's new current certificate.
    std::function<void(TndDataRecord*)> OnCurrentChanged;

private:
    // The defaults of the described fields.
    struct Description {
        QString bglCode;
        QString pegName;
        QString beginPeg;
        QString endPeg;
        QString fbfxName;
        QString unitName;
        QString drawingCode;
    };
    // A certificate's key in the history: the bill (the gather node for
    // gathered ones), the type and, for gathered ones, the group's key.
    struct HistoryKey {
        int billsID = 0;
        int type = 0;
        QString bCode;
        QString name;
        QString units;
        quint64 priceBits = 0;
        bool operator==(const HistoryKey& other) const = default;
    };
    struct HistoryKeyHash {
        size_t operator()(const HistoryKey& key) const;
    };
    // The texts of the history by certificate key and field, for a rebuild.
    using HistoryTexts = std::unordered_map<HistoryKey, QHash<QString, QString>, HistoryKeyHash>;

    void createColumns();
    void addMissingIndexes();
    void bindEvents();

    // The default number's prefix: "A3-4-" for certificates of period 4.
    QString defaultCodePrefix() const;

    // The rebuilds.
    class Rebuild;
    // The history of the gathered certificates, or of those by work item and
    // by bill (a rebuild by work item makes both kinds).
    HistoryTexts readHistory(bool gathered) const;
    // Walks over the flat list of the measurement tree, without recursion.
    void walkXmj(const TndIDTree& tree, Rebuild& rebuild);
    void walkGcl(const TndIDTree& tree, Rebuild& rebuild);
    void walkGathered(const TndIDTree& tree, TmgZJJLManager& groups);
    void addCertificate(TndIDTreeNode* node, Type type, Rebuild& rebuild);
    void addGatheredCertificate(const TmgZJJL& group, Rebuild& rebuild);
    bool isMeasured(const TndIDTreeNode* node) const;
    // A certificate documents measured bills only: a measured leaf that the
    // lists count as a bill (IsListedBill: under 第100章至700章清单合计 or
    // 计日工合计), never one under the template's other items (7-2, a
    // claim, a reward, the employer's claims). templateItem is the leaf's
    // (LedgerTemplateItemOf).
    bool isCertified(const TndIDTreeNode* node, int templateItem) const;
    // Whether the node, or a leaf below it, is certified; templateItem is
    // the node's, which every node below it shares.
    bool hasCertifiedBills(const TndIDTreeNode* node, int templateItem) const;
    bool isBillLine(const TndIDTreeNode* node) const;
    bool isXmjCertificateNode(const TndIDTreeNode* node) const;
    QString certificateBillsCode(const TndIDTreeNode* node, Type type) const;
    Description describe(TndIDTreeNode* node, Type type);
    void upgradeOldCertificates();

    // The history.
    HistoryKey historyKeyOf(const TndDataRecord& certificate) const;
    TndDataRecord* findHistory(const HistoryKey& key, const QString& fieldName) const;
    void writeHistory(const TndDataRecord& certificate, const QString& fieldName, const QString& text);
    void viewBeforeValueChange(TndValue* value, const QVariant& newValue, bool& allow);
    void viewAfterDeleteRecord(TndDataRecord* certificate);

    IZJJLOwner& m_owner;
    std::unique_ptr<TndADOProvider> m_zjjlProvider;
    std::unique_ptr<TndADOProvider> m_historyProvider;
    std::unique_ptr<TndADOProvider> m_detailProvider;
    std::unique_ptr<TndDataSet> m_zjjl;
    std::unique_ptr<TndDataSet> m_history;
    std::unique_ptr<TndDataSet> m_detail;
    std::unique_ptr<TndDataView> m_view;
    TPegStrFilter m_pegFilter;
};
