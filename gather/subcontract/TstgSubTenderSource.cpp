/*
 * Leads a visitor through the measurement trees of the selected tenders, one at a time. ForEach
 * looks up each ID in the tender list and passes on the tree of the tender already open, or else
 * opens the file for that one visit.
 */
#include "gather/subcontract/TstgSubTenderSource.h"

#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "platform/QmError.h"
#include "project/manager/TProjectManagerData.h"
#include "project/manager/TenderListNames.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"

#include <memory>

namespace
{

constexpr int kTenderType = 1;

std::unique_ptr<TProjectData> openFromFile(const TTenderListRow& row)
{
    // The name is appended to the projects folder below, so one that is not a plain file name is
    // refused before a path is built from it.
    if (!IsPlainListFileName(row.FileName))
        throw EQmError(QStringLiteral("标段[%1]的标段文件名无效，无法汇总。").arg(row.Name), row.FileName);
    auto tender = std::make_unique<TProjectData>();
    tender->OpenToPhase(GetProjectsPath() + row.FileName, -1);
    return tender;
}

} // namespace

const TMeasureBillsIDTree& TstgSubTenderSource::MeasureTreeOf(const TProjectData& tender)
{
    TMeasureModule* measure = TMeasureModule::Of(tender);
    if (!measure || !measure->MeasureData())
        throw EQmError(QStringLiteral("标段[%1]没有打开计量台账，无法汇总。").arg(tender.Name()));
    return measure->MeasureData()->Tree();
}

void TstgSubTenderSource::ForEach(const QList<int>& ids, const Progress& progress, const Visit& visit)
{
    for (int id : ids) {
        const std::optional<TTenderListRow> row = GetProjectManagerData().GetRow(id);
        if (!row || row->Type != kTenderType)
            continue;
        // Progress may be left unset; calling an empty std::function would throw. visit is called
        // without such a test, so it has to be set.
        if (progress)
            progress(row->Name);
        if (TProjectData* open = GetOpenProjectManager().FindProject(id)) {
            visit(id, row->Name, MeasureTreeOf(*open));
            continue;
        }
        // Owned for this pass of the loop: the tree given to visit dies with it, so a visitor must
        // copy what it needs.
        const std::unique_ptr<TProjectData> tender = openFromFile(*row);
        visit(id, row->Name, MeasureTreeOf(*tender));
    }
}
