#pragma once

// The writers of the project gather database's rows: one prepared INSERT per
// table kind, bound row by row. The caller holds the transaction.

#include <QList>
#include <QString>
#include <functional>

class SqlDatabase;
class TGatherProjInfo;
class TProjCalc;
class TProjGatherDealPayList;
class TProjGatherDealPayNode;
class TProjGatherTree;
class TProjGatherTreeNode;
struct TDealPayCalcData;
struct TGatherTenderExtras;

// r_GatherProj: one row per tender.
class TrpgGatherProjData
{
public:
    explicit TrpgGatherProjData(SqlDatabase& db);
    // Ordinary tenders with their index as ID, then special tenders with ID
    // -3, in list order.
    void Write(const QList<TGatherProjInfo>& ordinary, const QList<TGatherProjInfo>& special);

private:
    SqlDatabase& m_db;
};

// r_Bills: one row per node of the gather tree, in creation order.
class TrpgBillsData
{
public:
    explicit TrpgBillsData(SqlDatabase& db);
    void Write(const TProjGatherTree& tree);

private:
    SqlDatabase& m_db;
};

// An amounts table (r_Bills_Gather, r_Bills_Proj<i>, r_Bills_SProj<k>): one
// row per node and the total row (ID -2), with the derived design prices
// and texts.
class TrpgBillsCalcData
{
public:
    using CellOf = std::function<const TProjCalc*(const TProjGatherTreeNode& node)>;

    TrpgBillsCalcData(SqlDatabase& db, int projID, int projType);
    // cellOf answers a node's cell (the total node's too), nullptr for zeros.
    void Write(const QString& table, const TProjGatherTree& tree, const CellOf& cellOf);

    // The text of a design pair as the reports show it: empty when x1 is 0,
    // x1 when x2 is 0, else "x1/x2".
    static QString PairText(double x1, double x2);
    // A number as text: up to 15 significant digits, no trailing zeros.
    static QString NumberText(double x);

private:
    SqlDatabase& m_db;
    int m_projID;
    int m_projType;
};

// A payment table (r_DealPay_*): one row per merged payment item.
class TrgpDealPayData
{
public:
    using CellOf = std::function<const TDealPayCalcData&(const TProjGatherDealPayNode& node)>;

    TrgpDealPayData(SqlDatabase& db, int projID, int projType);
    void Write(const QString& table, const TProjGatherDealPayList& list, const CellOf& cellOf);

private:
    SqlDatabase& m_db;
    int m_projID;
    int m_projType;
};

// r_BGL_TransProj and r_ProjProperties_TransProj: one tender's rows.
void WriteTenderExtras(SqlDatabase& db, const TGatherTenderExtras& extras, int projID, int projType);
