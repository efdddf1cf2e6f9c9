/*
 * Builds an artificial tender from a TenderSpec and writes it as databases, in a folder or packed
 * into one file. A ledger tree is made in memory first, then written to the main database together
 * with properties, payment items and materials; after that each period gets a database of its own
 * with one table per audit stage. Random choices come from generators seeded from the spec, so one
 * build of the program repeats its data for the same spec. Materials and measured bills use
 * separate generators, so they can be worked out again without the ledger's sequence of draws.
 * Enciphering and zipping come last, when the plain files are complete.
 */
#include "tools/TenderGenerator.h"

#include "platform/SqlDatabase.h"
#include "platform/ZipArchive.h"
#include "project/storage/TEncryptConnection.h"
#include "project/storage/TUpdateDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <array>
#include <random>

namespace
{

constexpr int kChapters = 7;
// One chapter level, five work-breakdown levels, one bill and one sub-bill: 1 + 5 + 1 + 1 = 8.
constexpr int kMaxLevel = 8;
// Chapter, up to five work-breakdown levels, a bill and its sub-bills.
constexpr int kMaxWorkLevels = 5;

// Texts for one chapter, in UTF-8. Names are picked with random(0, 5), so the size of both arrays
// and those calls must change together.
struct Chapter {
    const char* name;
    std::array<const char*, 6> items;
    std::array<const char*, 6> bills;
};

constexpr Chapter kChapterNames[kChapters] = {
    { "总则", { "保险费", "临时工程与设施", "承包人驻地建设", "施工标准化", "安全生产", "竣工文件" },
        { "建筑工程一切险", "第三方责任险", "临时道路修建", "临时用地", "驻地建设", "安全生产费" } },
    { "路基", { "场地清理", "挖方路基", "填方路基", "特殊地区路基处理", "坡面排水", "防护与加固工程" },
        { "清理与掘除", "挖土方", "挖石方", "利用土方填筑", "浆砌片石边沟", "喷射混凝土防护" } },
    { "路面", { "垫层", "底基层", "基层", "沥青混凝土面层", "透层和粘层", "路面排水" },
        { "碎石垫层", "水泥稳定碎石底基层", "水泥稳定碎石基层", "中粒式沥青混凝土", "乳化沥青透层", "路肩排水沟" } },
    { "桥梁、涵洞",
        { "桥梁荷载试验", "钢筋", "基础挖方及回填", "钻孔灌注桩", "现浇混凝土上部构造", "圆管涵及倒虹吸管" },
        { "光圆钢筋(HPB300)", "带肋钢筋(HRB400)", "基坑挖方", "桩径1.5m灌注桩", "C50混凝土箱梁", "钢筋混凝土圆管涵" } },
    { "隧道", { "洞口与明洞工程", "洞身开挖", "洞身衬砌", "防水与排水", "洞内防火涂料和装饰", "监控量测" },
        { "洞口土石方", "洞身开挖土石方", "C30喷射混凝土", "防水板", "防火涂料", "地表沉降观测" } },
    { "安全设施及预埋管线", { "护栏", "隔离设施", "道路交通标志", "道路交通标线", "防眩设施", "预埋管线" },
        { "波形梁钢护栏", "钢板网隔离栅", "单柱式交通标志", "热熔型涂料路面标线", "防眩板", "镀锌钢管" } },
    { "绿化及环境保护设施",
        { "撒播草种和铺植草皮", "种植乔木、灌木", "植物养护及管理", "声屏障", "取弃土场恢复", "污水处理" },
        { "撒播草种", "种植乔木", "种植灌木", "绿化养护", "吸音板声屏障", "取土场复垦" } },
};

// The index is drawn up to std::size, so units can be added freely, but a longer list changes the
// units that a given seed produces.
constexpr const char* kUnits[] = { "m³", "m", "m²", "t", "kg", "个", "项", "总额", "座", "处", "km", "棵" };

// Amounts in whole yuan from a price in fen and a quantity in thousandths,
// rounded half up with integer arithmetic, so every sum below is exact.
qint64 amountOf(qint64 priceFen, qint64 quantityMilli)
{
    // Fen times thousandths gives units of 1/100000 yuan, and adding half of that divisor before
    // the division rounds half up. Price 12.34 and quantity 5.5 are 1234 * 5500 = 6787000; plus
    // 50000 and divided by 100000 this gives 68, for an exact 67.87. It holds for values from zero
    // up, since division truncates towards zero.
    return (priceFen * quantityMilli + 50000) / 100000;
}

// Makes one ledger and is then used up, because build() moves the result out. While building, a
// record is known by its index in creation order, and m_children uses the same index.
class LedgerBuilder
{
public:
    LedgerBuilder(const TenderSpec& spec)
        : m_spec(spec)
        , m_rng(spec.seed)
    {
    }

