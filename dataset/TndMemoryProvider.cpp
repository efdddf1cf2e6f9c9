/*
 * Gives the provider's own name as the only table name.
 */
#include "dataset/TndMemoryProvider.h"

TndMemoryProvider::~TndMemoryProvider() = default;

void TndMemoryProvider::GetTableNames(QStringList& list)
{
    list.clear();
    list.append(Name());
}
