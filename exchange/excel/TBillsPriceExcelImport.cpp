/*
 * Sets the unit price of ledger bills from a sheet that pairs item codes with prices. ReadData
 * finds the two columns, collects the pairs in m_prices and goes on to write only after
 * CheckNumbers has passed. write looks the codes up in the ledger regardless of letter case, has
 * checkAmounts test the resulting amounts before it touches a record, then stores the rounded
 * prices and has the ledger calculated. ResultText reads the counts write leaves in the members,
 * so it has a meaning only after the import.
 */
#include "exchange/excel/TBillsPriceExcelImport.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "exchange/excel/ExcelLedgerWriter.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "platform/UserInteraction.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/ITenderDataHooks.h"
#include "project/tender/TProjectData.h"

#include <QHash>
#include <QSet>

void TBillsPriceExcelImport::BeginImport()
{
    m_row = 0;
}

void TBillsPriceExcelImport::EndImport()
{
}

void TBillsPriceExcelImport::ReadData()
{
    const int rowCount = Sheet().RowCount();
    // Columns found are kept from row to row. The row that supplies the missing one is still
    // scanned to its end, and m_row then stands on the row after it, where the data begins: with
    // the headers in rows 0 and 2, reading starts at row 3.
    while ((m_codeCol < 0 || m_priceCol < 0) && m_row < rowCount) {
        const ExcelRow& row = Sheet().Row(m_row++);
        for (int c = 0; c < row.CellCount(); ++c) {
            const QString t = GetCellText(row, c);
            if (t.compare(QStringLiteral("清单编号"), Qt::CaseInsensitive) == 0
                || t.compare(QStringLiteral("子目号"), Qt::CaseInsensitive) == 0)
                m_codeCol = c;
            else if (t.compare(QStringLiteral("名称"), Qt::CaseInsensitive) == 0)
                m_nameCol = c;
            else if (t.startsWith(u"单价"))
                m_priceCol = c;
        }
    }
    // Without both columns the search has used up the sheet, m_prices stays empty and write sets
    // no price.
    if (m_codeCol >= 0 && m_priceCol >= 0) {
        for (; m_row < rowCount; ++m_row) {
            NoteRowRead(m_row);
            const ExcelRow& row = Sheet().Row(m_row);
            const QString code = GetCellText(row, m_codeCol);
            if (IsValidBillItemCode(code)) {
                m_prices.emplace_back(code, ReadFloat(m_row, m_priceCol));
                // Only the price itself can be tested here; the amounts depend on the ledger's
                // quantities and wait for checkAmounts.
                CheckFigures(m_row, { { TenderFigure::Price, m_prices.back().second } });
            }
        }
    }
    CheckNumbers();
    NoteWriting();
    write();
}

void TBillsPriceExcelImport::checkAmounts(
    const QHash<QString, std::vector<TBillsRecord*>>& byCode, const RoundingDigits& digits) const
{
    const auto number = [](const TndValue* value) { return value && !value->IsNull() ? value->AsFloat() : 0.0; };
    QStringList refused;
    for (const auto& [code, typed] : m_prices) {
        // Rounded just as write rounds it, so the amounts tested belong to the price that will be
        // stored.
        const double price = RoundPrice(digits, typed);
        // A code the ledger lacks gives an empty list, which is no error here; write counts it as
        // unmatched.
        for (const TBillsRecord* record : byCode.value(code.toLower())) {
            const QString error = FigureRangeError(digits,
                std::initializer_list<TenderFigureValue> {
                    { TenderFigure::Amount, price * number(record->OrgQuantity()) },
                    { TenderFigure::Amount, price * number(record->MisQuantity()) },
                    { TenderFigure::Amount, price * number(record->OthQuantity()) },
                    { TenderFigure::Amount, price * number(record->Quantity()) } });
            if (!error.isEmpty()) {
                refused << QStringLiteral("清单“%1”：%2").arg(record->B_Code()->AsString(), error);
                // One bill out of range is enough to refuse this sheet row; the outer loop goes on
                // so that the message names the other codes too.
                break;
            }
        }
    }
    if (!refused.isEmpty())
        throw EExcelFile(QStringLiteral("以下清单按导入的单价计算的金额超出允许范围，未能导入，原数据未作改变：\n%1")
                             .arg(refused.join(u'\n')),
            QStringLiteral("%1 prices make amounts out of range").arg(refused.size()));
}

