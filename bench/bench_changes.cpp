// The used quantities of change bills as a measured quantity change draws on
// them, against the same bookkeeping on plain structures.
//   bgl.apply_selection: ApplySelection of a selection of 200 change orders
//                        (each drawing on its bill of the selection's code,
//                        the order's execution rate recomputed); the
//                        baseline looks the same 200 codes up in a
//                        std::unordered_map and does the same arithmetic on
//                        plain structs.
//   bgl.paste_one_code:  pasting a block of 20,000 change orders that all
//                        carry one code (each takes the next free "code[n]")
//                        into a tender without orders, against the same
//                        block with 20,000 codes of their own (the same
//                        rows, no code to count on). Goal: ratio at most 1.5.
#include "bench/BenchReport.h"
#include "measure/changes/IChangeOrderOwner.h"
#include "measure/changes/TBGLClipboard.h"
#include "measure/changes/TBGLData.h"
#include "measure/changes/TBGLSelectInfo.h"
#include "platform/SqlDatabase.h"
#include "project/storage/TUpdateDB.h"
#include "project/util/RoundUtils.h"
#include "project/util/UtilityLib.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <unordered_map>
#include <vector>

namespace
{

constexpr int kOrders = 1000;
constexpr int kBillsPerOrder = 4;
constexpr int kSelected = 200;

class Owner final : public IChangeOrderOwner
{
public:
    RoundingDigits ChangeOrderDigits() const override { return {}; }
    int ViewedPhase() const override { return 1; }
    std::optional<TLedgerBillInfo> FindLedgerBill(const QString&) const override { return std::nullopt; }
    int PostGetInfoJson(const QString&, const QStringList&, QString&) override { return -1; }
};

QString orderCode(int order)
{
    return QStringLiteral("BG-%1").arg(order, 4, 10, QLatin1Char('0'));
}

QString billCode(int bill)
{
    return QStringLiteral("%1-1").arg(203 + bill);
}

void generate(SqlDatabase& db)
{
    if (!TUpdateProjectDB().Update(db))
        throw std::runtime_error("schema");
    SqlTransaction transaction(db);
    SqlStatement order = db.prepare(QStringLiteral("INSERT INTO BGL (ID, Code, Name, TotalPrice, CreatePhaseID, "
                                                   "ExecutionRate, IsCloud) VALUES (?, ?, ?, ?, 1, 0, 0)"));
    SqlStatement bill = db.prepare(QStringLiteral("INSERT INTO BGBills (ID, BGID, B_Code, Name, Units, Price, "
                                                  "Quantity, TotalPrice, UsedQuantity) VALUES (?, ?, ?, ?, 'm3', ?, "
                                                  "1000, ?, 0)"));
    int billID = 0;
    for (int o = 1; o <= kOrders; ++o) {
        double total = 0;
        for (int b = 0; b < kBillsPerOrder; ++b) {
            const double price = 10 + b;
            bill.bindAll({ ++billID, o, billCode(b), QStringLiteral("清单%1").arg(billID), price, price * 1000 });
            bill.execute();
            total += price * 1000;
        }
        order.bindAll({ o, orderCode(o), QStringLiteral("变更令%1").arg(o), total });
        order.execute();
    }
    transaction.commit();
}

// The same bookkeeping on plain structures.
struct PlainBill {
    QString code;
    double price = 0;
    double used = 0;
};
struct PlainOrder {
    double total = 0;
    double rate = 0;
    std::vector<PlainBill> bills;
};

void plainApply(std::unordered_map<QString, PlainOrder>& orders, const QStringList& codes, const QStringList& nums,
    const QString& bCode, bool release)
{
    const RoundingDigits digits;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const auto it = orders.find(codes[i]);
        if (it == orders.end())
            continue;
        PlainOrder& order = it->second;
        for (PlainBill& bill : order.bills) {
            if (bill.code.compare(bCode, Qt::CaseInsensitive) != 0)
                continue;
            const double n = RoundQuantity(digits, ParseNumberText(nums[i]).value_or(0));
            bill.used = RoundQuantity(digits, release ? bill.used - n : bill.used + n);
            double executed = 0;
            for (const PlainBill& b : order.bills)
                executed += RoundTotalPrice(digits, b.used * b.price);
            order.rate = order.total != 0 ? AdvRoundTo(executed / order.total * 100, -2) : 0;
            break;
        }
    }
}

} // namespace

