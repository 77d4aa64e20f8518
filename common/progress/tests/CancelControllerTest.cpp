/*
 * Checks which controller CancelController::Create returns for a parent, a delegate and the
 * cancellable setting, and how the result answers IsTurnedOn(). A table drives the choice of kind.
 * The tests after it build controllers on recording delegates, switch the delegates' answer and
 * follow the flag on one level and between a parent and its child.
 */
#include "CancelController.h"
#include "ProgressTestSupport.h"
#include "common/progress/ProgressDelegateProvider.h"

#include <gtest/gtest.h>

using namespace TrevSDK::Common;
using namespace TrevSDK::Common::Private;
using ProgressTest::RecordingDelegate;

namespace
{

enum class Parent
{
    None,
    Stub,
    Master
};
enum class Expect
{
    Stub,
    Master,
    Nested,
    TheParent
};

} // namespace

struct CreateCase
{
    char const* what;
    Parent parent;
    bool cancellable;
    // True puts the controller on the shared stub delegate instead of a recording one.
    bool onStubDelegate;
    Expect expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CreateCase; otherwise a failure prints raw bytes.
void PrintTo(CreateCase const& c, std::ostream* os)
{
    *os << c.what;
}

class CancelControllerCreate : public testing::TestWithParam<CreateCase>
{
};

TEST_P(CancelControllerCreate, FollowsTheTable)
{
    auto const& c = GetParam();
    RecordingDelegate own;
    RecordingDelegate parentDelegate;
    auto stub = ProgressDelegateProvider::GetStubDelegate();
    // Held by a shared pointer because Create() takes a raw parent and may have to return that
    // same parent as a shared one.
    std::shared_ptr<CancelController> parent;
    if (c.parent == Parent::Stub)
        parent = std::make_shared<ProgressStopControllerStub>();
    else if (c.parent == Parent::Master)
        parent = std::make_shared<ProgressStopControllerMaster>(parentDelegate);
    IProgressDelegate& delegate = c.onStubDelegate ? *stub : own;
    auto result = CancelController::Create(parent.get(), delegate, c.cancellable);
    switch (c.expected)
    {
    case Expect::Stub:
        EXPECT_NE(dynamic_cast<ProgressStopControllerStub*>(result.get()), nullptr);
        EXPECT_NE(result, parent);
        break;
    case Expect::Master:
        EXPECT_NE(dynamic_cast<ProgressStopControllerMaster*>(result.get()), nullptr);
        // Keeps the two kinds apart even if the nested one also passes the cast to the master.
        EXPECT_EQ(dynamic_cast<ProgressStopControllerNested*>(result.get()), nullptr);
        break;
    case Expect::Nested:
        EXPECT_NE(dynamic_cast<ProgressStopControllerNested*>(result.get()), nullptr);
        break;
    case Expect::TheParent:
        EXPECT_EQ(result, parent);
        break;
    }
}

// Under a master the two ways of opting out differ: not cancellable gives a separate stub, while
// the stub delegate gives the master itself, so a cancellation of the master still counts there.
INSTANTIATE_TEST_SUITE_P(
    Table, CancelControllerCreate,
    testing::Values(CreateCase{"outermost cancellable", Parent::None, true, false, Expect::Master},
                    CreateCase{"outermost not cancellable", Parent::None, false, false, Expect::Stub},
                    CreateCase{"outermost on the stub delegate", Parent::None, true, true, Expect::Stub},
                    CreateCase{"under a stub", Parent::Stub, true, false, Expect::TheParent},
                    CreateCase{"not cancellable under a master", Parent::Master, false, false, Expect::Stub},
                    CreateCase{"cancellable under a master", Parent::Master, true, false, Expect::Nested},
                    CreateCase{"stub delegate under a master", Parent::Master, true, true,
                               Expect::TheParent}));

TEST(CancelController, ParentNotOwnedBySharedPointerThrows)
{
    RecordingDelegate delegate;
    ProgressStopControllerMaster loose(delegate);
    EXPECT_THROW(CancelController::Create(&loose, delegate, true), std::bad_weak_ptr);
}

TEST(CancelController, LatchesTheFirstYes)
{
    RecordingDelegate delegate;
    auto master = CancelController::Create(nullptr, delegate, true);
    EXPECT_FALSE(master->IsTurnedOn());
    delegate.cancelled = true;
    EXPECT_TRUE(master->IsTurnedOn());
    delegate.cancelled = false; // a restarted delegate
    int const questions = delegate.cancelQuestions;
    // The yes is kept: the delegate now says no, yet it is not even asked again.
    EXPECT_TRUE(master->IsTurnedOn());
    EXPECT_EQ(delegate.cancelQuestions, questions); // one flag reading
}

TEST(CancelController, NestedFollowsItsParentAndTurnsItOn)
{
    RecordingDelegate outer, inner;
    auto parent = CancelController::Create(nullptr, outer, true);
    auto child = CancelController::Create(parent.get(), inner, true);
    EXPECT_FALSE(child->IsTurnedOn());
    outer.cancelled = true;
    EXPECT_TRUE(child->IsTurnedOn());

    RecordingDelegate outer2, inner2;
    auto parent2 = CancelController::Create(nullptr, outer2, true);
    auto child2 = CancelController::Create(parent2.get(), inner2, true);
    inner2.cancelled = true;
    // Asked before the parent, because this answer is what turns the parent on.
    EXPECT_TRUE(child2->IsTurnedOn());
    EXPECT_TRUE(parent2->IsTurnedOn()); // although its own delegate never said so
}
