#pragma once

#include "project/manager/TTenderListRow.h"

#include <QString>

class TSignOnlineReportsForm;

// What the tender list's online commands need to run as a user runs them: a
// generated tender of three periods under "我的项目" (the third still under
// audit) and the program's templates folder with one template. The tender
// modules are installed for the scene's lifetime; the service is the test's.
class SignCommandScene
{
public:
    SignCommandScene();
    ~SignCommandScene();
    SignCommandScene(const SignCommandScene&) = delete;
    SignCommandScene& operator=(const SignCommandScene&) = delete;

    // The one template of the folder.
    static const QString ReportName;
    // The tender's row in the tender list: list ID 5, cloud tender 22.
    const TTenderListRow& Tender() const { return m_tender; }

private:
    TTenderListRow m_tender;
};

// Clicks the item of the template of that name in the signing window's tree,
// as a user does.
void ClickSignTemplate(TSignOnlineReportsForm& form, const QString& name);
