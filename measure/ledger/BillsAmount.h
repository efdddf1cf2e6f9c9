#pragma once

// LedgerDeducts and HoldsBillItems, which the ledger's totals go by.
#include "project/records/LedgerTemplateItems.h"

// An amount of a ledger bill as the ledger's totals read it: the contract
// amount (TotalPrice) or an accumulated measured amount (AddDealTotalPrice,
// AddQcTotalPrice, AddPcTotalPrice, AddGatherTotalPrice).
enum class BillsAmount { TotalPrice = 0, AddDeal = 1, AddQc = 2, AddPc = 3, AddGather = 4 };
