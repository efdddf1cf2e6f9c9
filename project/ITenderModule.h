#pragma once

#include <QString>
#include <functional>
#include <vector>

// A data module of a tender or of one of its periods, as the open and save
// sequences of its owner see it. The module knows its owner and the
// connection it works on; the owner calls it at the module's fixed place in
// each sequence.
class ITenderModule
{
public:
    virtual ~ITenderModule() = default;
    // Loads the module's tables.
    virtual void openModule() = 0;
    // Writes the module's changes back into its database.
    virtual void saveModule() = 0;
};

// One step of an open or save sequence: the position of the status-bar
// progress (0 to 200) when the step starts, the status text (empty keeps the
// text of the step before) and the work.
struct TenderStep {
    int progress = 0;
    QString text;
    std::function<void()> run;
};

using TenderSteps = std::vector<TenderStep>;

// Runs the steps in order; with showProgress each step first moves the
// status-bar progress. An exception ends the run and reaches the caller.
void runTenderSteps(const TenderSteps& steps, bool showProgress);

// The step that opens or saves a module.
TenderStep openStep(int progress, ITenderModule& module, QString text = {});
TenderStep saveStep(int progress, ITenderModule& module, QString text = {});
