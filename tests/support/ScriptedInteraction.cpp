/*
 * Plays the user for code under test: what the program shows is recorded in lists, and what it
 * asks is answered from queues, first in, first out. Yes/no questions, save questions and pickers
 * have a queue each, which the test fills before the program asks. An empty queue adds a test
 * failure and gives the refusing or cancelling answer, so the program can carry on. Two flags
 * follow the progress window, open and shown, and each message notes the second one at its moment.
 */
#include "tests/support/ScriptedInteraction.h"

#include <gtest/gtest.h>

ScriptedInteraction::ScriptedInteraction()
    : m_previous(installUserInteraction(this))
{
}

ScriptedInteraction::~ScriptedInteraction()
{
    // Puts back the handler found at construction, so nested instances must end in reverse order.
    installUserInteraction(m_previous);
}

void ScriptedInteraction::answerQuestions(std::initializer_list<bool> answers)
{
    // Answers add up over several calls: true queued first and false later are given in that
    // order.
    m_answers.insert(m_answers.end(), answers);
}

void ScriptedInteraction::answerSaveQuestions(std::initializer_list<SaveAnswer> answers)
{
    m_saveAnswers.insert(m_saveAnswers.end(), answers);
}

void ScriptedInteraction::answerPicker(std::optional<QString> path)
{
    m_pickerAnswers.push_back(std::move(path));
}

QStringList ScriptedInteraction::texts(Kind kind) const
{
    QStringList result;
    for (const Message& m : m_messages)
        if (m.kind == kind)
            result << m.text;
    return result;
}

void ScriptedInteraction::clear()
{
    // Only the records go; queued answers, a cancelled state and the progress window's flags stay
    // as they are.
    m_messages.clear();
    m_progress.clear();
    m_pickerCalls.clear();
}

bool ScriptedInteraction::showMessage(Kind kind, const QString& title, const QString& text)
{
    m_messages.append({ kind, title, text, m_progressShown });
    // The other kinds only inform, so they return true and use up no queued answer.
    if (kind != Kind::Question && kind != Kind::Confirm)
        return true;
    if (m_answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    const bool answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

SaveAnswer ScriptedInteraction::showSaveQuestion(const QString& title, const QString& text)
{
    m_messages.append({ Kind::Question, title, text, m_progressShown });
    if (m_saveAnswers.empty()) {
        ADD_FAILURE() << "unexpected save question: " << text.toStdString();
        return SaveAnswer::Cancel;
    }
    const SaveAnswer answer = m_saveAnswers.front();
    m_saveAnswers.pop_front();
    return answer;
}

void ScriptedInteraction::beginCancellableWait(const QString&)
{
    if (m_waitShown)
        m_waitShown();
}

void ScriptedInteraction::showProgressHint(const QString& text, int maximum, const QString&, int)
{
    m_progress.append({ QStringLiteral("show"), text, maximum });
    m_progressOpen = m_progressShown = true;
}

void ScriptedInteraction::closeProgressHint()
{
    m_progress.append({ QStringLiteral("close"), {}, 0 });
    m_progressOpen = m_progressShown = false;
}

void ScriptedInteraction::hideProgressHint()
{
    // The window stays open, which lets the next update show it again.
    m_progressShown = false;
}

void ScriptedInteraction::updateProgress(const QString& text, int value, int, int)
{
    m_progress.append({ QStringLiteral("update"), text, value });
    // An update that arrives after the close must not bring the window back, so this copies the
    // open flag instead of setting true.
    m_progressShown = m_progressOpen;
}

void ScriptedInteraction::showStatusProgress(int position, const QString& text)
{
    m_progress.append({ QStringLiteral("status"), text, position });
}

std::optional<QString> ScriptedInteraction::nextPickerAnswer(const char* picker)
{
    if (m_pickerAnswers.empty()) {
        ADD_FAILURE() << "unexpected picker: " << picker;
        return std::nullopt;
    }
    // A queued nullopt is a planned cancel and passes without a failure, unlike an empty queue.
    auto answer = m_pickerAnswers.front();
    m_pickerAnswers.pop_front();
    return answer;
}

std::optional<QString> ScriptedInteraction::selectOpenFile(const QString& filter, const QString& startFolder)
{
    m_pickerCalls.append({ QStringLiteral("open file"), filter, startFolder, QString(), QString() });
    return nextPickerAnswer("open file");
}

std::optional<QStringList> ScriptedInteraction::selectOpenFiles(const QString& filter, const QString& startFolder)
{
    m_pickerCalls.append({ QStringLiteral("open files"), filter, startFolder, QString(), QString() });
    auto answer = nextPickerAnswer("open files");
    if (!answer)
        return std::nullopt;
    // Several files are queued as one answer joined by semicolons: "a.xml;b.xml" gives two paths.
    // A path that holds a semicolon itself would be split.
    return answer->split(QLatin1Char(';'));
}

std::optional<QString> ScriptedInteraction::selectSaveFile(
    const QString& presetName, const QString& defaultExt, const QString& filter)
{
    // The start folder is everything before the last slash: "/tmp/out/a.pdf" gives "/tmp/out", a
    // bare "a.pdf" gives an empty folder.
    const QString folder
        = presetName.contains(QLatin1Char('/')) ? presetName.section(QLatin1Char('/'), 0, -2) : QString();
    m_pickerCalls.append({ QStringLiteral("save file"), filter, folder, presetName, defaultExt });
    return nextPickerAnswer("save file");
}

std::optional<QString> ScriptedInteraction::selectFolder(const QString&, const QString&)
{
    // Shares the queue of the file pickers, but leaves no entry in pickerCalls().
    return nextPickerAnswer("folder");
}
