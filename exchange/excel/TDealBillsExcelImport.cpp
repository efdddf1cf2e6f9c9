/*
 * Replaces the signed-contract bills with those of a workbook. ReadData locates six columns by
 * their headers, passes each valid row to TDealBillList, which drops bills that a more detailed
 * one replaces, and calls write once the numbers have been checked. write clears the contract data
 * and adds the kept bills in sheet order, with automatic IDs switched off meanwhile.
 */
#include "exchange/excel/TDealBillsExcelImport.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "exchange/excel/ExcelLedgerWriter.h"
#include "measure/contract/TContractModules.h"
#include "measure/contract/TDealBillsData.h"
#include "platform/UserInteraction.h"

#include <QVariant>
#include <algorithm>

namespace
{

// The values are the results of HeaderRole and the indexes into m_cols, so the three must change
// together.
enum Role { kCode, kName, kUnit, kPrice, kQuantity, kTotal };

TDealBillsData& dealBillsOf(const TProjectData& tender)
{
    TDealBillsModule* module = TDealBillsModule::Of(tender);
    if (!module || !module->Data().IsOpen())
        throw EQmError(QStringLiteral("当前标段没有打开签约合同清单，无法导入。"), QStringLiteral("deal bills closed"));
    return module->Data();
}

// A field the record does not have is skipped silently.
void setField(TndDataRecord* record, const char* field, const QVariant& value)
{
    if (TndValue* v = record->ValueByName(QString::fromLatin1(field)))
        v->SetAsVariant(value);
}

} // namespace

void TDealBillList::Add(std::unique_ptr<TDealBill> bill)
{
    // The codes this one continues are its parts before each "-".
    const QString& code = bill->B_Code;
    QList<qsizetype>* replaced = nullptr;
    // For 101-1-a this looks up "101" and then "101-1". Each list holds its places in ascending
    // order, so comparing the fronts finds the bill read first among all the candidates.
    for (qsizetype dash = code.indexOf(u'-'); dash >= 0; dash = code.indexOf(u'-', dash + 1)) {
        const auto it = m_keptByCode.find(code.left(dash));
        if (it != m_keptByCode.end() && !it->isEmpty() && (!replaced || it->front() < replaced->front()))
            replaced = &*it;
    }
    if (replaced) {
        // The slot is emptied, not erased, so that the places stored in m_keptByCode stay right.
        // This also has to come before the insertion below, which may rehash the map and leave
        // replaced dangling.
        m_added[size_t(replaced->front())].reset();
        replaced->removeFirst();
    }
    // The bill's own code is not among the parts searched above, so a repeated code just adds
    // another place to its list.
    m_keptByCode[code].append(qsizetype(m_added.size()));
    m_added.push_back(std::move(bill));
    m_keptValid = false;
}

const std::vector<const TDealBill*>& TDealBillList::kept() const
{
    // Count and Items both come through here on each turn of a loop, so the list is rebuilt only
    // after an Add and not on every call.
    if (!m_keptValid) {
        m_kept.clear();
        for (const std::unique_ptr<TDealBill>& bill : m_added) {
            if (bill)
                m_kept.push_back(bill.get());
        }
        m_keptValid = true;
    }
    return m_kept;
}

TDealBillsExcelImport::TDealBillsExcelImport(TProjectData& tender)
    : TDetailExcelImport(tender)
{
}

TDealBillsExcelImport::~TDealBillsExcelImport() = default;

int TDealBillsExcelImport::HeaderRole(const QString& cellText)
{
    // Blanks inside the header are ignored, so "单 价" is read as a price column. The tests run in
    // order and the first that fits decides: "单价金额" is a price, not a total.
    QString t = cellText.trimmed();
    t.remove(u' ');
    t.remove(u'\t');
    if (t.compare(QStringLiteral("清单编号"), Qt::CaseInsensitive) == 0 || t.contains(u"子目号"))
        return kCode;
    if (t.contains(u"名称"))
        return kName;
    if (t.compare(QStringLiteral("单位"), Qt::CaseInsensitive) == 0)
        return kUnit;
    if (t.startsWith(u"单价"))
        return kPrice;
    if (t.contains(u"数量"))
        return kQuantity;
    if (t.contains(u"金额") || t.contains(u"合价"))
        return kTotal;
    return -1;
}

