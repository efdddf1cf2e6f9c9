/*
 * Detaches the contract payment digits from m_projectDecimal or links them again.
 */
#include "project/TDecimalManager.h"

void TDecimalManager::SetDealPayAlone(bool alone)
{
    m_dealPayDecimal.SetParent(alone ? nullptr : &m_projectDecimal);
}
