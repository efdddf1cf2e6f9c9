// The rebuilds of the certificates from the measured bills of the viewed
// stage, the default texts of a certificate, and the one-time upgrade of the
// certificates of a period made before versions were kept.

#include "measure/certificates/TZJJLData.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndIndex.h"
#include "measure/certificates/IZJJLOwner.h"
#include "measure/certificates/TmgZJJLManager.h"
#include "measure/certificates/ZJJLRecords.h"
#include "measure/ledger/TBillsData.h"
#include "measure/measurement/MeasureKind.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "project/properties/TPhaseProperties.h"
#include "project/records/LedgerTemplateItems.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace
{

// The versions the period's ZjjlVersion records.
constexpr int kVersionByNode = 1;
constexpr int kVersionGathered = 2;

const QString kIdxHistory = QStringLiteral("idxHistory");
const QString kIdxGatherHistory = QStringLiteral("idxGatherHistory");

const TBillsRecord* billsOf(const TndIDTreeNode* node)
{
    return static_cast<const TBillsIDTreeNode*>(node)->GetBillsRecord();
}

QString fieldOf(const TndIDTreeNode* node, TndValue* (TBillsRecord::*column)() const)
{
    const TBillsRecord* record = billsOf(node);
    return record ? textOf((record->*column)()) : QString();
}

QString nameOf(const TndIDTreeNode* node)
{
    return fieldOf(node, &TBillsRecord::Name);
}

TZJJLRecord* certificateOf(TndDataRecord* record)
{
    return static_cast<TZJJLRecord*>(record);
}

// Prices compare exactly; 0 and -0 are one price.
quint64 priceBitsOf(double price)
{
    return std::bit_cast<quint64>(price == 0 ? 0.0 : price);
}

// The writes of a rebuild: only a value that differs is written, so that a
// row taken over unchanged stays unchanged; an empty text is null.
void setText(TndValue* value, const QString& text)
{
    if (text.isEmpty()) {
        if (!value->IsNull())
            value->Clear();
    } else if (value->IsNull() || !ndIsTextType(value->DataType()) || value->RawText() != text) {
        value->SetAsString(text);
    }
}

void setInteger(TndValue* value, int n)
{
    if (value->IsNull() || value->AsInteger() != n)
        value->SetAsInteger(n);
}

void setFloat(TndValue* value, double x)
{
    if (value->IsNull() || value->AsFloat() != x)
        value->SetAsFloat(x);
}

void setNull(TndValue* value)
{
    if (!value->IsNull())
        value->Clear();
}

// The ancestor-or-self of node at the level (top level 0); nullptr when the
// node lies above it.
const TndIDTreeNode* ancestorAtLevel(const TndIDTreeNode* node, int level)
{
    int steps = node->GetLevel() - level;
    if (steps < 0)
        return nullptr;
    for (; steps > 0; --steps)
        node = node->Parent();
    return node;
}

// The history texts of one certificate, or nothing.
const QHash<QString, QString> kNoHistory;

} // namespace

// ---- measured bills --------------------------------------------------------------

bool TZJJLData::isMeasured(const TndIDTreeNode* node) const
{
    const TStageRecord* record = static_cast<const TMeasureBillsIDTreeNode*>(node)->StageRecord();
    return record && (floatOf(record->GatherQuantity()) != 0 || floatOf(record->GatherTotalPrice()) != 0);
}

bool TZJJLData::isCertified(const TndIDTreeNode* node, int templateItem) const
{
    return isMeasured(node) && IsListedBill(*node, templateItem, true);
}

bool TZJJLData::hasCertifiedBills(const TndIDTreeNode* node, int templateItem) const
{
    if (!node->GetHasChildren())
        return isCertified(node, templateItem);
    // The branch follows the node in the flat list: no recursion, however
    // deep a tender from outside goes.
    const TndIDTree* tree = node->Tree();
    const int end = node->FlatIndex() + 1 + node->GetDescendantCount();
    for (int i = node->FlatIndex() + 1; i < end; ++i) {
        const TndIDTreeNode* below = tree->GetItem(i);
        if (!below->GetHasChildren() && isCertified(below, templateItem))
            return true;
    }
    return false;
}

// A line of the bills level: a bill with its code, or a leaf without a code
// of either kind that carries an amount (a lump sum typed straight under its
// work item), which no lower work item can stand for.
bool TZJJLData::isBillLine(const TndIDTreeNode* node) const
{
    if (!fieldOf(node, &TBillsRecord::B_Code).isEmpty())
        return true;
    if (node->GetHasChildren() || !fieldOf(node, &TBillsRecord::Code).isEmpty())
        return false;
    const TBillsRecord* record = billsOf(node);
    return isMeasured(node) || (record && (floatOf(record->Price()) != 0 || floatOf(record->TotalPrice()) != 0));
}