    GeneratedTender build()
    {
        // The seven chapters are made in any case, so a smaller request still gives seven records.
        const int budget = std::max(m_spec.bills, kChapters);
        for (int c = 0; c < kChapters; ++c) {
            const int chapter = addNode(-1, 1);
            GeneratedBill& node = bill(chapter);
            node.code = QString::number(c + 1);
            node.name = QStringLiteral("第%1章 %2").arg((c + 1) * 100).arg(QString::fromUtf8(kChapterNames[c].name));
            m_chapterIndex.append(chapter);
        }
        // Fill the chapters in turn until the ledger holds `budget` records.
        int c = 0;
        // The loop ends because each call below the budget adds at least one record. The budget is
        // tested before each new record, so the ledger ends with exactly that many.
        while (int(m_tender.bills.size()) < budget) {
            addBillGroup(c, budget);
            c = (c + 1) % kChapters;
        }
        finish();
        // The result is a member, so without the move it would be copied.
        return std::move(m_tender);
    }

private:
    // The reference points into the list, and addNode may reallocate that list. Fetch it after the
    // last addNode, as the callers do, and do not hold it across another one.
    GeneratedBill& bill(int index) { return m_tender.bills[index]; }

    // Both ends are included. Each call advances the shared generator, so adding, removing or
    // reordering calls changes what follows for the same seed.
    int random(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }

    // Returns the index of the new record, not its ID. IDs start at 1 and follow creation order,
    // so index 0 has ID 1; a parent index below zero makes a root with parent ID -1.
    int addNode(int parentIndex, int level)
    {
        GeneratedBill node;
        node.id = int(m_tender.bills.size()) + 1;
        node.parentId = parentIndex < 0 ? -1 : bill(parentIndex).id;
        node.level = level;
        m_tender.bills.append(node);
        // An empty child list is added along with each record to keep both lists in step.
        m_children.append(QList<int>());
        const int index = int(m_tender.bills.size()) - 1;
        if (parentIndex >= 0)
            m_children[parentIndex].append(index);
        return index;
    }

