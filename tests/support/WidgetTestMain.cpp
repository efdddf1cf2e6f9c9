// The main() of every widget test executable: an application object with a
// CJK font for Chinese captions, and a fresh program folder around each test.
#include "controls/FontSetup.h"
#include "tests/support/TempProgramFolder.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace
{

class FreshProgramFolder : public testing::EmptyTestEventListener
{
public:
    void OnTestStart(const testing::TestInfo&) override { m_folder = std::make_unique<TempProgramFolder>(); }
    void OnTestEnd(const testing::TestInfo&) override { m_folder.reset(); }

private:
    std::unique_ptr<TempProgramFolder> m_folder;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installCjkFontSubstitutions();
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshProgramFolder);
    return RUN_ALL_TESTS();
}
