#pragma once

#include "platform/UserInteraction.h"

#include <QList>
#include <deque>
#include <functional>

// A user who answers from a script: every message (kind, title, text) is
// recorded, questions take their answers from a queue, pickers take paths
// from another. A question or picker with an empty queue is a test failure.
// Installs itself for its lifetime.
class ScriptedInteraction final : public IUserInteraction
{
public:
    struct Message {
        Kind kind;
        QString title;
        QString text;
        // Whether a progress window was on screen when the box showed.
        bool overProgress = false;
    };
    // What a picker was asked with: "open file", "open files" or "save
    // file", its filter and the folder (and for a save, the name) it starts on.
    struct PickerCall {
        QString picker;
        QString filter;
        QString startFolder;
        QString presetName;
        QString defaultExt;
    };
    struct Progress {
        QString what; // "show", "close", "update" or "status"
        QString text;
        int value = 0;
    };

    ScriptedInteraction();
    ~ScriptedInteraction() override;

    void answerQuestions(std::initializer_list<bool> answers);
    // Answers of the "保存 / 不保存 / 取消" questions, which are recorded as
    // messages of the kind Question.
    void answerSaveQuestions(std::initializer_list<SaveAnswer> answers);
    // A path for the next picker; nullopt makes it cancel.
    void answerPicker(std::optional<QString> path);

    const QList<Message>& messages() const { return m_messages; }
    const QList<Progress>& progress() const { return m_progress; }
    const QList<PickerCall>& pickerCalls() const { return m_pickerCalls; }
    // The texts of the messages of one kind, in order.
    QStringList texts(Kind kind) const;
    void clear();
    // From now on the user has cancelled the progress window's work.
    void cancelProgress() { m_cancelled = true; }
    // What showing the wait window of a call does besides: the program's
    // window handles the window system's events while it is painted.
    void onWaitShown(std::function<void()> shown) { m_waitShown = std::move(shown); }

    void showProgressHint(const QString& text, int maximum, const QString& subText, int subMaximum) override;
    void closeProgressHint() override;
    // Hides an open progress window as the program's windows do; it shows
    // again with the next update.
    void hideProgressHint() override;
    // Whether a progress window is open, and on screen.
    bool progressOpen() const { return m_progressOpen; }
    bool progressShown() const { return m_progressShown; }
    void updateProgress(const QString& text, int value, int textMode, int gaugeMode) override;
    void showStatusProgress(int position, const QString& text) override;
    std::optional<QString> selectOpenFile(const QString& filter, const QString& startFolder) override;
    std::optional<QStringList> selectOpenFiles(const QString& filter, const QString& startFolder) override;
    bool progressCancelled() override { return m_cancelled; }
    void beginCancellableWait(const QString& text) override;
    std::optional<QString> selectSaveFile(
        const QString& presetName, const QString& defaultExt, const QString& filter) override;
    std::optional<QString> selectFolder(const QString& startFolder, const QString& title) override;

protected:
    bool showMessage(Kind kind, const QString& title, const QString& text) override;
    SaveAnswer showSaveQuestion(const QString& title, const QString& text) override;

private:
    std::optional<QString> nextPickerAnswer(const char* picker);

    QList<Message> m_messages;
    QList<Progress> m_progress;
    QList<PickerCall> m_pickerCalls;
    std::deque<bool> m_answers;
    std::deque<SaveAnswer> m_saveAnswers;
    std::deque<std::optional<QString>> m_pickerAnswers;
    IUserInteraction* m_previous;
    std::function<void()> m_waitShown;
    bool m_cancelled = false;
    bool m_progressOpen = false;
    bool m_progressShown = false;
};
