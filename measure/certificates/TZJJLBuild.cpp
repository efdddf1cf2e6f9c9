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
#include "measure/measurement/MeasureKind.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "project/properties/TPhaseProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"

#include <bit>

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

// A new record's value: null stays null for an empty text.
void putText(TndValue* value, const QString& text)
{
    if (!text.isEmpty())
        value->SetAsString(text);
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

bool TZJJLData::hasMeasuredData(const TndIDTreeNode* node) const
{
    if (!node->GetHasChildren())
        return isMeasured(node);
    for (const TndIDTreeNode* child : node->Children())
        if (hasMeasuredData(child))
            return true;
    return false;
}

bool TZJJLData::isXmjCertificateNode(const TndIDTreeNode* node)
{
    if (fieldOf(node, &TBillsRecord::Code).isEmpty())
        return false;
    const TndIDTreeNode* first = node->GetFirstChild();
    return !first || !fieldOf(first, &TBillsRecord::B_Code).isEmpty();
}

// ---- the rebuilds ----------------------------------------------------------------

void TZJJLData::beginRebuild()
{
    m_zjjl->DeleteAll();
    m_detail->DeleteAll();
}

void TZJJLData::endRebuild(int version)
{
    m_owner.PhaseProperties().SetZjjlVersion(version);
}

TZJJLData::HistoryTexts TZJJLData::readHistory(int type) const
{
    // In index order, so that of equal keys the one FindKey finds counts.
    const TndIndex* index = m_history->FindIndex(type == kGathered ? kIdxGatherHistory : kIdxHistory);
    HistoryTexts texts;
    for (int p = 0; index && p < index->RecordCount(); ++p) {
        const auto& row = *static_cast<const TZJJLHistoryRecord*>(index->Records(p));
        if (integerOf(row.Type()) != type)
            continue;
        HistoryKey key;
        key.billsID = integerOf(row.BillsID());
        key.type = type;
        if (type == kGathered) {
            key.bCode = textOf(row.B_Code());
            key.name = textOf(row.Name());
            key.units = textOf(row.Units());
            const double price = floatOf(row.Price());
            key.priceBits = std::bit_cast<quint64>(price == 0 ? 0.0 : price);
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
    const HistoryTexts history = readHistory(kXmj);
    {
        TndDataSet::UpdateGuard certificates(*m_zjjl);
        TndDataSet::UpdateGuard details(*m_detail);
        beginRebuild();
        int number = 1;
        walkXmj(measure->Tree().Root(), number, history);
    }
    endRebuild(kVersionByNode);
}

void TZJJLData::walkXmj(TndIDTreeNode* parent, int& number, const HistoryTexts& history)
{
    for (TndIDTreeNode* node : parent->Children()) {
        if (!isXmjCertificateNode(node))
            walkXmj(node, number, history);
        else if (hasMeasuredData(node))
            addCertificate(node, kXmj, number++, history);
    }
}

void TZJJLData::BuildByGcl()
{
    TBillsMeasureData* measure = m_owner.MeasureData();
    if (!measure || !m_zjjl->Active())
        return;
    const HistoryTexts history = readHistory(kGcl);
    {
        TndDataSet::UpdateGuard certificates(*m_zjjl);
        TndDataSet::UpdateGuard details(*m_detail);
        beginRebuild();
        int number = 1;
        walkGcl(measure->Tree().Root(), number, history);
    }
    endRebuild(kVersionByNode);
}

void TZJJLData::walkGcl(TndIDTreeNode* parent, int& number, const HistoryTexts& history)
{
    for (TndIDTreeNode* node : parent->Children()) {
        if (node->GetHasChildren())
            walkGcl(node, number, history);
        else if (!fieldOf(node, &TBillsRecord::B_Code).isEmpty() && isMeasured(node))
            addCertificate(node, kGcl, number++, history);
    }
}

void TZJJLData::BuildGathered()
{
    TBillsMeasureData* measure = m_owner.MeasureData();
    if (!measure || !m_zjjl->Active())
        return;
    const HistoryTexts history = readHistory(kGathered);
    TmgZJJLManager groups;
    walkGathered(measure->Tree().Root(), groups);
    {
        TndDataSet::UpdateGuard certificates(*m_zjjl);
        TndDataSet::UpdateGuard details(*m_detail);
        beginRebuild();
        for (int i = 0; i < groups.GetCount(); ++i)
            addGatheredCertificate(*groups.GetItem(i), i + 1, history);
    }
    endRebuild(kVersionGathered);
}

void TZJJLData::walkGathered(TndIDTreeNode* parent, TmgZJJLManager& groups)
{
    for (TndIDTreeNode* node : parent->Children()) {
        if (!node->GetHasChildren()) {
            if (isMeasured(node))
                groups.AddBillsNode(static_cast<TMeasureBillsIDTreeNode*>(node), node);
            continue;
        }
        const TBillsRecord* record = billsOf(node);
        if (!record || !booleanOf(record->IsGatherZJJL())) {
            walkGathered(node, groups);
            continue;
        }
        // A ticked node gathers every measured bill below it.
        const TndIDTree* tree = node->Tree();
        const int end = node->FlatIndex() + 1 + node->GetDescendantCount();
        for (int i = node->FlatIndex() + 1; i < end; ++i) {
            TndIDTreeNode* below = tree->GetItem(i);
            if (!below->GetHasChildren() && isMeasured(below))
                groups.AddBillsNode(static_cast<TMeasureBillsIDTreeNode*>(below), node);
        }
    }
}

void TZJJLData::addCertificate(TndIDTreeNode* node, Type type, int number, const HistoryTexts& history)
{
    auto* row = static_cast<TZJJLRecord*>(m_zjjl->AddRecord(true));
    if (!row)
        return;
    row->ID()->SetAsInteger(number);
    row->BillsID()->SetAsInteger(node->ID());
    row->Type()->SetAsInteger(type);
    putText(row->BillsCode(), fieldOf(node, type == kXmj ? &TBillsRecord::Code : &TBillsRecord::B_Code));

    HistoryKey key;
    key.billsID = node->ID();
    key.type = type;
    const auto found = history.find(key);
    const QHash<QString, QString>& typed = found == history.end() ? kNoHistory : found->second;
    const auto text = [&typed](const char* field, const QString& fallback) {
        const auto it = typed.constFind(QLatin1String(field));
        return it == typed.cend() ? fallback : *it;
    };
    const Description d = describe(node, type);
    putText(row->Code(), text("Code", DefaultCode(number)));
    putText(row->CertificateCode(), text("CertificateCode", {}));
    putText(row->FormulaMemo(), text("FormulaMemo", {}));
    putText(row->RelaFile(), text("RelaFile", {}));
    putText(row->BGLCode(), text("BGLCode", d.bglCode));
    putText(row->PegName(), text("PegName", d.pegName));
    putText(row->BeginPeg(), text("BeginPeg", d.beginPeg));
    putText(row->EndPeg(), text("EndPeg", d.endPeg));
    putText(row->FBFXName(), text("FBFXName", d.fbfxName));
    putText(row->UnitName(), text("UnitName", d.unitName));
    putText(row->DrawingCode(), text("DrawingCode", d.drawingCode));
    row->EndUpdate();
    addDetail(number, node->ID());
}

void TZJJLData::addGatheredCertificate(const TmgZJJL& group, int number, const HistoryTexts& history)
{
    auto* row = static_cast<TZJJLRecord*>(m_zjjl->AddRecord(true));
    if (!row)
        return;
    const int gatherID = group.XmjNode()->ID();
    row->ID()->SetAsInteger(number);
    row->BillsID()->SetAsInteger(group.GetDetail(0)->BillsNode()->ID());
    row->Type()->SetAsInteger(kGathered);
    row->GatherBillsID()->SetAsInteger(gatherID);
    putText(row->BillsCode(), group.B_Code());
    putText(row->B_Code(), group.B_Code());
    putText(row->Name(), group.Name());
    putText(row->Units(), group.Units());
    row->Price()->SetAsFloat(group.Price());

    HistoryKey key;
    key.billsID = gatherID;
    key.type = kGathered;
    key.bCode = group.B_Code();
    key.name = group.Name();
    key.units = group.Units();
    key.priceBits = std::bit_cast<quint64>(group.Price() == 0 ? 0.0 : group.Price());
    const auto found = history.find(key);
    const QHash<QString, QString>& typed = found == history.end() ? kNoHistory : found->second;
    const auto text = [&typed](const char* field, const QString& fallback) {
        const auto it = typed.constFind(QLatin1String(field));
        return it == typed.cend() ? fallback : *it;
    };
    putText(row->Code(), text("Code", DefaultCode(number)));
    putText(row->CertificateCode(), text("CertificateCode", {}));
    putText(row->FormulaMemo(), text("FormulaMemo", {}));
    putText(row->RelaFile(), text("RelaFile", {}));
    putText(row->PegName(), text("PegName", {}));
    putText(row->UnitName(), text("UnitName", {}));
    putText(row->BGLCode(), text("BGLCode", group.BGLCodes()));
    putText(row->BeginPeg(), text("BeginPeg", group.BeginPegs()));
    putText(row->EndPeg(), text("EndPeg", group.EndPegs()));
    putText(row->FBFXName(), text("FBFXName", nameOf(group.XmjNode())));
    putText(row->DrawingCode(), text("DrawingCode", group.DrawingCode()));
    row->EndUpdate();
    for (int d = 0; d < group.GetDetailCount(); ++d)
        addDetail(number, group.GetDetail(d)->BillsNode()->ID());
}

void TZJJLData::addDetail(int id, int billsID)
{
    auto* row = static_cast<TZJJLDetailRecord*>(m_detail->AddRecord(true));
    if (!row)
        return;
    row->ID()->SetAsInteger(id);
    row->BillsID()->SetAsInteger(billsID);
    row->EndUpdate();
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
