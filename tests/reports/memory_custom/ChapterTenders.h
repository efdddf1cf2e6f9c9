#pragma once

// Tender files of "我的项目" made for the multi-tender chapter gathers: a
// generated tender whose own bills lose their codes, with the bills, stage
// rows and payment items a test plants, and a manager that finds them by
// their tender-list IDs.

#include "reports/TMemoryReportManager.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

struct PlantedBill {
    QString bCode, name, units;
    double price = 0, quantity = 0, totalPrice = 0;
    int calcType = 0;
    // The last period's last round: gather, end, before and contract.
    double gatherQuantity = 0, gatherTotalPrice = 0, endQuantity = 0, endTotalPrice = 0;
    double preQuantity = 0, preTotalPrice = 0, dealQuantity = 0;
    double endQcTotalPrice = 0;
    // The changes to the period's end: quantity change, unit-price change.
    double endQcQuantity = 0, endPcTotalPrice = 0;
};

struct PlantedPayItem {
    QString name;
    bool isMinus = false;
    double cur = 0, end = 0, pre = 0;
};

struct PlantedTender {
    int id = 0;
    QString name;
    std::vector<PlantedBill> bills;
    // The ledger node the bills are planted under: by default the top,
    // under no chapter item of the generated ledger, so that their codes
    // give their chapters.
    int parentID = -1;
    std::vector<PlantedPayItem> items;
    // Statements run on the main database after the bills are planted, and
    // on the period's database after its rows are.
    QStringList mainSql;
    QStringList periodSql;
};

// Writes "我的项目/T<id>" for the tender (one period with two audit rounds).
void WritePlantedTender(const PlantedTender& tender, const QString& scratchFolder);

// A manager whose tender list holds the tenders, none of them open.
void ListPlantedTenders(TMemoryReportManager& manager, const std::vector<PlantedTender>& tenders);

// Selection entries of the IDs, and the pointers a request holds.
struct PlantedSelection {
    explicit PlantedSelection(const std::vector<int>& ids);
    QList<TSelectProject> entries;
    QList<const TSelectProject*> pointers;
};
