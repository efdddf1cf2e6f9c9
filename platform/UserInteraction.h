#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The answers to whether an open tender is saved before a command takes it
// from its file: "保存", "不保存" or "取消".
enum class SaveAnswer { Save, DontSave, Cancel };

// The one seam through which the data side talks to the user: message boxes,
// questions, progress and file pickers. The main window installs an
// implementation over real dialogs; tests install a scripted one; without
// either, ConsoleInteraction writes to stderr and answers every question "no".
class IUserInteraction
{
public:
    enum class Kind { Warning, Error, Question, Confirm, Info };

    virtual ~IUserInteraction() = default;

    // Shows a modal box. For Question (OK/Cancel) and Confirm (Yes/No) the
    // result is true for OK/Yes; for the other kinds it is true once closed.
    // An open progress window is hidden first, whatever the implementation:
    // no box stands behind it, and the box that ends a command leaves no
    // "please wait" on screen. Work that goes on after the box (a question
    // answered) shows it again with its next progress report.
    // While a MessageBatchScope is open, a warning, error or information
    // shown already in it is not shown again (answering true).
    bool message(Kind kind, const QString& title, const QString& text);

    // A question with the buttons "保存", "不保存" and "取消" (Escape
    // cancels); the progress window is put away first, as for message.
    SaveAnswer askSave(const QString& title, const QString& text)
    {
        hideProgressHint();
        return showSaveQuestion(title, text);
    }

    // The single progress window of long commands.
    virtual void showProgressHint(const QString& text, int maximum, const QString& subText, int subMaximum) = 0;
    virtual void closeProgressHint() = 0;
    // Hides the open progress window until the work reports progress again
    // (updateProgress) or opens a new one; nothing when none is open.
    virtual void hideProgressHint() { }
    // textMode 1 appends a hint line, 2 rewrites the last one; gaugeMode 1
    // adds value to the gauge, 2 sets it. Nothing happens when no window shows.
    virtual void updateProgress(const QString& text, int value, int textMode, int gaugeMode) = 0;
    // The main window's status-bar progress and first panel text.
    virtual void showStatusProgress(int position, const QString& text) = 0;
    // Whether the user asked the progress window's work to stop; work that
    // can stop (a web call) asks while it waits. False where none can ask.
    virtual bool progressCancelled() { return false; }
    // A wait the user may cancel (a web call): from begin to end the progress
    // window (text when none is open) offers a cancel and is the only window
    // that takes input; progressCancelled tells whether the user pressed it.
    virtual void beginCancellableWait(const QString& /*text*/) { }
    virtual void endCancellableWait() { }

    // File and folder pickers; nullopt when the user cancels. filter is a
    // filter text as MakeFileFilter builds it; the open pickers start in
    // startFolder, the save picker in the folder of presetName.
    virtual std::optional<QString> selectOpenFile(const QString& filter, const QString& startFolder) = 0;
    virtual std::optional<QStringList> selectOpenFiles(const QString& filter, const QString& startFolder) = 0;
    virtual std::optional<QString> selectSaveFile(
        const QString& presetName, const QString& defaultExt, const QString& filter)
        = 0;
    virtual std::optional<QString> selectFolder(const QString& startFolder, const QString& title) = 0;

protected:
    // The box itself, once message has put the progress window away.
    virtual bool showMessage(Kind kind, const QString& title, const QString& text) = 0;
    // The three-answer box once the progress window is away. Where nobody
    // can answer it is "取消": nothing goes on that the user did not choose.
    virtual SaveAnswer showSaveQuestion(const QString& title, const QString& text)
    {
        showMessage(Kind::Info, title, text);
        return SaveAnswer::Cancel;
    }
};

// The installed implementation (the seam IUserInteraction* of the
// SeamContext); ConsoleInteraction until one is installed.
IUserInteraction& userInteraction();

// Installs an implementation (not owned) and returns the previous one; nullptr
// goes back to the console fallback.
IUserInteraction* installUserInteraction(IUserInteraction* ui);

// Restores the previous implementation when it leaves scope.
class UserInteractionScope
{
public:
    explicit UserInteractionScope(IUserInteraction& ui)
        : m_previous(installUserInteraction(&ui))
    {
    }
    ~UserInteractionScope() { installUserInteraction(m_previous); }
    UserInteractionScope(const UserInteractionScope&) = delete;
    UserInteractionScope& operator=(const UserInteractionScope&) = delete;

private:
    IUserInteraction* m_previous;
};

// While one is open (a command over a block of cells), a warning, error or
// information whose title and text were shown already while it was open is
// not shown again: a text that a block's cells cannot take is said once for
// the command, not once for each cell. Questions are asked every time.
// Scopes nest; the outermost one ends the batch.
class MessageBatchScope
{
public:
    MessageBatchScope();
    ~MessageBatchScope();
    MessageBatchScope(const MessageBatchScope&) = delete;
    MessageBatchScope& operator=(const MessageBatchScope&) = delete;
};

// ---- messages and progress over the installed implementation ----------------

// Message boxes with the program's fixed titles: "警告", "错误", "询问" and
// "提示".
void ShowWarning(const QString& text);
bool ShowError(const QString& text); // true once closed
bool ShowQuestion(const QString& text); // OK / Cancel: true for OK
bool ShowConfirm(const QString& text); // Yes / No: true for Yes
SaveAnswer AskSave(const QString& text); // 保存 / 不保存 / 取消, titled "询问"
void ShowInfo(const QString& text);
bool ShowWarningDlg(const QString& text);

enum class MessageButtons { Ok, OkCancel, YesNo };
// A box with the given title and buttons; true for OK or Yes.
bool WarningMessageBox(const QString& text, const QString& title, MessageButtons buttons = MessageButtons::Ok);

// How a before-change, before-delete or set-text handler refuses a change:
// allow is cleared, then the reason is shown as an error.
void RejectWithError(bool& allow, const QString& text);

// The progress window of long commands and the main window's status bar.
void ShowProgressHint(const QString& text, int maximum, const QString& subText, int subMaximum);
void CloseProgressHint();
// textMode 1 appends a hint line, 2 rewrites the last one; gaugeMode 1 adds
// value to the gauge, 2 sets it. Nothing happens when no window shows.
void UpdateProgressPro(const QString& text, int value, int textMode, int gaugeMode);
// Shows the progress window for a scope and closes it however the scope
// ends, also on error.
class ProgressHintScope
{
public:
    explicit ProgressHintScope(const QString& text, int maximum = 0) { ShowProgressHint(text, maximum, QString(), 0); }
    ~ProgressHintScope() { CloseProgressHint(); }
    ProgressHintScope(const ProgressHintScope&) = delete;
    ProgressHintScope& operator=(const ProgressHintScope&) = delete;
};
void ShowProgress(int position, const QString& text);
// Whether the user cancelled the work of the progress window.
bool ProgressCancelled();
// A wait the user may cancel from the progress window, for a scope.
class CancellableWaitScope
{
public:
    explicit CancellableWaitScope(const QString& text);
    ~CancellableWaitScope();
    CancellableWaitScope(const CancellableWaitScope&) = delete;
    CancellableWaitScope& operator=(const CancellableWaitScope&) = delete;
};
void SetMainProgress(int position, const QString& text);
