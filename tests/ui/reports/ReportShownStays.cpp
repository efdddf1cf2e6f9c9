/*
 * Reports each recorded message as a failure of its own, with its text, then checks the recorded
 * progress, the page count and the selected template.
 */
#include "tests/ui/reports/ReportShownStays.h"

#include "controls/kit/tree/TExTreeNode.h"
#include "controls/kit/tree/TExTreeView.h"
#include "ui/reports/TReportsForm.h"

#include <gtest/gtest.h>

void ExpectReportShownStays(
    const ScriptedInteraction& user, TReportsForm& form, int pages, const QString& shown, const char* after)
{
    for (const ScriptedInteraction::Message& message : user.messages())
        ADD_FAILURE() << "said after " << after << ": " << message.text.toStdString();
    for (const ScriptedInteraction::Progress& progress : user.progress())
        EXPECT_NE(progress.what, QStringLiteral("show")) << "nothing is gathered: " << progress.text.toStdString();
    EXPECT_EQ(form.PageCount(), pages) << "the report shown before stays";
    // A null selection ends the function here, because the next line dereferences it.
    ASSERT_NE(form.extvReport().GetSelected(), nullptr);
    EXPECT_EQ(form.extvReport().GetSelected()->Text(), shown);
}
