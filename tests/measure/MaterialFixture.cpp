/*
 * Writes a generated tender into the projects folder, opens it as a listed tender with the modules
 * installed, and gives tests short routes to its materials, detail rows and stage data. Texts are
 * typed and displayed through the material view, while the figures to compare with come by SQL
 * from the tender's main and period connections. The accessors work on the tender that open()
 * stores, so open() has to run first. A further open() replaces that tender, and references taken
 * before it must not be used afterwards.
 */
#include "tests/measure/MaterialFixture.h"
#include "tests/support/ListedTender.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "measure/TenderModules.h"
#include "measure/materials/TDetailGLData.h"
#include "measure/materials/TMaterialModules.h"
#include "measure/materials/TProjectGLData.h"
#include "measure/measurement/TMeasureModules.h"
#include "platform/SqlDatabase.h"
#include "project/records/TProjectGLRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace
{

const QString kTenderFile = QStringLiteral("{GL}");

} // namespace

TenderSpec MaterialTender::Spec(int periods)
{
    TenderSpec spec;
    spec.bills = 400;
    spec.seed = 11;
    spec.periods = periods;
    spec.measuredShare = 0.6;
    spec.materials = 6;
    spec.materialRows = 500;
    return spec;
}

MaterialTender::MaterialTender(const TenderSpec& tenderSpec)
    : spec(tenderSpec)
{
    PrepareTenderFolders();
    generated = writeTenderFile(GetProjectsPath() + kTenderFile, spec);
    InstallTenderModules();
}

MaterialTender::~MaterialTender()
{
    // Left to member destruction, the tender would go after this body, when the modules are
    // already uninstalled.
    tender.reset();
    UninstallTenderModules();
}

TProjectData& MaterialTender::open()
{
    // Assigning alone would open the second tender while the first still exists; the reset ends
    // the first one beforehand.
    tender.reset();
    tender = OpenListedTender(kTenderFile, QStringLiteral("调差标段"));
    return *tender;
}

TProjectData& MaterialTender::saveAndReopen()
{
    tender->SaveProject();
    return open();
}

TMaterialModule& MaterialTender::module() const
{
    return *TMaterialModule::Of(*tender);
}

TProjectGLData& MaterialTender::materials() const
{
    return module().ProjectGL();
}

TDetailGLData& MaterialTender::rows() const
{
    return module().DetailGL();
}

TStageData& MaterialTender::stage() const
{
    return *TMeasureModule::Of(*tender)->StageData();
}

TProjectGLRecord& MaterialTender::material(int id) const
{
    TProjectGLRecord* record = materials().FindRecord(id);
    if (!record)
        throw std::runtime_error("no material " + std::to_string(id));
    return *record;
}

void MaterialTender::typeMaterial(TProjectGLRecord& material, const char* column, const QString& text)
{
    TndDataView& view = materials().ndvProjectGL();
    view.SetCellText(view.IndexOfRecord(&material), view.FindColumn(QLatin1String(column))->Index(), text);
}

QString MaterialTender::displayMaterial(TProjectGLRecord& material, const char* column) const
{
    TndDataView& view = materials().ndvProjectGL();
    return view.GetDisplayText(view.IndexOfRecord(&material), view.FindColumn(QLatin1String(column))->Index());
}

TProjectGLRecord& MaterialTender::appendMaterial()
{
    return *static_cast<TProjectGLRecord*>(materials().ndvProjectGL().AddRecord());
}

QVariant MaterialTender::glPrice(int glID, int period, const QString& column)
{
    // An SQL parameter cannot stand for a column name, so the name goes into the text and has to
    // be a real column of GLPrice.
    const std::optional<QVariant> value = tender->GetConnection().scalar(
        QStringLiteral("SELECT %1 FROM GLPrice WHERE GLID = ? AND PhaseID = ?").arg(column), { glID, period });
    return value ? *value : QVariant();
}

double MaterialTender::storedGatherQuantity(int billsID)
{
    // The table follows the viewed stage, so the same bill can give another quantity after a
    // switch of stages.
    const QString table = TPhaseData::GetStageTableName(tender->PhaseData().StageIndex());
    const std::optional<QVariant> value = tender->PhaseData().GetConnection().scalar(
        QStringLiteral("SELECT GatherQuantity FROM %1 WHERE BillsID = ?").arg(table), { billsID });
    return value ? value->toDouble() : 0;
}

double MaterialTender::expectedQuantitySum(int glID)
{
    double sum = 0;
    SqlStatement detail
        = tender->GetConnection().prepare(QStringLiteral("SELECT BillsID, Quantity FROM DetailGL WHERE GLID = ?"));
    detail.bind(1, glID);
    // Result columns count from 0, though the parameter above counts from 1. Two rows with
    // Quantity 2 and 0.5 on bills with gather quantities 10 and 4 give 2 x 10 + 0.5 x 4 = 22; a
    // bill without a stage row adds 0.
    while (detail.step())
        sum += detail.real(1) * storedGatherQuantity(int(detail.int64(0)));
    return sum;
}
