/*
 * Reads record values, turning a missing or null one into 0 or empty text.
 */
#include "reports/memory/TReportTable.h"

#include "dataset/TndValue.h"

double FloatOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsFloat() : 0.0;
}

QString TextOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsString() : QString();
}
