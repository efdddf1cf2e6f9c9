/*
 * Checks a store keyed by type, where a type has at most one value installed at a time, and the
 * scope object that installs a value for its own lifetime and then puts the previous one back. Get
 * returns a pointer to the held value, or null when nothing is installed, so a pointer seam such
 * as IGreeter* is dereferenced twice before the call. Install hands back what it displaced.
 */
#include "platform/SeamContext.h"
#include "tests/support/QtPrinters.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>

namespace
{

struct IGreeter {
    virtual ~IGreeter() = default;
    virtual QString greet() const = 0;
};

struct Greeter final : IGreeter {
    QString text;
    explicit Greeter(QString t)
        : text(std::move(t))
    {
    }
    QString greet() const override { return text; }
};

using Counter = std::function<int()>;

} // namespace

TEST(SeamContext, EachSeamTypeHoldsItsOwnAndScopesPutBackWhatWasThere)
{
    EXPECT_EQ(SeamContext::Get<IGreeter*>(), nullptr);
    EXPECT_EQ(SeamContext::Get<Counter>(), nullptr);
    Greeter outer(QStringLiteral("外"));
    Greeter inner(QStringLiteral("内"));
    {
        SeamScope<IGreeter*> first(&outer);
        SeamScope<Counter> counter([] { return 7; });
        ASSERT_NE(SeamContext::Get<IGreeter*>(), nullptr);
        EXPECT_EQ((*SeamContext::Get<IGreeter*>())->greet(), QStringLiteral("外"));
        EXPECT_EQ((*SeamContext::Get<Counter>())(), 7);
        {
            SeamScope<IGreeter*> second(&inner);
            EXPECT_EQ((*SeamContext::Get<IGreeter*>())->greet(), QStringLiteral("内"));
            EXPECT_EQ((*SeamContext::Get<Counter>())(), 7) << "another seam is left alone";
        }
        EXPECT_EQ((*SeamContext::Get<IGreeter*>())->greet(), QStringLiteral("外"));
        // Installing nothing takes the seam out and gives back what was there.
        EXPECT_EQ(SeamContext::Install<IGreeter*>(nullptr), &outer);
        EXPECT_EQ(SeamContext::Get<IGreeter*>(), nullptr);
        // The outer greeter goes back by hand before the block ends, so that the scope unwinds
        // from the state it set up.
        EXPECT_EQ(SeamContext::Install<IGreeter*>(&outer), nullptr);
    }
    EXPECT_EQ(SeamContext::Get<IGreeter*>(), nullptr);
    EXPECT_EQ(SeamContext::Get<Counter>(), nullptr);
}
