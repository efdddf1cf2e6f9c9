#pragma once

#include "platform/UserInteraction.h"

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

// The user-interaction seam over real windows: message boxes with the
// program's titles owned by the active window, file and folder dialogs, the
// progress window and the main window's status bar. main() installs it.
class TWindowInteraction final : public IUserInteraction
{
public:
    // Where status-bar progress goes (the main window sets it; nothing is
    // shown before).
    using StatusProgress = std::function<void(int position, const QString& text)>;
    void SetStatusProgress(StatusProgress sink) { m_status = std::move(sink); }

    void showProgressHint(const QString& text, int maximum, const QString& subText, int subMaximum) override;
    void closeProgressHint() override;
    void hideProgressHint() override;
    void updateProgress(const QString& text, int value, int textMode, int gaugeMode) override;
    void showStatusProgress(int position, const QString& text) override;
    bool progressCancelled() override;
    void beginCancellableWait(const QString& text) override;
    void endCancellableWait() override;
    std::optional<QString> selectOpenFile(const QString& filter, const QString& startFolder) override;
    std::optional<QStringList> selectOpenFiles(const QString& filter, const QString& startFolder) override;
    std::optional<QString> selectSaveFile(
        const QString& presetName, const QString& defaultExt, const QString& filter) override;
    std::optional<QString> selectFolder(const QString& startFolder, const QString& title) override;

protected:
    bool showMessage(Kind kind, const QString& title, const QString& text) override;
    SaveAnswer showSaveQuestion(const QString& title, const QString& text) override;

private:
    StatusProgress m_status;
    // Waits begun and not yet ended, and whether the outermost one opened
    // the progress window (and so closes it).
    int m_waits = 0;
    bool m_waitOpenedWindow = false;
};

// The box of the question whether to save first: "保存" (the default),
// "不保存" and "取消", which Escape and the close button answer.
std::unique_ptr<QMessageBox> MakeSaveQuestionBox(const QString& title, const QString& text, QWidget* parent);
// The answer of that box once it was closed with a button.
SaveAnswer SaveQuestionAnswer(const QMessageBox& box);

// A filter as the program writes it ("caption(*.ext)|*.ext" pairs joined by
// "|", patterns of one pair separated by ";") as a file dialog takes it: one
// entry per pair, "caption (*.a *.b)", joined by ";;". "*.*" matches every
// file.
QString ToDialogFilter(const QString& filter);
// The first extension of the dialog filter entry (".xls" of "Excel文件 (*.xls)");
// empty for "*".
QString FilterEntryExtension(const QString& entry);