    // Descends through (or makes) work-breakdown items under chapter c, then
    // adds one bill with its sub-bills below the item reached.
    void addBillGroup(int c, int budget)
    {
        int current = m_chapterIndex[c];
        // With depth 3 the loop below passes levels 2 to 4, and the bill then lands on level 5.
        const int depth = random(1, kMaxWorkLevels);
        for (int level = 2; level <= depth + 1 && int(m_tender.bills.size()) < budget; ++level) {
            QList<int> items;
            for (int child : m_children[current])
                if (bill(child).bCode.isEmpty())
                    items.append(child);
            // Six times in ten the path goes through an item that is already there, so branches
            // share parents. With no item to choose from, the second draw is skipped.
            if (!items.isEmpty() && random(0, 9) < 6) {
                current = items[random(0, int(items.size()) - 1)];
                continue;
            }
            const int item = addNode(current, level);
            GeneratedBill& node = bill(item);
            // Siblings are numbered by the count of work-breakdown items, without bills: below
            // chapter "2" with two items the next one is "2-3".
            node.code = bill(current).code + QLatin1Char('-') + QString::number(items.size() + 1);
            // Below level 2 a position is added to the name, with its second part padded to three
            // digits, as in "(K12+045)". It helps to tell apart items that draw the same name.
            node.name = QString::fromUtf8(kChapterNames[c].items[random(0, 5)])
                + (level > 2
                        ? QStringLiteral("(K%1+%2)").arg(random(0, 120)).arg(random(0, 999), 3, 10, QLatin1Char('0'))
                        : QString());
            current = item;
        }
        // The descent may have used up the budget. Its last item then stays without a bill and
        // becomes a leaf, which gets its unit in appendInTreeOrder.
        if (int(m_tender.bills.size()) >= budget)
            return;

        // The bill: "203-1" under section 2xx of the chapter, then sub-bills
        // "203-1-a", "203-1-b" ... when there is room.
        const int section = (c + 1) * 100 + random(1, 9);
        // The serial runs per section through the whole ledger, not per parent, so a bill number
        // is not given twice. A section not seen before starts from the hash's default 0 and gets
        // 1.
        const int serial = ++m_billSerial[section];
        const int group = addNode(current, bill(current).level + 1);
        const int billKind = random(0, 5);
        {
            GeneratedBill& node = bill(group);
            node.bCode = QStringLiteral("%1-%2").arg(section).arg(serial);
            node.name = QString::fromUtf8(kChapterNames[c].bills[billKind]);
            node.units = QString::fromUtf8(kUnits[random(0, int(std::size(kUnits)) - 1)]);
        }
        // A bill is at level 7 at most with the present constants, so there is room for one more
        // level; the test keeps kMaxLevel if the depth is raised. Zero sub-bills make the bill
        // itself a leaf.
        const int subBills = bill(group).level < kMaxLevel ? random(0, 5) : 0;
        for (int s = 0; s < subBills && int(m_tender.bills.size()) < budget; ++s) {
            const int sub = addNode(group, bill(group).level + 1);
            GeneratedBill& node = bill(sub);
            // At most five sub-bills are made, so the suffix runs from 'a' to 'e'.
            node.bCode = bill(group).bCode + QLatin1Char('-') + QChar(u'a' + s);
            node.name = bill(group).name + QStringLiteral("(%1)").arg(s + 1);
            node.units = bill(group).units;
        }
    }

    // Links siblings, numbers the rows in tree order, prices the leaves and
    // sums every amount upwards.
    void finish()
    {
        // The records are copied into a second list in tree order, since creation order mixes the
        // chapters and their branches.
        QList<GeneratedBill> ordered;
        ordered.reserve(m_tender.bills.size());
        QList<int> roots = m_chapterIndex;
        for (int root : roots)
            appendInTreeOrder(root, ordered);
        // Parents come before their children in this list, so serial numbers run from 1 in the
        // order in which the ledger is read.
        for (int i = 0; i < int(ordered.size()); ++i)
            ordered[i].serialNo = i + 1;
        // From here on positions in the list are tree positions and no longer match m_children, so
        // bill(index) must not be used with the old indexes.
        m_tender.bills = std::move(ordered);
        m_tender.totalPrice = 0;
        for (int i = int(m_tender.bills.size()) - 1; i >= 0; --i) {
            GeneratedBill& node = m_tender.bills[i];
            if (node.isLeaf)
                ++m_tender.leafCount;
            m_tender.maxLevel = std::max(m_tender.maxLevel, node.level);
        }
        // A root already holds the sum of its subtree, so adding up the roots counts each leaf
        // once.
        for (const GeneratedBill& node : m_tender.bills)
            if (node.parentId < 0)
                m_tender.totalPrice += node.totalPrice;
    }