constexpr int kPastedOrders = 20000;

// A block of orders without bills, with one code or each with its own.
QByteArray pasteBlock(bool oneCode)
{
    QString orders;
    for (int i = 0; i < kPastedOrders; ++i)
        orders += QStringLiteral("<BGLNode Code=\"%1\" Name=\"变更\" TotalPrice=\"100\"/>")
                      .arg(oneCode ? QStringLiteral("BG-1") : orderCode(i));
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><BGLBlock_M><BGLBlockNodes>%1</BGLBlockNodes>"
                          "</BGLBlock_M>")
        .arg(orders)
        .toUtf8();
}

// A tender without change orders, made afresh for each paste.
struct EmptyTender {
    QTemporaryDir dir;
    SqlDatabase db { SqlDatabase::open(QDir(dir.path()).filePath(QStringLiteral("Main.dat"))) };
    Owner owner;
    TBGLData data { owner };
    EmptyTender()
    {
        if (!TUpdateProjectDB().Update(db))
            throw std::runtime_error("schema");
        data.Open(db);
    }
};

void benchPasteOneCode()
{
    const QByteArray oneCode = pasteBlock(true);
    const QByteArray ownCodes = pasteBlock(false);
    std::unique_ptr<EmptyTender> tender;
    size_t pasted = 0;
    const auto side = [&](const QByteArray& block) {
        return BenchSide {
            .run = [&tender, &pasted, &block] { pasted = TBGLClipboard(tender->data).PasteBlock(block, 1).size(); },
            .setup = [&tender] { tender = std::make_unique<EmptyTender>(); },
            .teardown = [&tender] { tender.reset(); },
        };
    };
    const BenchTimes times = bestAlternating(side(oneCode), side(ownCodes), 3);
    reportBench("bgl.paste_one_code", times.ours, times.base);
    noteBench("bgl.paste_one_code",
        QStringLiteral("goal ratio <= 1.5; %1 orders pasted (%2 in the last paste)")
            .arg(kPastedOrders)
            .arg(pasted)
            .toStdString());
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    SqlDatabase db = SqlDatabase::open(QDir(dir.path()).filePath(QStringLiteral("Main.dat")));
    generate(db);
    Owner owner;
    TBGLData data(owner);
    data.Open(db);

    QStringList codes;
    QStringList nums;
    for (int i = 0; i < kSelected; ++i) {
        codes.append(orderCode(1 + i * (kOrders / kSelected)));
        nums.append(QStringLiteral("1.5"));
    }
    TBGLSelectInfo none(billCode(1), QString(), QString(), 11, true, 0);
    TBGLSelectInfo take(billCode(1), QString(), QString(), 11, false, 300);
    take.SetBGLCodeText(codes.join(QLatin1Char(';')));
    take.SetBGLNumText(nums.join(QLatin1Char(';')));
    TBGLSelectInfo release(billCode(1), QString(), QString(), 11, true, 300);
    release.SetBGLCodeText(take.GetBGLCodeText());
    release.SetBGLNumText(take.GetBGLNumText());

    std::unordered_map<QString, PlainOrder> plain;
    for (int o = 1; o <= kOrders; ++o) {
        PlainOrder& order = plain[orderCode(o)];
        for (int b = 0; b < kBillsPerOrder; ++b) {
            order.bills.push_back({ billCode(b), 10.0 + b, 0 });
            order.total += (10.0 + b) * 1000;
        }
    }

    // Taking and giving back in turns keeps the figures where they were.
    bool taken = false;
    const double ours = bestSeconds(
        [&] {
            data.ApplySelection(taken ? release : none, taken ? none : take);
            taken = !taken;
        },
        21);
    bool plainTaken = false;
    const double base = bestSeconds(
        [&] {
            plainApply(plain, codes, nums, billCode(1), plainTaken);
            plainTaken = !plainTaken;
        },
        21);
    reportBench("bgl.apply_selection", ours, base);
    noteBench("bgl.apply_selection",
        QStringLiteral("goal ratio <= 5; %1 codes over %2 orders of %3 bills")
            .arg(kSelected)
            .arg(kOrders)
            .arg(kBillsPerOrder)
            .toStdString());
    benchPasteOneCode();
    return 0;
}