// A work item of the lowest level: one with a code whose first child is a
// line of the bills level or that has no children, or a section without a
// code (a stretch named by its chainage) whose first child is such a line.
bool TZJJLData::isXmjCertificateNode(const TndIDTreeNode* node) const
{
    const TndIDTreeNode* first = node->GetFirstChild();
    if (fieldOf(node, &TBillsRecord::Code).isEmpty())
        return first && fieldOf(node, &TBillsRecord::B_Code).isEmpty() && isBillLine(first);
    return !first || isBillLine(first);
}

// The code a certificate is known by: its item's code (a section without
// one by its name), or its bill's code; a work item certified as a line of
// its own is known by its item code.
QString TZJJLData::certificateBillsCode(const TndIDTreeNode* node, Type type) const
{
    const QString code = fieldOf(node, &TBillsRecord::Code);
    if (type == kXmj)
        return code.isEmpty() ? nameOf(node) : code;
    const QString bCode = fieldOf(node, &TBillsRecord::B_Code);
    return bCode.isEmpty() ? code : bCode;
}

// ---- the rebuilds ----------------------------------------------------------------

// One rebuild: both tables in one bulk bracket, the rows already there taken
// over where a new row has the same key (so that an unchanged rebuild writes
// nothing and no rows pile up), the others deleted at the end.
class TZJJLData::Rebuild
{
public:
    Rebuild(TZJJLData& data, Type type)
        : m_data(data)
        , m_certificates(*data.m_zjjl)
        , m_details(*data.m_detail)
        , m_history(data.readHistory(type == kGathered))
        , m_codePrefix(data.defaultCodePrefix())
    {
        for (TndDataRecord* record : data.m_zjjl->GetRecordList())
            m_oldCertificates.insert(integerOf(certificateOf(record)->ID()), record);
        for (TndDataRecord* record : data.m_detail->GetRecordList()) {
            const auto* detail = static_cast<const TZJJLDetailRecord*>(record);
            m_oldDetails.insert({ integerOf(detail->ID()), integerOf(detail->BillsID()) }, record);
        }
    }
    Rebuild(const Rebuild&) = delete;
    Rebuild& operator=(const Rebuild&) = delete;

    // The row of the next certificate and its number.
    TZJJLRecord* nextCertificate(int& number)
    {
        number = ++m_number;
        if (TndDataRecord* old = m_oldCertificates.take(number))
            return certificateOf(old);
        auto* row = certificateOf(m_data.m_zjjl->AddRecord());
        if (!row)
            throw EndDataSet(QStringLiteral("Can not add certificate %1").arg(number));
        return row;
    }
    void addDetail(int id, int billsID)
    {
        if (m_oldDetails.remove({ id, billsID }))
            return;
        auto* row = static_cast<TZJJLDetailRecord*>(m_data.m_detail->AddRecord(true));
        if (!row)
            throw EndDataSet(QStringLiteral("Can not add a bill to certificate %1").arg(id));
        row->ID()->SetAsInteger(id);
        row->BillsID()->SetAsInteger(billsID);
        row->EndUpdate();
    }
    // DefaultCode(number), with the prefix made once.
    QString defaultCode(int number) const { return m_codePrefix + QString::number(number); }
    // The history texts of a certificate.
    const QHash<QString, QString>& typed(const HistoryKey& key) const
    {
        const auto found = m_history.find(key);
        return found == m_history.end() ? kNoHistory : found->second;
    }
    // The rows no new one took over go, then the version is set.
    void finish(int version)
    {
        deleteLeftovers(*m_data.m_zjjl, m_oldCertificates);
        deleteLeftovers(*m_data.m_detail, m_oldDetails);
        // Each property write is a transaction of its own.
        TPhaseProperties& properties = m_data.m_owner.PhaseProperties();
        if (properties.GetZjjlVersion() != version)
            properties.SetZjjlVersion(version);
    }

private:
    template <class Key> static void deleteLeftovers(TndDataSet& dataSet, const QHash<Key, TndDataRecord*>& rows)
    {
        std::vector<TndDataRecord*> doomed(rows.begin(), rows.end());
        // From the end of the list, where removing moves least.
        std::sort(doomed.begin(), doomed.end(),
            [](const TndDataRecord* a, const TndDataRecord* b) { return a->RecordNo() > b->RecordNo(); });
        for (TndDataRecord* record : doomed)
            dataSet.DeleteRecord(record);
    }