    // Returns the amount of the subtree in whole yuan.
    qint64 appendInTreeOrder(int index, QList<GeneratedBill>& ordered)
    {
        // The record is stored before its total is known. Its position is kept instead of a
        // reference, because the recursion below appends to the same list.
        const int position = int(ordered.size());
        ordered.append(bill(index));
        const QList<int>& children = m_children[index];
        qint64 total = 0;
        if (children.isEmpty()) {
            GeneratedBill& leaf = ordered[position];
            leaf.isLeaf = true;
            // A leaf without a unit is a chapter or a work-breakdown item below which nothing was
            // added; bills got theirs when they were made.
            if (leaf.units.isEmpty())
                leaf.units = QString::fromUtf8(kUnits[random(0, int(std::size(kUnits)) - 1)]);
            // Prices run from 1.00 to 5000.00 yuan and quantities from 0.001 to 100000. The
            // largest product is 5 * 10^13, well inside 64 bits.
            const qint64 priceFen = random(100, 500000);
            const qint64 quantityMilli = qint64(random(1, 100000)) * random(1, 1000);
            leaf.price = double(priceFen) / 100;
            leaf.quantity = double(quantityMilli) / 1000;
            // Uses the integers and not the doubles just stored, so that the total is free of
            // binary rounding.
            total = amountOf(priceFen, quantityMilli);
        } else {
            for (int k = 0; k < int(children.size()); ++k) {
                // The child will be stored at the present end of the list. Its place is noted
                // before the call, because the call also appends everything below it.
                const int before = int(ordered.size());
                total += appendInTreeOrder(children[k], ordered);
                // The last child keeps the default nextSiblingId, as no sibling follows it.
                if (k + 1 < int(children.size()))
                    ordered[before].nextSiblingId = bill(children[k + 1]).id;
            }
        }
        ordered[position].totalPrice = double(total);
        return total;
    }

