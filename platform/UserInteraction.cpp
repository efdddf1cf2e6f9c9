#include "platform/UserInteraction.h"

#include <cstdio>

namespace
{

// Without a window: messages go to stderr, questions answer "no", pickers
// cancel, progress is silent.
class ConsoleInteraction final : public IUserInteraction
{
public:
    bool message(Kind kind, const QString& title, const QString& text) override
    {
        std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(title), qUtf8Printable(text));
        return kind != Kind::Question && kind != Kind::Confirm;
    }
    void showProgressHint(const QString&, int, const QString&, int) override { }
    void closeProgressHint() override { }
    void updateProgress(const QString&, int, int, int) override { }
    void showStatusProgress(int, const QString&) override { }
    std::optional<QString> selectOpenFile(const QString&) override { return std::nullopt; }
    std::optional<QStringList> selectOpenFiles(const QString&) override { return std::nullopt; }
    std::optional<QString> selectSaveFile(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> selectFolder(const QString&, const QString&) override { return std::nullopt; }
};

ConsoleInteraction g_console;
IUserInteraction* g_installed = nullptr;

} // namespace

IUserInteraction& userInteraction()
{
    return g_installed ? *g_installed : g_console;
}

IUserInteraction* installUserInteraction(IUserInteraction* ui)
{
    IUserInteraction* previous = g_installed;
    g_installed = ui;
    return previous;
}