    TZJJLData& m_data;
    TndDataSet::UpdateGuard m_certificates;
    TndDataSet::UpdateGuard m_details;
    HistoryTexts m_history;
    QString m_codePrefix;
    QHash<int, TndDataRecord*> m_oldCertificates;
    QHash<std::pair<int, int>, TndDataRecord*> m_oldDetails;
    int m_number = 0;
};

TZJJLData::HistoryTexts TZJJLData::readHistory(bool gathered) const
{
    // In index order, so that of equal keys the one FindKey finds counts.
    const TndIndex* index = m_history->FindIndex(gathered ? kIdxGatherHistory : kIdxHistory);
    HistoryTexts texts;
    for (int p = 0; index && p < index->RecordCount(); ++p) {
        const auto& row = *static_cast<const TZJJLHistoryRecord*>(index->Records(p));
        const int type = integerOf(row.Type());
        if ((type == kGathered) != gathered)
            continue;
        HistoryKey key;
        key.billsID = integerOf(row.BillsID());
        key.type = type;
        if (gathered) {
            key.bCode = textOf(row.B_Code());
            key.name = textOf(row.Name());
            key.units = textOf(row.Units());
            key.priceBits = priceBitsOf(floatOf(row.Price()));
        }
        QHash<QString, QString>& fields = texts[key];
        const QString field = textOf(row.FieldName());
        if (!fields.contains(field))
            fields.insert(field, textOf(row.FieldValue()));
    }
    return texts;
}

void TZJJLData::BuildByXmj()
{
    TBillsMeasureData* measure = m_owner.MeasureData();
    if (!measure || !m_zjjl->Active())
        return;
    Rebuild rebuild(*this, kXmj);
    walkXmj(measure->Tree(), rebuild);
    rebuild.finish(kVersionByNode);
}

void TZJJLData::walkXmj(const TndIDTree& tree, Rebuild& rebuild)
{
    // In tree order; a certificate node's branch is not walked into. A bill
    // that no lowest work item holds (one standing beside a sub-item of its
    // work item) is certified by itself, as by bill, so that every measured
    // bill is on a certificate.
    TLedgerTemplateItemWalk templateItems;
    for (int i = 0; i < tree.GetCount();) {
        TndIDTreeNode* node = tree.GetItem(i);
        const int templateItem = templateItems.Of(*node);
        if (!isXmjCertificateNode(node)) {
            if (!node->GetHasChildren() && isCertified(node, templateItem))
                addCertificate(node, kGcl, rebuild);
            ++i;
            continue;
        }
        if (hasCertifiedBills(node, templateItem))
            addCertificate(node, kXmj, rebuild);
        i += node->GetDescendantCount() + 1;
    }
}

void TZJJLData::BuildByGcl()
{
    TBillsMeasureData* measure = m_owner.MeasureData();
    if (!measure || !m_zjjl->Active())
        return;
    Rebuild rebuild(*this, kGcl);
    walkGcl(measure->Tree(), rebuild);
    rebuild.finish(kVersionByNode);
}

void TZJJLData::walkGcl(const TndIDTree& tree, Rebuild& rebuild)
{
    // Every measured leaf the lists count, in tree order: the bills, and a
    // work item priced as a lump sum without bills of its own, so that the
    // certificates add up to the period's measured bills.
    TLedgerTemplateItemWalk templateItems;
    for (int i = 0; i < tree.GetCount(); ++i) {
        TndIDTreeNode* node = tree.GetItem(i);
        if (!node->GetHasChildren() && isCertified(node, templateItems.Of(*node)))
            addCertificate(node, kGcl, rebuild);
    }
}

void TZJJLData::BuildGathered()
{
    TBillsMeasureData* measure = m_owner.MeasureData();
    if (!measure || !m_zjjl->Active())
        return;
    TmgZJJLManager groups;
    walkGathered(measure->Tree(), groups);
    Rebuild rebuild(*this, kGathered);
    for (int i = 0; i < groups.GetCount(); ++i)
        addGatheredCertificate(*groups.GetItem(i), rebuild);
    rebuild.finish(kVersionGathered);
}

