#pragma once

#include "measure/ledger/BillsComponent.h"
#include "project/util/RoundUtils.h"

#include <QString>
#include <array>
#include <iterator>
#include <vector>

class TBillsRecord;
class TndIDTreeNode;

// The sums a parent of the ledger carries (each component's amount and their
// total) checked against the tender's digits, and the words that name a bill
// or an item in a message.

using BillsComponentAmounts = std::array<double, std::size(kBillsComponents)>;

// How a message names a bill ("清单“203-1 挖方”") or a work-breakdown item
// ("项目节“1-2 路基工程”").
QString BillNameInMessage(const QString& code, const QString& bCode, const QString& name);
QString BillNameInMessage(const TBillsRecord& record);

// Empty when a parent's sums fit the digits; else a message naming the
// parent and the sum it would come to, then why the sum cannot be held.
QString ParentSumsError(const QString& parentName, const BillsComponentAmounts& sums, const RoundingDigits& digits);

// The first sum the tender's digits cannot hold once `changes` are added to
// the sums of `first` and each of its ancestors, the nearest first (empty
// when all fit): the message names that item and the sum it would come to.
QString AncestorSumsError(
    const TndIDTreeNode* first, const BillsComponentAmounts& changes, const RoundingDigits& digits);

// A bill about to join the ledger, linked to the others by ID and ParentID.
// amounts: the components' amounts of a leaf (those of a bill that has
// children among the new bills are their sums and are not read).
struct TNewBillAmounts {
    int id = 0;
    int parentID = -1;
    QString name; // as BillNameInMessage gives it
    BillsComponentAmounts amounts {};
};

// The amounts of the components of a leaf priced by quantity (CalcType 0):
// price times each quantity, rounded to the tender's digits.
BillsComponentAmounts PricedAmounts(
    double price, const BillsComponentAmounts& quantities, const RoundingDigits& digits);

// The first parent's sum the tender's digits cannot hold once the new bills
// (in tree order) join the ledger, the nearest to the bills first (empty when
// all fit): the sums of the new parents, and,
// where the bills go below an existing node (under; nullptr for none), that
// node's sums and those of its ancestors with what the new bills add.
QString NewBillsSumsError(
    const std::vector<TNewBillAmounts>& bills, const TndIDTreeNode* under, const RoundingDigits& digits);
