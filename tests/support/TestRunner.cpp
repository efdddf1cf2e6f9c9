/*
 * Ties the life of one temporary program folder to each test through a GoogleTest listener.
 */
#include "tests/support/TestRunner.h"

#include "tests/support/TempProgramFolder.h"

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

int runTestsInFreshProgramFolders(int& argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // The listener list owns what is appended and deletes it, so nothing here frees it.
    testing::UnitTest::GetInstance()->listeners().Append(new FreshProgramFolder);
    return RUN_ALL_TESTS();
}
