// 材料价格调整计算表 reprinted for an earlier period reads as it did when
// that period was certified: a tender typed as a user types it (the template
// ledger with a concrete bill), period 1 measured without any material of
// the price adjustment and approved, then period 2 adding cement on the
// concrete. The form is written as PDF and read back by poppler; the PDFs
// and PNGs of its pages go under build/shots/material_reprint/.

#include "dataset/TndDataView.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/materials/TDetailGLData.h"
#include "measure/materials/TMaterialModules.h"
#include "measure/materials/TProjectGLData.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "printcom/output/TReportPdf.h"
#include "printcom/template/TPrintComXML.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TDetailGLRecord.h"
#include "project/records/TProjectGLRecord.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "project/util/DealPaymentText.h"
#include "reports/TMemoryReportManager.h"
#include "reports/TReportArchiver.h"
#include "reports/TReportPrepare.h"
#include "reports/TTemplateNode.h"
#include "reports/memory/MemoryReportProgram.h"
#include "tests/reports/memory/ReportTenderFixture.h"
#include "tests/reports/templates/LedgerTyping.h"
#include "tests/reports/templates/PrintedText.h"
#include "tests/reports/templates/TemplateCheck.h"
#include "tests/support/ListedTender.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>

namespace
{

const QString kShots = QStringLiteral(QM_SHOTS_DIR "/material_reprint");
const QString kForm = QStringLiteral("材料价格调整计算表");

// C30 concrete under 1-4-8 结构混凝土工程, taking 0.4 t of cement a cubic
// metre; cement at a base price of 400 with a risk range of 5 %.
const TypedBill kConcrete { "410-2-a", "C30混凝土", "m3", 680, 3200, 3, 7 };
constexpr double kCementPerCubicMetre = 0.4;

class MaterialReprint : public ReportTender
{
protected:
    MaterialReprint()
    {
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_DATA_SOURCE_DIR "/Template.xls"), GetTemplateXlsPath()));
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_DATA_SOURCE_DIR "/DealPayment.txt"), dealPaymentTxtPath()));
        RegisterProgramReportModules(manager);
        tender = OpenNewListedTender(QStringLiteral("{MATERIALS}"), QStringLiteral("CL-1合同段"));
    }

    TProjectGLData& materials() { return TMaterialModule::Of(*tender)->ProjectGL(); }

    void measureConcrete(double quantity)
    {
        TndDataView& view = TMeasureModule::Of(*tender)->MeasureData()->ndvBillsMeasure();
        const int row = view.IndexOfRecord(TLedgerModules::Of(*tender)->BillsData().FindRecord(concrete));
        view.SetCellText(row, view.FindColumn(QStringLiteral("CurDealQuantity"))->Index(), QString::number(quantity));
    }

    // The period's report, audited in one round and approved.
    void approve(int period)
    {
        tender->SaveProject();
        tender->LockForReply();
        tender->AddAuditToOpenPhases();
        tender->SwitchPhase(period);
        tender->LockForSubmit();
    }

    // Cement typed into the price adjustment page, with the information
    // price of the period, on the concrete.
    void addCement(const char* infoPrice)
    {
        TndDataView& view = materials().ndvProjectGL();
        TndDataRecord* row = view.AddRecord();
        for (const auto& [column, text] : { std::pair { "Code", "1" }, std::pair { "Name", "水泥" },
                 std::pair { "Units", "t" }, std::pair { "BasePrice", "400" }, std::pair { "RiskRange", "5" },
                 std::pair { "InfoPrice", infoPrice } })
            view.SetCellText(
                view.IndexOfRecord(row), view.FindColumn(QLatin1String(column))->Index(), QString::fromUtf8(text));
        TDetailGLData& uses = TMaterialModule::Of(*tender)->DetailGL();
        uses.AddMaterials(concrete, { materials().FindRecord(1) });
        for (TDetailGLRecord* use : uses.GetBillsMaterials(concrete))
            use->Quantity()->SetAsFloat(kCementPerCubicMetre);
    }

    // The form laid out for the viewed period as the report window lays it
    // out, written as PDF with its pages as PNGs; the text poppler reads.
    QString printed(const QString& shot)
    {
        tender->PrepareReportData(true);
        TReportPrepare prepare(*tender);
        TemplateCheckContext context { *tender, manager, prepare, ui };
        const QString file = QStringLiteral(QM_PACKED_TEMPLATES "/") + kForm + QStringLiteral(".srt");
        TReportArchiver archiver;
        archiver.OpenArchive(file);
        EXPECT_EQ(
            CheckTemplate(archiver.ExtractDocument(), TTemplateNode(file).HeaderText, context, report), QStringList());
        return PdfText(PdfWithShots(report, kShots, shot));
    }

    std::unique_ptr<TProjectData> tender;
    TMemoryReportManager manager;
    TPrintComXML report;
    int concrete = 0;
};

// The line of the text that holds the word, trimmed; empty when none.
QString lineWith(const QString& text, const QString& word)
{
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.contains(word))
            return line.trimmed();
    return {};
}

// Period 2 lists cement with its adjustment, 25 t at a valid difference of
// 40 (460 - 400 - 20): 1,000.00. Reprinted for period 1, which held no
// material, the form says so again and lists no cement.
TEST_F(MaterialReprint, AMaterialAddedLaterIsNoRowOfAnEarlierPeriod)
{
    ASSERT_TRUE(tender->IsNewFile());
    concrete = TypeLedgerBill(*tender, kConcrete);
    OpenNewPeriod(*tender);
    measureConcrete(25);
    materials().CalculatePriceMargin();
    approve(1);
    OpenNewPeriod(*tender);
    addCement("460");
    measureConcrete(62.5);
    materials().CalculatePriceMargin();
    tender->SaveProject();
    ASSERT_EQ(tender->PhaseIndex(), 2);
    ASSERT_DOUBLE_EQ(materials().FindRecord(1)->PM_TotalPrice()->AsFloat(), 1000);

    const QString now = printed(QStringLiteral("第2期"));
    EXPECT_TRUE(lineWith(now, QStringLiteral("水泥")).endsWith(QStringLiteral("1,000.00"))) << now.toStdString();
    EXPECT_TRUE(lineWith(now, QStringLiteral("合计")).endsWith(QStringLiteral("1,000.00")));
    EXPECT_FALSE(now.contains(QStringLiteral("本期无调差材料")));

    tender->SwitchPhase(1);
    const QString reprint = printed(QStringLiteral("第1期"));
    EXPECT_TRUE(reprint.contains(QStringLiteral("本期无调差材料"))) << reprint.toStdString();
    EXPECT_FALSE(reprint.contains(QStringLiteral("水泥"))) << reprint.toStdString();
}

} // namespace
