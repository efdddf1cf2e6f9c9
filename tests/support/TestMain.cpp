// The main() of every test executable: a core application object, and a fresh
// program folder (QUMETRA_HOME) around each single test.
#include "tests/support/TempProgramFolder.h"

#include <QCoreApplication>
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
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshProgramFolder);
    return RUN_ALL_TESTS();
}
