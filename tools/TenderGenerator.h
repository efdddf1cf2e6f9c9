#pragma once

// Realistic test tenders for the tests and benchmarks: a contract ledger under
// the standard chapters 100 to 700, with work-breakdown items ("1-2-3") down to
// bills ("203-1-a") at depths up to 8, units, prices, quantities and amounts,
// written into a Main.dat through the program's own table definitions, plus,
// when asked, the databases of measurement periods with their audit rounds.
// The same seed always gives the same tender.

#include <QString>
#include <QStringList>

class SqlDatabase;

struct TenderSpec {
    int bills = 1000; // ledger records in all (chapters, items and bills)
    unsigned seed = 1;
    int periods = 0; // Phase1.dat .. Phase<periods>.dat
    int auditRounds = 0; // audit tables Audit1 .. Audit<n> of every period
    double measuredShare = 0.3; // share of the leaf bills measured in each stage
    bool stored = false; // databases in their stored, enciphered form
    // Payment items in DealPayment, each with a row in every period's
    // PhasePay carrying its formula (amounts not yet calculated): a payment
    // of the completion (bqwc) first, then payments and every fourth a
    // deduction, the last one the result item. chapterFormulas of them use
    // the completion of chapter 100 (ybbqwc).
    int paymentItems = 0;
    int chapterFormulas = 0;
    // ContractPrice; the commencement and material advances are a tenth and
    // a twentieth of it.
    double contractPrice = 0;
    // Materials of the price adjustment (ProjectGL) with a price row in every
    // period (GLPrice), and materialRows rows of DetailGL spread over the
    // leaf bills, each bill taking a few different materials.
    int materials = 0;
    int materialRows = 0;
};

// One generated ledger record, as written into the table Bills.
struct GeneratedBill {
    int id = 0;
    int parentId = -1;
    int nextSiblingId = -1;
    int serialNo = 0;
    int level = 1;
    bool isLeaf = false;
    QString code; // work-breakdown code: "2", "2-1", "2-1-3"
    QString bCode; // bill code: "203-1", "203-1-a"
    QString name;
    QString units;
    double price = 0;
    double quantity = 0;
    double totalPrice = 0;
};

struct GeneratedTender {
    QList<GeneratedBill> bills; // in tree order (each parent before its children)
    double totalPrice = 0; // sum of the chapters' amounts
    int leafCount = 0;
    int maxLevel = 0;
};

// The ledger alone, in memory.
GeneratedTender generateLedger(const TenderSpec& spec);

// Writes a Main.dat (every main table, the ledger, the payment items, the
// properties PhaseCount, UpdateFlag, AuditStatus, FinalAuditCount and the
// contract amounts) and the period databases "Phase<n>.dat" into folder,
// which must exist; plain databases unless the description asks for the
// stored form.
// Every period but the last is finally approved. Existing files are replaced.
GeneratedTender writeTenderFolder(const QString& folder, const TenderSpec& spec);

// Writes the folder's databases as above into a tender file (a zip archive of
// Main.dat and the period files), replacing it.
GeneratedTender writeTenderFile(const QString& tenderFile, const TenderSpec& spec);

// Writes the tables and rows of the ledger into an open database.
void writeLedger(SqlDatabase& db, const GeneratedTender& tender);

// One generated material, as written into ProjectGL; its information price
// is the one of every period.
struct GeneratedMaterial {
    int id = 0;
    QString name;
    QString units;
    double basePrice = 0;
    double riskRange = 0;
    double infoPrice = 0;
};

// The materials of the description and their rows of DetailGL
// (bill, material, quantity per unit of the bill).
struct GeneratedMaterialRow {
    int billsId = 0;
    int materialId = 0;
    double quantity = 0;
};
QList<GeneratedMaterial> generateMaterials(const TenderSpec& spec);
QList<GeneratedMaterialRow> generateMaterialRows(const GeneratedTender& tender, const TenderSpec& spec);

// The formula of generated payment item id (1-based) of the description; empty for
// the result item.
QString paymentItemFormula(const TenderSpec& spec, int id);

// The ID of every leaf bill measured in a stage of a period (deterministic).
QList<int> measuredBillIds(const GeneratedTender& tender, const TenderSpec& spec, int period, int stage);