void TBillsPriceExcelImport::write()
{
    TLedgerModules* ledger = TLedgerModules::Of(Tender());
    if (!ledger || !ledger->BillsData().IsOpen())
        throw EQmError(QStringLiteral("当前标段没有打开台账，无法导入。"), QStringLiteral("ledger closed"));
    TndDataSet& set = ledger->BillsData().nddBills();
    // A bill with rows below it is a parent, whose price and amount are its
    // rows' sums: it takes no price of its own.
    QSet<int> parents;
    // A record whose ID is in this set has at least one row below it. The pass must be complete
    // before the next loop sorts the bills, so that the result does not depend on the order of the
    // records.
    for (int i = 0; i < set.RecordCount(); ++i)
        parents.insert(static_cast<TBillsRecord*>(set.Records(i))->ParentID()->AsInteger());
    // Both maps are keyed by the lower-case code, so "101-1-A" in the sheet finds "101-1-a". The
    // value in parentCodes keeps the ledger's spelling for the message.
    QHash<QString, std::vector<TBillsRecord*>> byCode;
    QHash<QString, QString> parentCodes;
    for (int i = 0; i < set.RecordCount(); ++i) {
        auto* record = static_cast<TBillsRecord*>(set.Records(i));
        const QString code = record->B_Code()->AsString();
        if (code.isEmpty())
            continue;
        if (parents.contains(record->ID()->AsInteger()))
            parentCodes.insert(code.toLower(), code);
        else
            byCode[code.toLower()].push_back(record);
    }
    const RoundingDigits digits = LedgerDigits(Tender());
    // Must stay ahead of the first SetAsFloat: when it throws, no price has been changed yet.
    checkAmounts(byCode, digits);
    {
        const TndDataSet::UpdateGuard update(set);
        QSet<const TBillsRecord*> priced;
        QSet<QString> matched;
        QSet<QString> unmatched;
        m_parentCodes.clear();
        for (size_t i = 0; i < m_prices.size(); ++i) {
            const auto& [code, price] = m_prices[i];
            const std::vector<TBillsRecord*> records = byCode.value(code.toLower());
            // One code can belong to a parent and to bills without rows below them. It then counts
            // as matched, those bills take the price and the parent is only named.
            const QString parentCode = parentCodes.value(code.toLower());
            if (!parentCode.isEmpty() && !m_parentCodes.contains(parentCode))
                m_parentCodes << parentCode;
            (records.empty() && parentCode.isEmpty() ? unmatched : matched).insert(code.toLower());
            for (TBillsRecord* record : records) {
                // With 101-1 at 5 and again further down at 6, the bill ends at 6. It still counts
                // once, because priced is a set of records.
                record->Price()->SetAsFloat(RoundPrice(digits, price));
                priced.insert(record);
            }
            NoteWritten(i, m_prices.size());
        }
        m_pricedBills = int(priced.size());
        m_matchedCodes = int(matched.size());
        m_unmatchedCodes = int(unmatched.size());
    }
    // The update guard has ended with the block above, before the ledger is calculated from the
    // new prices.
    UpdateProgressPro(QStringLiteral("正在计算导入后的数据"), 0, 2, 0);
    if (ITenderDataHooks* hooks = Tender().DataHooks())
        hooks->CalculateLedger();
}

QString TBillsPriceExcelImport::ResultText() const
{
    // The cases run from the earliest failure to the latest, and each relies on the ones before
    // it: the match count is looked at only when columns and codes were found.
    if (m_codeCol < 0 || m_priceCol < 0)
        return QStringLiteral("Excel表中没有找到清单编号列或单价列，未设置任何清单单价。\n"
                              "（表头须有“清单编号”或“子目号”列，以及以“单价”开头的列。）");
    if (m_prices.empty())
        return QStringLiteral("Excel表中没有有效的清单编号，未设置任何清单单价。");
    if (m_matchedCodes == 0)
        return QStringLiteral("Excel表中的%1个清单编号与本标段台账的清单均不相符，未设置任何清单单价。")
            .arg(m_unmatchedCodes);
    // Matched codes without a priced bill mean that the codes belonged to parents alone.
    QString text = m_pricedBills > 0
        ? QStringLiteral("已导入清单单价：%1条台账清单设置了单价（表中%2个清单编号与台账相符）。")
              .arg(m_pricedBills)
              .arg(m_matchedCodes)
        : QStringLiteral("表中%1个清单编号与台账相符，但未设置任何清单单价。").arg(m_matchedCodes);
    if (!m_parentCodes.isEmpty())
        text += QStringLiteral("\n台账中清单%1为上级项（其下有子项，单价与金额由子项合计得出），上级项未设置单价。")
                    .arg(m_parentCodes.join(QStringLiteral("、")));
    if (m_unmatchedCodes > 0)
        text += QStringLiteral("\n表中另有%1个清单编号在台账中没有找到，未导入。").arg(m_unmatchedCodes);
    return text;
}