void TZJJLData::walkGathered(const TndIDTree& tree, TmgZJJLManager& groups)
{
    // In tree order; a ticked node's branch is gathered whole and not walked
    // into.
    TLedgerTemplateItemWalk templateItems;
    for (int i = 0; i < tree.GetCount();) {
        TndIDTreeNode* node = tree.GetItem(i);
        const int templateItem = templateItems.Of(*node);
        if (!node->GetHasChildren()) {
            if (isCertified(node, templateItem))
                groups.AddBillsNode(static_cast<TMeasureBillsIDTreeNode*>(node), node);
            ++i;
            continue;
        }
        const TBillsRecord* record = billsOf(node);
        if (!record || !booleanOf(record->IsGatherZJJL())) {
            ++i;
            continue;
        }
        // A ticked node gathers every measured bill below it.
        const int end = node->FlatIndex() + 1 + node->GetDescendantCount();
        for (int k = node->FlatIndex() + 1; k < end; ++k) {
            TndIDTreeNode* below = tree.GetItem(k);
            if (!below->GetHasChildren() && isCertified(below, templateItem))
                groups.AddBillsNode(static_cast<TMeasureBillsIDTreeNode*>(below), node);
        }
        i = end;
    }
}

void TZJJLData::addCertificate(TndIDTreeNode* node, Type type, Rebuild& rebuild)
{
    int number = 0;
    TZJJLRecord& row = *rebuild.nextCertificate(number);
    setInteger(row.ID(), number);
    setInteger(row.BillsID(), node->ID());
    setInteger(row.Type(), type);
    setText(row.BillsCode(), certificateBillsCode(node, type));
    for (TndValue* groupKey : { row.GatherBillsID(), row.B_Code(), row.Name(), row.Units(), row.Price() })
        setNull(groupKey);

    HistoryKey key;
    key.billsID = node->ID();
    key.type = type;
    const QHash<QString, QString>& typed = rebuild.typed(key);
    const auto text = [&typed](const char* field, const QString& fallback) {
        if (typed.isEmpty())
            return fallback;
        const auto it = typed.constFind(QLatin1String(field));
        return it == typed.cend() ? fallback : *it;
    };
    const Description d = describe(node, type);
    setText(row.Code(), text("Code", rebuild.defaultCode(number)));
    setText(row.CertificateCode(), text("CertificateCode", {}));
    setText(row.FormulaMemo(), text("FormulaMemo", {}));
    setText(row.RelaFile(), text("RelaFile", {}));
    setText(row.BGLCode(), text("BGLCode", d.bglCode));
    setText(row.PegName(), text("PegName", d.pegName));
    setText(row.BeginPeg(), text("BeginPeg", d.beginPeg));
    setText(row.EndPeg(), text("EndPeg", d.endPeg));
    setText(row.FBFXName(), text("FBFXName", d.fbfxName));
    setText(row.UnitName(), text("UnitName", d.unitName));
    setText(row.DrawingCode(), text("DrawingCode", d.drawingCode));
    rebuild.addDetail(number, node->ID());
}

void TZJJLData::addGatheredCertificate(const TmgZJJL& group, Rebuild& rebuild)
{
    int number = 0;
    TZJJLRecord& row = *rebuild.nextCertificate(number);
    const int gatherID = group.XmjNode()->ID();
    setInteger(row.ID(), number);
    setInteger(row.BillsID(), group.GetDetail(0)->BillsNode()->ID());
    setInteger(row.Type(), kGathered);
    setInteger(row.GatherBillsID(), gatherID);
    setText(row.BillsCode(), group.B_Code());
    setText(row.B_Code(), group.B_Code());
    setText(row.Name(), group.Name());
    setText(row.Units(), group.Units());
    setFloat(row.Price(), group.Price());

    HistoryKey key;
    key.billsID = gatherID;
    key.type = kGathered;
    key.bCode = group.B_Code();
    key.name = group.Name();
    key.units = group.Units();
    key.priceBits = priceBitsOf(group.Price());
    const QHash<QString, QString>& typed = rebuild.typed(key);
    const auto text = [&typed](const char* field, const QString& fallback) {
        if (typed.isEmpty())
            return fallback;
        const auto it = typed.constFind(QLatin1String(field));
        return it == typed.cend() ? fallback : *it;
    };
    setText(row.Code(), text("Code", rebuild.defaultCode(number)));
    setText(row.CertificateCode(), text("CertificateCode", {}));
    setText(row.FormulaMemo(), text("FormulaMemo", {}));
    setText(row.RelaFile(), text("RelaFile", {}));
    setText(row.PegName(), text("PegName", {}));
    setText(row.UnitName(), text("UnitName", {}));
    setText(row.BGLCode(), text("BGLCode", group.BGLCodes()));
    setText(row.BeginPeg(), text("BeginPeg", group.BeginPegs()));
    setText(row.EndPeg(), text("EndPeg", group.EndPegs()));
    setText(row.FBFXName(), text("FBFXName", nameOf(group.XmjNode())));
    setText(row.DrawingCode(), text("DrawingCode", group.DrawingCode()));
    for (int d = 0; d < group.GetDetailCount(); ++d)
        rebuild.addDetail(number, group.GetDetail(d)->BillsNode()->ID());
}

