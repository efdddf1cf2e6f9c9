/*
 * Routes messages, questions and progress calls to the installed IUserInteraction, or to a console
 * fallback when the SeamContext holds none. The free functions look the implementation up on each
 * call, so a newly installed one serves from the next call on. Message boxes pass through message,
 * which drops repeats within an open batch before it hides the progress window and calls
 * showMessage. The batch state is one unlocked global, so scopes and messages must stay on one
 * thread.
 */
#include "platform/UserInteraction.h"

#include "platform/SeamContext.h"

#include <QSet>
#include <cstdio>

namespace
{

// Without a window: messages go to stderr, questions answer "no", pickers
// cancel, progress is silent.
class ConsoleInteraction final : public IUserInteraction
{
public:
    bool showMessage(Kind kind, const QString& title, const QString& text) override
    {
        std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(title), qUtf8Printable(text));
        return kind != Kind::Question && kind != Kind::Confirm;
    }
    void showProgressHint(const QString&, int, const QString&, int) override { }
    void closeProgressHint() override { }
    void updateProgress(const QString&, int, int, int) override { }
    void showStatusProgress(int, const QString&) override { }
    std::optional<QString> selectOpenFile(const QString&, const QString&) override { return std::nullopt; }
    std::optional<QStringList> selectOpenFiles(const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> selectSaveFile(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> selectFolder(const QString&, const QString&) override { return std::nullopt; }
};

ConsoleInteraction g_console;

} // namespace

namespace
{

// The messages shown while a batch is open: kind, title and text.
struct MessageBatch {
    // Counts the open scopes, nested ones included; at 0 no message is noted or dropped.
    int depth = 0;
    QSet<QString> shown;
};

MessageBatch g_batch;

// Whether the message was shown already in the open batch; notes it.
bool shownInBatch(IUserInteraction::Kind kind, const QString& title, const QString& text)
{
    using Kind = IUserInteraction::Kind;
    // Questions are never dropped: the true returned for a repeat would count as an OK or Yes the
    // user did not give.
    if (g_batch.depth == 0 || kind == Kind::Question || kind == Kind::Confirm)
        return false;
    // The NUL separators keep title "ab" with text "c" apart from title "a" with text "bc".
    const QString key = QString::number(int(kind)) + QChar(0) + title + QChar(0) + text;
    if (g_batch.shown.contains(key))
        return true;
    g_batch.shown.insert(key);
    return false;
}

} // namespace

bool IUserInteraction::message(Kind kind, const QString& title, const QString& text)
{
    // Tested before the hiding, so a repeat leaves the progress window on screen.
    if (shownInBatch(kind, title, text))
        return true;
    hideProgressHint();
    return showMessage(kind, title, text);
}

MessageBatchScope::MessageBatchScope()
{
    ++g_batch.depth;
}

MessageBatchScope::~MessageBatchScope()
{
    // With two nested scopes, the inner end takes depth from 2 to 1 and keeps the set; the outer
    // end reaches 0 and clears it.
    if (--g_batch.depth == 0)
        g_batch.shown.clear();
}

IUserInteraction& userInteraction()
{
    // The seam's value is itself a pointer, hence the two dereferences; null here means the
    // console answers.
    IUserInteraction* const* installed = SeamContext::Get<IUserInteraction*>();
    return installed ? **installed : g_console;
}

IUserInteraction* installUserInteraction(IUserInteraction* ui)
{
    return SeamContext::Install<IUserInteraction*>(ui);
}

namespace
{

const QString kWarningTitle = QStringLiteral("警告");
const QString kErrorTitle = QStringLiteral("错误");
const QString kQuestionTitle = QStringLiteral("询问");
const QString kInfoTitle = QStringLiteral("提示");

using Kind = IUserInteraction::Kind;

} // namespace

void ShowWarning(const QString& text)
{
    userInteraction().message(Kind::Warning, kWarningTitle, text);
}

bool ShowError(const QString& text)
{
    return userInteraction().message(Kind::Error, kErrorTitle, text);
}

bool ShowQuestion(const QString& text)
{
    return userInteraction().message(Kind::Question, kQuestionTitle, text);
}

bool ShowConfirm(const QString& text)
{
    return userInteraction().message(Kind::Confirm, kQuestionTitle, text);
}

SaveAnswer AskSave(const QString& text)
{
    // Does not go through message, so a batch never drops it; the console fallback prints the text
    // and answers Cancel.
    return userInteraction().askSave(kQuestionTitle, text);
}

void ShowInfo(const QString& text)
{
    userInteraction().message(Kind::Info, kInfoTitle, text);
}

bool ShowWarningDlg(const QString& text)
{
    return userInteraction().message(Kind::Warning, kWarningTitle, text);
}

bool WarningMessageBox(const QString& text, const QString& title, MessageButtons buttons)
{
    // The kind carries the buttons: OkCancel becomes Question and YesNo becomes Confirm. Ok leaves
    // the switch and goes out as a Warning, which an open batch can drop as a repeat.
    switch (buttons) {
    case MessageButtons::OkCancel:
        return userInteraction().message(Kind::Question, title, text);
    case MessageButtons::YesNo:
        return userInteraction().message(Kind::Confirm, title, text);
    case MessageButtons::Ok:
        break;
    }
    return userInteraction().message(Kind::Warning, title, text);
}

void RejectWithError(bool& allow, const QString& text)
{
    // Cleared before the box opens, so the refusal already stands while the box is up.
    allow = false;
    ShowError(text);
}

void ShowProgressHint(const QString& text, int maximum, const QString& subText, int subMaximum)
{
    userInteraction().showProgressHint(text, maximum, subText, subMaximum);
}

void CloseProgressHint()
{
    userInteraction().closeProgressHint();
}

void UpdateProgressPro(const QString& text, int value, int textMode, int gaugeMode)
{
    userInteraction().updateProgress(text, value, textMode, gaugeMode);
}

bool ProgressCancelled()
{
    return userInteraction().progressCancelled();
}

CancellableWaitScope::CancellableWaitScope(const QString& text)
{
    userInteraction().beginCancellableWait(text);
}

CancellableWaitScope::~CancellableWaitScope()
{
    // Looks the implementation up again, so one installed inside the scope must be taken back
    // before this runs, or begin and end reach different objects.
    userInteraction().endCancellableWait();
}

void ShowProgress(int position, const QString& text)
{
    SetMainProgress(position, text);
}

void SetMainProgress(int position, const QString& text)
{
    userInteraction().showStatusProgress(position, text);
}