    TenderSpec m_spec;
    std::mt19937 m_rng;
    GeneratedTender m_tender;
    // Child indexes for each record, in creation order.
    QList<QList<int>> m_children;
    // Indexes of the chapters. They are where each descent starts and also the roots for the final
    // tree walk.
    QList<int> m_chapterIndex;
    // The last serial number given out in each section.
    QHash<int, int> m_billSerial;
};

// A table name cannot be bound as a parameter, so it is quoted into the text, while the values are
// bound. Names are stored in upper case.
void writeProperty(SqlDatabase& db, const QString& table, int id, const QString& name, const QString& value)
{
    db.execute(QStringLiteral("INSERT INTO %1 (ID, Name, PropValue) VALUES (?, ?, ?)")
                   .arg(SqlDatabase::quoteIdentifier(table)),
        { id, name.toUpper(), value });
}

// Stage 0 is the table before any audit round; stages from 1 up are the audit rounds.
QString stageTable(int stage)
{
    return stage < 1 ? QStringLiteral("Refer") : TUpdatePhaseDB::AuditTableName(stage);
}

// Writes the measured bills of one period and stage. The rows are calculated from the ledger and
// the period number, not read from earlier period files.
void writeStage(SqlDatabase& db, const GeneratedTender& tender, const TenderSpec& spec, int period, int stage)
{
    // Holds pointers into the tender's list, which is const and outlives this function. The
    // measured IDs are taken from the same list, so the lookup below finds each of them.
    QHash<int, const GeneratedBill*> byId;
    for (const GeneratedBill& node : tender.bills)
        byId.insert(node.id, &node);
    SqlStatement insert = db.prepare(
        QStringLiteral("INSERT INTO %1 (BillsID, DealQuantity, DealTotalPrice, PreDealQuantity, PreDealTotalPrice, "
                       "EndDealQuantity, EndDealTotalPrice, GatherQuantity, GatherTotalPrice, EndGatherQuantity, "
                       "EndGatherTotalPrice) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(SqlDatabase::quoteIdentifier(stageTable(stage))));
    for (int billId : measuredBillIds(tender, spec, period, stage)) {
        const GeneratedBill& node = *byId.value(billId);
        // A tenth of the contract quantity per period, a little less in later
        // audit rounds.
        const qint64 priceFen = qRound64(node.price * 100);
        // For a quantity of 12.345 in stage 2: 12345 / 10 is 1234, less 2 gives 1232, or 1.232.
        // Quantities under 0.01 give 0 before the subtraction, and the lower limit keeps them from
        // going negative.
        const qint64 quantityMilli = std::max<qint64>(0, qRound64(node.quantity * 1000) / 10 - stage);
        // The same tenth for each earlier period, without the reduction for the stage: with 12.345
        // in period 3 this is 1234 * 2 = 2468, or 2.468. In period 1 it is zero.
        const qint64 preMilli = qRound64(node.quantity * 1000) / 10 * (period - 1);
        const double deal = double(quantityMilli) / 1000;
        const double pre = double(preMilli) / 1000;
        const double dealTotal = double(amountOf(priceFen, quantityMilli));
        const double preTotal = double(amountOf(priceFen, preMilli));
        // The gather columns repeat the deal figures, and the end columns are the earlier amount
        // plus this period's.
        insert.bindAll({ billId, deal, dealTotal, pre, preTotal, pre + deal, preTotal + dealTotal, deal, dealTotal,
            pre + deal, preTotal + dealTotal });
        insert.execute();
    }
}

// Gives each payment item a row in the period database, with the same formula as in the main
// database. An item without a formula gets NULL, not an empty text.
void writePaymentRows(SqlDatabase& db, const TenderSpec& spec)
{
    SqlStatement insert = db.prepare(QStringLiteral("INSERT INTO PhasePay (ID, Formula0) VALUES (?, ?)"));
    for (int id = 1; id <= spec.paymentItems; ++id) {
        const QString formula = paymentItemFormula(spec, id);
        insert.bindAll({ id, formula.isEmpty() ? QVariant() : QVariant(formula) });
        insert.execute();
    }
}

void writePaymentItems(SqlDatabase& db, const TenderSpec& spec)
{
    SqlStatement insert = db.prepare(QStringLiteral("INSERT INTO DealPayment (ID, SerialNo, Name, CalcType, IsMinus, "
                                                    "Formula, PreDefined) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (int id = 1; id <= spec.paymentItems; ++id) {
        // The last item is the result, but a single item stays an ordinary one. Every fourth item
        // is a deduction unless it is the result: of eight items, 4 is deducted and 8 is not.
        const bool result = id == spec.paymentItems && id > 1;
        const QString formula = paymentItemFormula(spec, id);
        insert.bindAll({ id, id, result ? QStringLiteral("本期应付金额") : QStringLiteral("支付项%1").arg(id),
            result ? 1 : 0, !result && id % 4 == 0, formula.isEmpty() ? QVariant() : QVariant(formula), id == 1 });
        insert.execute();
    }
}

void writePeriod(const QString& file, const GeneratedTender& tender, const TenderSpec& spec, int period)
{
    // Starts from an empty file, so rows of an earlier run cannot collide with the new IDs.
    QFile::remove(file);
    SqlDatabase db = SqlDatabase::open(file);
    TUpdatePhaseDB updater;
    // Sets up the tables of the new file; the inserts below depend on them.
    if (!updater.Update(db))
        throw EQmError(QStringLiteral("无法生成期数据库"), file);
    SqlTransaction transaction(db);
    // The audit tables must exist before writeStage prepares its inserts for them.
    for (int round = 1; round <= spec.auditRounds; ++round)
        if (!TUpdatePhaseDB::CreateAuditTable(db, round))
            throw EQmError(QStringLiteral("无法生成审核表"), file);
    // Goes from 0, so that the stage before the audit rounds is written too: two rounds give three
    // tables of measurements.
    for (int stage = 0; stage <= spec.auditRounds; ++stage)
        writeStage(db, tender, spec, period, stage);
    writePaymentRows(db, spec);
    writeProperty(
        db, QStringLiteral("PhaseProperty"), 1, QStringLiteral("AuditCount"), QString::number(spec.auditRounds));
    // Each period but the last is finally audited, which leaves the newest one open.
    writeProperty(db, QStringLiteral("PhaseProperty"), 2, QStringLiteral("FinalAudit"),
        period < spec.periods ? QStringLiteral("True") : QStringLiteral("False"));
    transaction.commit();
}

// The materials, their price rows of every period and their rows per bill.
void writeMaterials(SqlDatabase& db, const GeneratedTender& tender, const TenderSpec& spec)
{
    SqlStatement material = db.prepare(QStringLiteral(
        "INSERT INTO ProjectGL (ID, Code, Name, Units, Specs, BasePrice, RiskRange, CreatePhaseID, InfoPrice, "
        "InfoDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    SqlStatement price
        = db.prepare(QStringLiteral("INSERT INTO GLPrice (GLID, PhaseID, InfoPrice, InfoDate) VALUES (?, ?, ?, ?)"));
    for (const GeneratedMaterial& m : generateMaterials(spec)) {
        // The month is taken from the ID and stays within 01 to 12: material 5 gets "2024-06" and
        // material 12 gets "2024-01".
        const QString date = QStringLiteral("2024-%1").arg(m.id % 12 + 1, 2, 10, QLatin1Char('0'));
        // The ID also serves as the code. The creating period is 1, or 0 for a tender without
        // periods.
        material.bindAll({ m.id, m.id, m.name, m.units, QStringLiteral("规格%1").arg(m.id % 7), m.basePrice,
            m.riskRange, spec.periods > 0 ? 1 : 0, m.infoPrice, date });
        material.execute();
        // The information price and its date are repeated unchanged for each period.
        for (int period = 1; period <= spec.periods; ++period) {
            price.bindAll({ m.id, period, m.infoPrice, date });
            price.execute();
        }
    }
    SqlStatement row = db.prepare(QStringLiteral(
        "INSERT INTO DetailGL (ID, BillsID, GLID, Code, Quantity, CreatePhaseID) VALUES (?, ?, ?, ?, ?, ?)"));
    // Row IDs are counted here, as the generated rows have none of their own.
    int id = 0;
    for (const GeneratedMaterialRow& r : generateMaterialRows(tender, spec)) {
        row.bindAll({ ++id, r.billsId, r.materialId, r.materialId, r.quantity, spec.periods > 0 ? 1 : 0 });
        row.execute();
    }
}

// Gives a plain database file its stored form: the header and an enciphered
// body, written over the file.
void storeEnciphered(const QString& file)
{
    // Works on the file itself, so the database that wrote it must be closed before. The version
    // is set ahead of Save, which writes the file.
    TEncryptConnection connection;
    connection.Open(file);
    connection.SetCurrentFormatVersion();
    connection.Save();
}

} // namespace

GeneratedTender generateLedger(const TenderSpec& spec)
{
    return LedgerBuilder(spec).build();
}

void writeLedger(SqlDatabase& db, const GeneratedTender& tender)
{
    // Sets up the tables first; the insert cannot be prepared without them.
    if (!TUpdateProjectDB().Update(db))
        throw EQmError(QStringLiteral("无法生成主数据库"), db.path());
    SqlTransaction transaction(db);
    SqlStatement insert = db.prepare(QStringLiteral(
        "INSERT INTO Bills (ID, ParentID, NextSiblingID, SerialNo, IsLeaf, NodeLevel, Code, B_Code, Name, Units, "
        "Price, Quantity, TotalPrice, OrgQuantity, OrgTotalPrice) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?)"));
    for (const GeneratedBill& node : tender.bills) {
        // Parents are stored with a total but with NULL for price and quantity, since the bills
        // below them may have different units.
        const QVariant price = node.isLeaf ? QVariant(node.price) : QVariant();
        const QVariant quantity = node.isLeaf ? QVariant(node.quantity) : QVariant();
        // The original quantity and amount are the same as the current ones, as for a contract
        // without changes. Missing codes and units are stored as NULL.
        insert.bindAll({ node.id, node.parentId, node.nextSiblingId, node.serialNo, node.isLeaf, node.level,
            node.code.isEmpty() ? QVariant() : QVariant(node.code),
            node.bCode.isEmpty() ? QVariant() : QVariant(node.bCode), node.name,
            node.units.isEmpty() ? QVariant() : QVariant(node.units), price, quantity, node.totalPrice, quantity,
            node.totalPrice });
        insert.execute();
    }
    transaction.commit();
}

QList<GeneratedMaterial> generateMaterials(const TenderSpec& spec)
{
    static const char* const names[][2] = { { "水泥", "t" }, { "钢筋", "t" }, { "沥青", "t" }, { "柴油", "kg" },
        { "中粗砂", "m³" }, { "碎石", "m³" }, { "钢绞线", "t" }, { "片石", "m³" } };
    // A generator apart from the ledger's, so the materials do not depend on the number of bills.
    // Each material takes its draws in turn, so a longer list begins with the same materials as a
    // shorter one.
    std::mt19937 rng(spec.seed * 31u + 17u);
    QList<GeneratedMaterial> materials;
    for (int id = 1; id <= spec.materials; ++id) {
        // The kinds repeat after eight materials, and the ID in the name keeps them apart:
        // material 9 is "水泥9".
        const auto& kind = names[(id - 1) % std::size(names)];
        GeneratedMaterial m;
        m.id = id;
        m.name = QString::fromUtf8(kind[0]) + QString::number(id);
        m.units = QString::fromUtf8(kind[1]);
        // Prices in fen; the information price lies between 15 % below and
        // 20 % above the base price, so that some fall inside the risk range.
        const qint64 baseFen = std::uniform_int_distribution<qint64>(500, 800000)(rng);
        const int change = std::uniform_int_distribution<int>(-15, 20)(rng);
        m.basePrice = double(baseFen) / 100;
        m.riskRange = double(std::uniform_int_distribution<int>(3, 8)(rng));
        // Calculated in whole fen and cut off, not rounded: 1234 fen with a change of -15 gives
        // 1234 * 85 / 100 = 1048, or 10.48.
        m.infoPrice = double(baseFen * (100 + change) / 100) / 100;
        materials.append(m);
    }
    return materials;
}

QList<GeneratedMaterialRow> generateMaterialRows(const GeneratedTender& tender, const TenderSpec& spec)
{
    QList<GeneratedMaterialRow> rows;
    if (spec.materials <= 0 || spec.materialRows <= 0)
        return rows;
    QList<int> leaves;
    for (const GeneratedBill& node : tender.bills)
        if (node.isLeaf)
            leaves.append(node.id);
    if (leaves.isEmpty())
        return rows;
    // Each leaf takes consecutive materials from a start of its own; a leaf
    // never takes more materials than there are, so no pair repeats.
    const int perLeaf
        = std::min<int>(spec.materials, (spec.materialRows + int(leaves.size()) - 1) / int(leaves.size()));
    std::mt19937 rng(spec.seed * 131u + 7u);
    for (int i = 0; i < int(leaves.size()) && int(rows.size()) < spec.materialRows; ++i) {
        const int start = std::uniform_int_distribution<int>(0, spec.materials - 1)(rng);
        for (int k = 0; k < perLeaf && int(rows.size()) < spec.materialRows; ++k) {
            const int milli = std::uniform_int_distribution<int>(1, 2000)(rng);
            // Wraps round at the end of the material list: with 5 materials and start 4, a leaf
            // gets materials 5, 1 and 2.
            rows.append({ leaves[i], (start + k) % spec.materials + 1, double(milli) / 1000 });
        }
    }
    return rows;
}

QString paymentItemFormula(const TenderSpec& spec, int id)
{
    // The result item has no formula. A tender with a single payment item keeps that item as an
    // ordinary one.
    if (id == spec.paymentItems && id > 1)
        return {};
    // Depends on nothing but the spec and the ID, so both databases get the same text for an item.
    if (id == 1)
        return QStringLiteral("bqwc");
    // The chapter formulas come right after the first item.
    if (id - 1 <= spec.chapterFormulas)
        return QStringLiteral("ybbqwc*%1/100").arg(id);
    // The deducted items get a rate in thousandths: item 8 becomes "bqwc*9/1000", item 10
    // "bqwc*11/100".
    return id % 4 == 0 ? QStringLiteral("bqwc*%1/1000").arg(id % 50 + 1)
                       : QStringLiteral("bqwc*%1/100").arg(id % 30 + 1);
}

QList<int> measuredBillIds(const GeneratedTender& tender, const TenderSpec& spec, int period, int stage)
{
    // Seeded from the spec, the period and the stage, so a caller can ask for the same list again
    // and get the bills that were written, in whatever order the stages are handled.
    std::mt19937 rng(spec.seed * 7919u + unsigned(period) * 104729u + unsigned(stage));
    std::uniform_real_distribution<double> draw(0, 1);
    QList<int> ids;
    // Parents are skipped before a number is drawn. Draws lie from 0 up to but not including 1, so
    // a share of 0 picks no leaf and a share of 1 picks each one.
    for (const GeneratedBill& node : tender.bills)
        if (node.isLeaf && draw(rng) < spec.measuredShare)
            ids.append(node.id);
    return ids;
}

GeneratedTender writeTenderFolder(const QString& folder, const TenderSpec& spec)
{
    const GeneratedTender tender = generateLedger(spec);
    const QDir dir(folder);
    const QString mainFile = dir.filePath(QStringLiteral("Main.dat"));
    QFile::remove(mainFile);
    {
        // The inner block closes the database at its end, before storeEnciphered opens the same
        // file.
        SqlDatabase db = SqlDatabase::open(mainFile);
        writeLedger(db, tender);
        // writeLedger has committed its own transaction by now; this second one covers the
        // properties, payment items and materials.
        SqlTransaction transaction(db);
        const QString table = QStringLiteral("ProjProperties");
        writeProperty(db, table, 1, QStringLiteral("PhaseCount"), QString::number(spec.periods));
        writeProperty(db, table, 2, QStringLiteral("UpdateFlag"), QStringLiteral("1"));
        writeProperty(
            db, table, 3, QStringLiteral("AuditStatus"), QString::number(spec.periods > 0 ? spec.auditRounds : 0));
        // Agrees with writePeriod, which marks each period but the last as finally audited;
        // without periods it is 0, not -1.
        writeProperty(db, table, 4, QStringLiteral("FinalAuditCount"), QString::number(std::max(0, spec.periods - 1)));
        // A price of zero leaves out all three properties. Fifteen digits are asked for because
        // the default of six would turn 12345678 into "1.23457e+07".
        if (spec.contractPrice != 0) {
            writeProperty(db, table, 5, QStringLiteral("ContractPrice"), QString::number(spec.contractPrice, 'g', 15));
            writeProperty(
                db, table, 6, QStringLiteral("StartedSubsist"), QString::number(spec.contractPrice / 10, 'g', 15));
            writeProperty(
                db, table, 7, QStringLiteral("MaterialSubsist"), QString::number(spec.contractPrice / 20, 'g', 15));
        }
        writePaymentItems(db, spec);
        writeMaterials(db, tender, spec);
        transaction.commit();
    }
    for (int period = 1; period <= spec.periods; ++period)
        writePeriod(dir.filePath(QStringLiteral("Phase%1.dat").arg(period)), tender, spec, period);
    // Done after the period files are written, because the writers above work on plain databases.
    if (spec.stored) {
        storeEnciphered(mainFile);
        for (int period = 1; period <= spec.periods; ++period)
            storeEnciphered(dir.filePath(QStringLiteral("Phase%1.dat").arg(period)));
    }
    return tender;
}

GeneratedTender writeTenderFile(const QString& tenderFile, const TenderSpec& spec)
{
    // The folder and its files are deleted when this goes out of scope, also when an exception is
    // thrown on the way.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw EQmError(QStringLiteral("无法创建临时文件夹"), folder.errorString());
    const GeneratedTender tender = writeTenderFolder(folder.path(), spec);
    // The target's folder may not exist yet, and a file left from an earlier run is removed so
    // that the archive starts new.
    QDir().mkpath(QFileInfo(tenderFile).absolutePath());
    QFile::remove(tenderFile);
    zipFolder(folder.path(), tenderFile);
    return tender;
}
