/*
 * Turns open and save sequences into lists of steps and runs them in order. The owner of a
 * sequence builds its list with openStep and saveStep, or with steps of its own, and hands it to
 * runTenderSteps.
 */
#include "project/tender/ITenderModule.h"

#include "platform/UserInteraction.h"

void runTenderSteps(const TenderSteps& steps, bool showProgress)
{
    // Kept across the loop so that a step without text shows the last one given: texts "A", "",
    // "B" show as A, A, B.
    QString text;
    for (const TenderStep& step : steps) {
        if (!step.text.isEmpty())
            text = step.text;
        if (showProgress)
            ShowProgress(step.progress, text);
        // A step may only move the progress; calling an empty std::function would throw.
        if (step.run)
            step.run();
    }
}

QString TenderOpenStepName(int progress)
{
    switch (progress) {
    case 5:
        return QStringLiteral("unpack");
    case 10:
        return QStringLiteral("main database");
    case 15:
        return QStringLiteral("upgrade");
    case 20:
        return QStringLiteral("properties");
    case 25:
        return QStringLiteral("ledger");
    case 65:
        return QStringLiteral("bookmarks");
    case 70:
        return QStringLiteral("contract bills");
    case 80:
        return QStringLiteral("payment items");
    case 90:
        return QStringLiteral("period");
    case 140:
        return QStringLiteral("materials, change orders");
    case 160:
        return QStringLiteral("signers");
    case 180:
        return QStringLiteral("period totals");
    case 190:
        return QStringLiteral("other items");
    default:
        return QString::number(progress);
    }
}

TenderStep openStep(int progress, ITenderModule& module, QString text)
{
    // The step holds a reference, so the module must outlive the list of steps.
    return { progress, std::move(text), [&module] { module.openModule(); } };
}

TenderStep saveStep(int progress, ITenderModule& module, QString text)
{
    return { progress, std::move(text), [&module] { module.saveModule(); } };
}
