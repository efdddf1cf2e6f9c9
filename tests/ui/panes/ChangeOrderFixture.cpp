/*
 * Fills an open tender with a fixed set of change orders and makes a second tender for tests that
 * work across two. The orders are written before their bills, and each bill names its order
 * through BGID, so the ids have to agree between the two sets. The second tender is written to the
 * projects folder and opened from there, which lets a test close it and read the same file again.
 */
#include "tests/ui/panes/ChangeOrderFixture.h"

#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "measure/changes/TBGLData.h"
#include "measure/changes/TBGLModule.h"
#include "project/manager/TTenderListRow.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tools/TenderGenerator.h"

#include <QVariant>

namespace
{

// Appends one row and posts it, so the row is complete before the next one starts. Fields that are
// not listed are not written, which is how an order comes to have no memos or no type.
void appendRow(TRecordSet& set, std::initializer_list<std::pair<const char*, QVariant>> values)
{
    set.Append();
    for (const auto& [name, value] : values)
        set.FieldByName(QLatin1String(name)).SetAsVariant(value);
    set.Post();
}

} // namespace

void AddChangeOrders(TBGLData& data)
{
    TRecordSet& orders = data.cdsBGL();
    appendRow(orders,
        { { "ID", 1 }, { "Code", QStringLiteral("BG-001") }, { "Name", QStringLiteral("路基加宽") },
            { "TotalPrice", 21600.0 }, { "Pos_Reason", QStringLiteral("K1+200～K1+450 左侧路基加宽") },
            { "Direction", QStringLiteral("增加挖方1200m3、填方800m3") },
            { "ApprovalCode", QStringLiteral("交建〔2025〕12号") }, { "DrawingCode", QStringLiteral("S2-3-1") },
            { "BGLType", QStringLiteral("较大") }, { "CreatePhaseID", 1 }, { "ExecutionRate", 17.36 },
            { "IsCloud", false } });
    appendRow(orders,
        { { "ID", 2 }, { "Code", QStringLiteral("BG-002") }, { "Name", QStringLiteral("涵洞接长") },
            { "TotalPrice", 34200.0 }, { "Pos_Reason", QStringLiteral("K2+080 盖板涵") },
            { "BGLType", QStringLiteral("一般") }, { "CreatePhaseID", 2 }, { "ExecutionRate", 0.0 },
            { "IsCloud", true }, { "WebID", 77 } });
    appendRow(orders,
        { { "ID", 3 }, { "Code", QStringLiteral("BG-003") }, { "Name", QStringLiteral("边沟加深") },
            { "TotalPrice", 0.0 }, { "CreatePhaseID", 2 }, { "IsCloud", false } });

    TRecordSet& bills = data.cdsBGBills();
    appendRow(bills,
        { { "ID", 1 }, { "BGID", 1 }, { "B_Code", QStringLiteral("203-1-a") }, { "Name", QStringLiteral("挖土方") },
            { "Units", QStringLiteral("m3") }, { "Price", 12.5 }, { "Quantity", 1200.0 }, { "TotalPrice", 15000.0 },
            { "UsedQuantity", 300.0 } });
    appendRow(bills,
        { { "ID", 2 }, { "BGID", 1 }, { "B_Code", QStringLiteral("204-1-b") },
            { "Name", QStringLiteral("利用土方填筑") }, { "Units", QStringLiteral("m3") }, { "Price", 8.25 },
            { "Quantity", 800.0 }, { "TotalPrice", 6600.0 }, { "UsedQuantity", 0.0 } });
    appendRow(bills,
        { { "ID", 3 }, { "BGID", 2 }, { "B_Code", QStringLiteral("420-1") },
            { "Name", QStringLiteral("钢筋混凝土盖板涵") }, { "Units", QStringLiteral("m") }, { "Price", 2850.0 },
            { "Quantity", 12.0 }, { "TotalPrice", 34200.0 }, { "UsedQuantity", 0.0 } });
    // The views were empty when the rows came: a move of the order view puts
    // both cursors on their rows again.
    data.cdsBGLView().Last();
    // Last and then First makes the cursor move; First alone might find it on the first row
    // already.
    data.cdsBGLView().First();
}

TBGLData& ChangeOrdersOf(TProjectData& tender)
{
    return TBGLModule::Of(tender)->Data();
}

std::unique_ptr<TProjectData> OpenOtherTender()
{
    // The seed is fixed, so each run writes the same tender, and a test can rely on its contents.
    TenderSpec spec;
    spec.bills = 120;
    spec.seed = 26;
    spec.periods = 1;
    spec.auditRounds = 1;
    writeTenderFile(GetProjectsPath() + QStringLiteral("{OTHER}"), spec);
    return ReopenOtherTender();
}

std::unique_ptr<TProjectData> ReopenOtherTender()
{
    auto tender = std::make_unique<TProjectData>();
    TTenderListRecord record;
    // An id and a name of its own keep this tender distinct from the one opened beside it. The
    // file name has to be the one written above.
    record.ID = 2;
    record.Name = QStringLiteral("另一标段");
    record.FileName = QStringLiteral("{OTHER}");
    tender->Open(record);
    return tender;
}
