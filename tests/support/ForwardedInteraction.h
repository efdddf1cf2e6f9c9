#pragma once

#include "tests/support/ScriptedInteraction.h"

// A user who hands every box, progress report and picker on to the scripted
// user; a test overrides only the one call it needs to behave otherwise (a
// real file picker, a box during which something else fails). Installs
// itself for its lifetime.
class ForwardedInteraction : public IUserInteraction
{
public:
    explicit ForwardedInteraction(ScriptedInteraction& user)
        : m_user(user)
        , m_scope(*this)
    {
    }

    void showProgressHint(const QString& text, int maximum, const QString& subText, int subMaximum) override
    {
        m_user.showProgressHint(text, maximum, subText, subMaximum);
    }
    void closeProgressHint() override { m_user.closeProgressHint(); }
    void updateProgress(const QString& text, int value, int textMode, int gaugeMode) override
    {
        m_user.updateProgress(text, value, textMode, gaugeMode);
    }
    void showStatusProgress(int position, const QString& text) override { m_user.showStatusProgress(position, text); }
    std::optional<QString> selectOpenFile(const QString& filter, const QString& startFolder) override
    {
        return m_user.selectOpenFile(filter, startFolder);
    }
    std::optional<QStringList> selectOpenFiles(const QString& filter, const QString& startFolder) override
    {
        return m_user.selectOpenFiles(filter, startFolder);
    }
    std::optional<QString> selectSaveFile(
        const QString& presetName, const QString& defaultExt, const QString& filter) override
    {
        return m_user.selectSaveFile(presetName, defaultExt, filter);
    }
    std::optional<QString> selectFolder(const QString& startFolder, const QString& title) override
    {
        return m_user.selectFolder(startFolder, title);
    }

protected:
    bool showMessage(Kind kind, const QString& title, const QString& text) override
    {
        return m_user.message(kind, title, text);
    }

private:
    ScriptedInteraction& m_user;
    UserInteractionScope m_scope;
};