void TDealBillsExcelImport::BeginImport()
{
    m_row = 0;
}

void TDealBillsExcelImport::EndImport()
{
}

bool TDealBillsExcelImport::findHeader()
{
    const auto complete
        = [&] { return std::all_of(std::begin(m_cols), std::end(m_cols), [](int c) { return c >= 0; }); };
    // Roles add up over several rows, and a later cell with the same role takes the place of the
    // earlier one. m_row is left on the row after the one that completes the six.
    while (m_row < Sheet().RowCount()) {
        const ExcelRow& row = Sheet().Row(m_row++);
        for (int c = 0; c < row.CellCount(); ++c) {
            if (const int role = HeaderRole(GetCellRawText(row, c)); role >= 0)
                m_cols[role] = c;
        }
        if (complete())
            return true;
    }
    return false;
}

void TDealBillsExcelImport::ReadData()
{
    if (!findHeader()) {
        ShowError(QStringLiteral("导入的Excel格式有误！"));
        // Leaving here skips write, the only place where the contract bills are cleared.
        return;
    }
    for (; m_row < Sheet().RowCount(); ++m_row) {
        NoteRowRead(m_row);
        const ExcelRow& row = Sheet().Row(m_row);
        const QString code = GetCellText(row, m_cols[kCode]);
        // The bare form serves the test alone; the bill keeps the code as typed. "补 101-1" passes
        // as "101-1" but is stored with its prefix and blank.
        QString bare = code;
        bare.remove(u' ');
        bare.remove(u'　');
        bare.remove(u'补');
        if (!IsValidBillItemCode(bare))
            continue;
        auto bill = std::make_unique<TDealBill>();
        bill->B_Code = code;
        bill->Name = GetCellText(row, m_cols[kName]);
        bill->Units = GetCellText(row, m_cols[kUnit]);
        bill->Price = ReadFloat(m_row, m_cols[kPrice]);
        bill->Quantity = ReadFloat(m_row, m_cols[kQuantity]);
        bill->TotalPrice = ReadFloat(m_row, m_cols[kTotal]);
        // The total is stored as the sheet gives it, while price times quantity may differ from
        // it, so both amounts must fit.
        CheckFigures(m_row,
            { { TenderFigure::Price, bill->Price }, { TenderFigure::Quantity, bill->Quantity },
                { TenderFigure::Amount, bill->TotalPrice }, { TenderFigure::Amount, bill->Price * bill->Quantity } });
        m_bills.Add(std::move(bill));
    }
    CheckNumbers();
    NoteWriting();
    write();
}

void TDealBillsExcelImport::write()
{
    // Throws when the contract data is not open, before anything is switched off or cleared.
    TDealBillsData& data = dealBillsOf(Tender());
    const RoundingDigits digits = LedgerDigits(Tender());
    TndDataSet& set = data.nddDealBills();
    data.DisableAutoID();
    try {
        const TndDataSet::UpdateGuard update(set);
        data.ClearAll();
        for (int i = 0; i < m_bills.Count(); ++i) {
            const TDealBill& bill = m_bills.Items(i);
            TndDataRecord* record = set.AddRecord(true);
            if (!record)
                throw EQmError(QStringLiteral("无法添加签约清单[%1]。").arg(bill.B_Code));
            // IDs are given here, counting from 0 in sheet order, which is why automatic numbering
            // is off.
            setField(record, "ID", i);
            setField(record, "B_Code", bill.B_Code);
            setField(record, "IndexCode", MakeCodeSortKey(bill.B_Code));
            setField(record, "Name", bill.Name);
            setField(record, "Units", bill.Units);
            setField(record, "Price", RoundPrice(digits, bill.Price));
            setField(record, "Quantity", RoundQuantity(digits, bill.Quantity));
            setField(record, "TotalPrice", RoundTotalPrice(digits, bill.TotalPrice));
            record->EndUpdate();
            NoteWritten(size_t(i), size_t(m_bills.Count()));
        }
    } catch (...) {
        // Automatic IDs must come back on after a failure as well, or the data would stay without
        // them once the error has travelled on.
        data.EnableAutoID();
        throw;
    }
    data.EnableAutoID();
}
