#include "project/tender/ITenderModule.h"

#include "platform/UserInteraction.h"

void runTenderSteps(const TenderSteps& steps, bool showProgress)
{
    QString text;
    for (const TenderStep& step : steps) {
        if (!step.text.isEmpty())
            text = step.text;
        if (showProgress)
            ShowProgress(step.progress, text);
        if (step.run)
            step.run();
    }
}

TenderStep openStep(int progress, ITenderModule& module, QString text)
{
    return { progress, std::move(text), [&module] { module.openModule(); } };
}

TenderStep saveStep(int progress, ITenderModule& module, QString text)
{
    return { progress, std::move(text), [&module] { module.saveModule(); } };
}
