/*
 * Goes through the ledger's bill records once, matches them by three texts and overwrites the
 * matches in place while an update guard holds the data set. The calculation of the whole ledger
 * waits until the guard's scope has ended and then runs once, however many prices changed.
 */
#include "measure/ledger/TBillsBatchReplace.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "project/records/TBillsRecord.h"
#include "project/util/RoundUtils.h"

namespace
{

QString textOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsString() : QString();
}

bool same(const TndValue* value, const QString& text)
{
    return textOf(value).compare(text, Qt::CaseInsensitive) == 0;
}

} // namespace

int ApplyBatchReplace(TBillsCompileData& compile, const TBillsIdentity& original, const TBillsIdentity& replacement)
{
    TndDataSet& set = compile.BillsData().nddBills();
    bool priceChanged = false;
    int changed = 0;
    {
        TndDataSet::UpdateGuard update(set);
        for (int i = 0; i < set.RecordCount(); ++i) {
            auto* record = static_cast<TBillsRecord*>(set.Records(i));
            // The price is no part of the match: bills with the same code, name and unit but
            // different prices all end up with the replacement's price.
            if (!same(record->B_Code(), original.bCode) || !same(record->Name(), original.name)
                || !same(record->Units(), original.units))
                continue;
            TMeasureBaseRecord::UpdateStringValue(record->B_Code(), replacement.bCode);
            TMeasureBaseRecord::UpdateStringValue(record->Name(), replacement.name);
            TMeasureBaseRecord::UpdateStringValue(record->Units(), replacement.units);
            const double price = record->Price() && !record->Price()->IsNull() ? record->Price()->AsFloat() : 0;
            // The price is compared as text, and a null price counts as 0.
            if (FloatToText(price) != replacement.price) {
                TMeasureBaseRecord::UpdateFloatValue(record->Price(), replacement.price.toDouble());
                priceChanged = true;
            }
            ++changed;
        }
    }
    if (priceChanged)
        compile.CalculateAll();
    return changed;
}
