/*
 * Carries a bill's identity together with the change orders it draws on. The codes and the
 * quantities are set and read as separate joined texts, and entry i of one list belongs to entry i
 * of the other, so callers must set both in the same order.
 */
#include "measure/changes/TBGLSelectInfo.h"

#include "measure/measurement/MeasureKind.h"
#include "project/records/TBillsRecord.h"
#include "project/util/TextUtils.h"

#include <algorithm>

TBGLSelectInfo::TBGLSelectInfo(const TBillsRecord& bills, bool release, double quantity)
    : B_Code(textOf(bills.B_Code()))
    , Name(textOf(bills.Name()))
    , Units(textOf(bills.Units()))
    , Price(floatOf(bills.Price()))
    , Release(release)
    , Quantity(quantity)
{
}

TBGLSelectInfo::TBGLSelectInfo(
    const QString& bCode, const QString& name, const QString& units, double price, bool release, double quantity)
    : B_Code(bCode)
    , Name(name)
    , Units(units)
    , Price(price)
    , Release(release)
    , Quantity(quantity)
{
}

int TBGLSelectInfo::GetCount() const
{
    // Stops at the shorter list, so an index below the count is valid in both: 3 codes with 2
    // quantities give 2.
    return int(std::min(m_codes.size(), m_nums.size()));
}

QString TBGLSelectInfo::GetBGLCodeText() const
{
    return JoinDelimitedText(m_codes);
}

QString TBGLSelectInfo::GetBGLNumText() const
{
    return JoinDelimitedText(m_nums);
}

void TBGLSelectInfo::SetBGLCodeText(const QString& text)
{
    m_codes = text.isEmpty() ? QStringList() : SplitDelimitedText(text);
}

void TBGLSelectInfo::SetBGLNumText(const QString& text)
{
    m_nums = text.isEmpty() ? QStringList() : SplitDelimitedText(text);
}