// ---- default texts ---------------------------------------------------------------

TZJJLData::Description TZJJLData::describe(TndIDTreeNode* node, Type type)
{
    Description d;
    if (const TBillsMeasureData* measure = m_owner.MeasureData())
        d.bglCode = measure->GetBGLCodes(node);
    d.drawingCode = TmgZJJL::FindDrawingCode(node);
    d.unitName = nameOf(node);

    const TndIDTreeNode* pegNode = nullptr;
    for (const TndIDTreeNode* p = node; p && !pegNode; p = p->Parent())
        if (IsPegText(nameOf(p)))
            pegNode = p;
    const QString pegText = pegNode ? nameOf(pegNode) : QString();
    if (!pegText.isEmpty()) {
        m_pegFilter.SetText(pegText);
        d.beginPeg = m_pegFilter.GetBeginPegs();
        d.endPeg = m_pegFilter.GetEndPegs();
    }

    if (type != kXmj) {
        d.pegName = node->Parent() ? nameOf(node->Parent()) : QString();
        return d;
    }
    d.pegName = pegText;
    if (pegNode && pegNode != node) {
        // The levels between the item and its chainage item, outermost first.
        QStringList between;
        for (const TndIDTreeNode* p = node->Parent(); p && p != pegNode; p = p->Parent())
            between.prepend(nameOf(p));
        for (const QString& name : between)
            d.fbfxName += name + QLatin1Char(',');
        return d;
    }
    const TndIDTreeNode* level2 = ancestorAtLevel(node, 2);
    const TndIDTreeNode* level3 = ancestorAtLevel(node, 3);
    d.fbfxName = level2 ? nameOf(level2) : QString();
    const QString name3 = level3 ? nameOf(level3) : QString();
    if (!d.fbfxName.isEmpty() && !name3.isEmpty())
        d.fbfxName += QLatin1Char(',') + name3;
    return d;
}

// ---- certificates made before versions were kept ---------------------------------

void TZJJLData::upgradeOldCertificates()
{
    TPhaseProperties& properties = m_owner.PhaseProperties();
    TBillsMeasureData* measure = m_owner.MeasureData();
    if (properties.GetZjjlVersion() != 0 || !measure)
        return;
    properties.SetZJJLPreText(m_owner.TenderZJJLPreText());
    if (m_zjjl->RecordCount() == 0)
        return;
    for (TndDataRecord* record : m_zjjl->GetRecordList()) {
        auto& certificate = *static_cast<TZJJLRecord*>(record);
        const int type = integerOf(certificate.Type());
        TndIDTreeNode* node = measure->Tree().FindNode(integerOf(certificate.BillsID()));
        if (!node || type == kGathered)
            continue;
        const Description d = describe(node, type == kGcl ? kGcl : kXmj);
        TMeasureBaseRecord::UpdateStringValue(certificate.BGLCode(), d.bglCode);
        TMeasureBaseRecord::UpdateStringValue(certificate.PegName(), d.pegName);
        TMeasureBaseRecord::UpdateStringValue(certificate.FBFXName(), d.fbfxName);
        TMeasureBaseRecord::UpdateStringValue(certificate.UnitName(), d.unitName);
        TMeasureBaseRecord::UpdateStringValue(certificate.DrawingCode(), d.drawingCode);
    }
    for (TndDataRecord* record : m_zjjl->GetRecordList()) {
        const auto& certificate = *static_cast<const TZJJLRecord*>(record);
        for (const auto& [field, value] : { std::pair { "CertificateCode", certificate.CertificateCode() },
                 std::pair { "FormulaMemo", certificate.FormulaMemo() },
                 std::pair { "RelaFile", certificate.RelaFile() } })
            if (!textOf(value).isEmpty())
                writeHistory(*record, QLatin1String(field), textOf(value));
    }
    // Once brought up to date the certificates count as made by node; doing
    // it again at the next open would overwrite what the user typed since.
    properties.SetZjjlVersion(kVersionByNode);
}
