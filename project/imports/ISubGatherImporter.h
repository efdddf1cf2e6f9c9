#pragma once

#include <QString>

class TProjectData;

// The importers of the sub-contract gather files (".sgf", ".sgfg") and of
// their Excel form, as the open tender's import commands call them. The
// gather subsystem implements and installs them; until it does, the commands
// tell the user that the import is not available.
class ISubGatherImporter
{
public:
    virtual ~ISubGatherImporter() = default;
    // Clears the viewed stage's contract measure and sets the leaf
    // quantities from the ".sgf" file. Errors propagate.
    virtual void ImportToStage(TProjectData& tender, const QString& sgfFile) = 0;
    // Imports the quantities of a ".sgfg" file into the viewed stage,
    // matching bills by B_Code, Name, Units and Price, and lists the items
    // it could not match.
    virtual void ImportToProject(TProjectData& tender, const QString& sgfgFile) = 0;
    // The same from the Excel form of the gather (five columns).
    virtual void ImportExcel(TProjectData& tender, const QString& workbook) = 0;
};

// The installed importer (not owned); nullptr when none.
ISubGatherImporter* subGatherImporter();
// Installs one and returns the one installed before.
ISubGatherImporter* installSubGatherImporter(ISubGatherImporter* importer);
