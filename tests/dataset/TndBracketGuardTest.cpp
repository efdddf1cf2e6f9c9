/*
 * Checks that a scope guard pairs an opening call with a closing call on every way out of a scope,
 * and what happens when the closing call itself throws. A plain counter exercises the guard alone;
 * a real data set with a throwing view then shows the same rule for a bulk update.
 */
#include "tests/dataset/DataSetFixture.h"
#include "tests/dataset/RecordingView.h"

#include "dataset/TndBracketGuard.h"
#include "dataset/TndDataSet.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace
{

// A bracket counter whose closing call can be made to fail.
struct Counter {
    int level = 0;
    int closes = 0;
    bool failOnEnd = false;
    void Begin() { ++level; }
    void End()
    {
        // Both counts move before the throw, so a close that fails still shows up as done.
        --level;
        ++closes;
        if (failOnEnd)
            throw std::runtime_error("end failed");
    }
};
using CounterGuard = TndBracketGuard<&Counter::Begin, &Counter::End>;

// A view that fails when the data set tells it that everything changed, as
// a listener's handler may.
class FailingView : public RecordingView
{
public:
    void DataSetChanged(TndDataRecord* record, TndValue* value, TndNotifyKind kind) override
    {
        // Logging comes before the throw, so the log proves the view was told.
        RecordingView::DataSetChanged(record, value, kind);
        if (kind == TndNotifyKind::DataChanged)
            throw EndDataSet(QStringLiteral("view failed"));
    }
};

} // namespace

TEST(BracketGuard, ClosesTheBracketHoweverTheScopeEnds)
{
    Counter counter;
    {
        CounterGuard outer(counter);
        CounterGuard inner(counter);
        EXPECT_EQ(counter.level, 2);
    }
    EXPECT_EQ(counter.level, 0);
    EXPECT_THROW(
        {
            CounterGuard guard(counter);
            throw std::logic_error("work failed");
        },
        std::logic_error);
    EXPECT_EQ(counter.level, 0);
    // Two nested guards plus the one unwound by the exception make 3.
    EXPECT_EQ(counter.closes, 3);
}

TEST(BracketGuard, AFailingCloseReachesTheCallerUnlessAnotherFailureIsOnItsWay)
{
    Counter counter;
    counter.failOnEnd = true;
    // Destructors are noexcept by default, so this passes only if the guard's destructor is
    // allowed to throw.
    EXPECT_THROW({ CounterGuard guard(counter); }, std::runtime_error);
    // The failure of the work is the one that arrives; the bracket is closed.
    EXPECT_THROW(
        {
            CounterGuard guard(counter);
            throw std::logic_error("work failed");
        },
        std::logic_error);
    // An exception leaving a destructor during unwinding would end the program, so the close error
    // must be held back there.
    EXPECT_EQ(counter.level, 0);
    EXPECT_EQ(counter.closes, 2);
}

class DataSetBracket : public DataSetFixture
{
};

TEST_F(DataSetBracket, AViewFailingAtTheEndOfABulkUpdateReachesTheCaller)
{
    openWith({ { 1, QStringLiteral("A") } });
    FailingView view;
    view.attach(dataSet);
    EXPECT_THROW(
        {
            TndDataSet::UpdateGuard update(dataSet);
            dataSet.Records(0)->ValueByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("B"));
        },
        EndDataSet);
    EXPECT_FALSE(dataSet.InUpdate());
    // The change to Code brings no entry of its own, only the one for the whole update.
    EXPECT_EQ(view.log, QStringList { QStringLiteral("all") });
}
