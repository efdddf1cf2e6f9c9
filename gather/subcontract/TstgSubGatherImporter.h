#pragma once

#include "project/imports/ISubGatherImporter.h"

// Imports the sub-contract gather files into the viewed stage of the open
// tender: the contract measure of the stage is replaced by the file's, the
// quantity-change measure is left alone. Every file is read and matched
// against the tender in full before the stage is touched, so a file that
// cannot be read, or a ".sgf" whose base items the tender does not have,
// leaves the tender as it was.
class TstgSubGatherImporter final : public ISubGatherImporter
{
public:
    // ".sgf": the base leaves take their DealQuantity; rows of parents and of
    // items only the sub tenders have are ignored. Base IDs that are no leaf
    // bill of this tender (or name another bill) are listed and nothing is
    // imported.
    void ImportToStage(TProjectData& tender, const QString& sgfFile) override;
    // ".sgfg": each row goes to the first leaf of the measurement tree with
    // the same number, name and unit; the rows without one are listed after
    // the import.
    void ImportToProject(TProjectData& tender, const QString& sgfgFile) override;
    // The workbook form: the first row names the columns "清单编号", "名称",
    // "单位", "单价" and "合同计量"; rows without a number are skipped.
    void ImportExcel(TProjectData& tender, const QString& workbook) override;
};

// Makes the open tender's import commands use this importer.
void InstallSubGatherImporter();
