#pragma once

#include <QString>

class TMainCommands;
class TMainForm;
class TProjectData;

// What the main window's commands do, and their tests of the tender's state.
// The main window registers them on its command table.
class TMainCommandHandlers
{
public:
    explicit TMainCommandHandlers(TMainForm& window);

    void Register(TMainCommands& commands);

    // "关闭项目": saves the active tender and closes its tab; the tab now
    // selected is shown. A failed save leaves the tab open.
    void CloseProject();
    // "保存项目".
    void SaveProject();
    // "导出0号台账文件" (".ctf") and "导出总包基准文件" (".sbf"): the tender
    // saved, then its tender export written to a file the user picks.
    void ExportTenderFile(const QString& extension);
    // "上报" and "批复": the tender saved, then its submission or reply file
    // written, once more when the first try fails.
    void SubmitOrReply(bool reply);
    // "导出清单Json数据".
    void ExportBillsJson();
    // "项目属性" of the active tender.
    void ProjectProperties();
    // "选项", then the auto-save follows the options whatever the result.
    void Options();
    void HelpCentre();
    void About();

private:
    // The tender of the selected tab; raises when the tender list is shown.
    TProjectData& activeTender() const;
    TProjectData* activeTenderOrNull() const;

    TMainForm& m_window;
};

// The question before a file of that name is replaced.
QString ReplaceFileQuestion(const QString& path);
