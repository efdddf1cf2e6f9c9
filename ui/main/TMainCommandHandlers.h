#pragma once

#include <QString>
#include <functional>

class QUrl;
class QWidget;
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
    // selected is shown and takes the keys. A failed save leaves the tab
    // open.
    void CloseProject();
    // "保存项目".
    void SaveProject();
    // "导出0号台账文件" (".ctf") and "导出总包基准文件" (".sbf"): the tender
    // saved, then its tender export written to a file the user picks.
    void ExportTenderFile(const QString& extension);
    // "导入0号台账文件" (".ctf"): the ledger of the tender inside the file
    // replaces this tender's, whose frames then take its display settings.
    void ImportLedgerFile();
    // "导入算量软件0号台账接口数据" (".dmf").
    void ImportTakeOffFile();
    // "导入标段文件的本期合同计量" (".mtf"): the contract quantities of a
    // period and stage of another tender file (asked for in the
    // period-and-role dialog) into the viewed stage.
    void ImportStageFile();
    // "上报" and "批复": the tender saved, then its submission or reply file
    // written, once more when the first try fails.
    void SubmitOrReply(bool reply);
    // "导出清单Json数据".
    void ExportBillsJson();
    // "项目属性" of the active tender.
    void ProjectProperties();
    // "选项", then the auto-save follows the options whatever the result.
    void Options();
    // "帮助中心" (F1): the help file shipped with the program.
    void HelpCentre();
    void About();

    // "标段划分": the partition tool lives in a library above this one; the
    // program sets it at start. The command is off while none is set.
    using PartitionTool = std::function<void(QWidget* owner)>;
    static void SetPartitionTool(PartitionTool tool);
    static bool HasPartitionTool();

    // How a file or page is opened (the desktop's viewer; tests replace it).
    using UrlOpener = std::function<void(const QUrl& url)>;
    void SetUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

private:
    // The tender of the selected tab; raises when the tender list is shown.
    TProjectData& activeTender() const;
    TProjectData* activeTenderOrNull() const;

    TMainForm& m_window;
    UrlOpener m_openUrl;
};
