/*
 * Takes progress controllers through their modes, from startup over reporting to finished or
 * cancelled, and checks what is allowed in each. The order is fixed: StartProgress() fills in the
 * reporter and the flag, nested controllers are made while reporting, and FinishProgress() takes
 * both pointers back once. A recording delegate keeps the progress data as they were at an event,
 * so start and finish can be compared after the run.
 */
#include "ProgressTestSupport.h"

#include <gtest/gtest.h>

using namespace TrevSDK::Common;
using namespace TrevSDK::Common::Private;
using ProgressTest::RecordingDelegate;

struct ShareRoundingCase
{
    double fraction;
    unsigned long long parentMaximum;
    unsigned long long share;
};

void PrintTo(ShareRoundingCase const& c, std::ostream* os)
{
    *os << c.fraction << " of " << c.parentMaximum;
}

class ProgressControllerShare : public testing::TestWithParam<ShareRoundingCase>
{
};

// The share shows as what a finished child of maximum 1 gives its parent.
TEST_P(ProgressControllerShare, IsTheFractionRoundedToWholeParentUnits)
{
    auto const& c = GetParam();
    auto parent = ProgressController::CreateProgressController(std::make_shared<RecordingDelegate>(), "P",
                                                               c.parentMaximum, true);
    IProgressReporter* reporter = nullptr;
    ICancelFlag* flag = nullptr;
    // Nested controllers cannot be made before this; the call would throw std::logic_error.
    parent->StartProgress(reporter, flag);
    auto child = ProgressController::CreateProgressController(parent->CreateNestedController(c.fraction), "C",
                                                              1, true);
    IProgressReporter* childReporter = nullptr;
    ICancelFlag* childFlag = nullptr;
    child->StartProgress(childReporter, childFlag);
    // Nothing was reported, so the finish hands over the whole share at once and the parent's
    // value equals it.
    child->FinishProgress(childReporter, childFlag);
    EXPECT_EQ(parent->_GetCurrentMode().GetValue(), c.share);
    parent->FinishProgress(reporter, flag);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressControllerShare,
                         testing::Values(ShareRoundingCase{0.25, 1000, 250},
                                         ShareRoundingCase{0.0005, 1000, 1},
                                         ShareRoundingCase{0.0004, 1000, 0}, ShareRoundingCase{1.0, 7, 7},
                                         ShareRoundingCase{0.5, 3, 2}));

TEST(ProgressController, ModesAllowOnlyTheirOperations)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto controller = ProgressController::CreateProgressController(delegate, "Lib.Class.Method", 10, true);
    EXPECT_THROW(controller->CreateNestedController(0.5), std::logic_error); // before the start
    IProgressReporter* reporter = nullptr;
    ICancelFlag* flag = nullptr;
    controller->StartProgress(reporter, flag);
    ASSERT_NE(reporter, nullptr);
    ASSERT_NE(flag, nullptr);
    // Refused, and the running progress goes on: the same pointers still serve the report and the
    // finish below.
    EXPECT_THROW(controller->StartProgress(reporter, flag), std::logic_error);
    EXPECT_THROW(controller->_GetCurrentMode().SetId("x"), std::logic_error);
    reporter->ReportSetValue(4);
    controller->FinishProgress(reporter, flag);
    EXPECT_THROW(controller->FinishProgress(reporter, flag), std::logic_error);
    EXPECT_THROW(controller->CreateNestedController(0.5), std::logic_error); // after the end

    auto const starts = delegate->Events("start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].id, "Lib.Class.Method");
    EXPECT_EQ(starts[0].maximum, 10u);
    EXPECT_TRUE(starts[0].cancellable);
    // Recorded at the start, so the later 4 and 10 do not show here.
    EXPECT_EQ(starts[0].value, 0u);
    auto const finishes = delegate->Events("finish");
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(finishes[0].value, 10u); // finished: value = maximum
    EXPECT_FALSE(finishes[0].cancellable);
}

// Outside the startup mode the settings are refused, in the reporting mode and in both terminal modes,
// each time with the same message.
TEST(ProgressController, SettingsAreRefusedOnceStarted)
{
    // EXPECT_THROW would check just the type; this helper also compares the message. ADD_FAILURE()
    // does not return, so the calls after a failed one are still tried.
    auto const expectIllegal = [](auto&& call, char const* what) {
        try
        {
            call();
            ADD_FAILURE() << what << ": no error";
        }
        catch (std::logic_error const& error)
        {
            EXPECT_STREQ(error.what(), "illegal access to progress controller in the current mode") << what;
        }
    };
    // False ends in the finished mode, true in the cancelled one.
    for (bool cancel : {false, true})
    {
        auto delegate = std::make_shared<RecordingDelegate>();
        auto controller =
            ProgressController::CreateProgressController(delegate, "Lib.Class.Method", 10, true);
        IProgressReporter* reporter = nullptr;
        ICancelFlag* flag = nullptr;
        controller->StartProgress(reporter, flag);
        auto& reporting = controller->_GetCurrentMode();
        expectIllegal([&] { reporting.SetMaxValue(3); }, "maximum while reporting");
        expectIllegal([&] { reporting.SetCanBeCancelled(false); }, "cancellable while reporting");
        delegate->cancelled = cancel;
        controller->FinishProgress(reporter, flag);
        // Fetched again because the finish has changed the mode; the reference taken while
        // reporting is not used past that point.
        auto& terminal = controller->_GetCurrentMode();
        expectIllegal([&] { terminal.SetId("x"); }, "identifier after the end");
        expectIllegal([&] { terminal.SetMaxValue(3); }, "maximum after the end");
        expectIllegal([&] { terminal.SetCanBeCancelled(true); }, "cancellable after the end");
        IProgressReporter* again = nullptr;
        ICancelFlag* againFlag = nullptr;
        expectIllegal([&] { controller->StartProgress(again, againFlag); }, "a second start");
        // Reading stays allowed after the end, and the identifier and maximum are carried over
        // from the earlier modes.
        EXPECT_EQ(terminal.GetProgressId(), "Lib.Class.Method");
        EXPECT_EQ(terminal.GetMaxValue(), 10u);
    }
}

TEST(ProgressController, CancelledProgressShowsTheValueReached)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto controller = ProgressController::CreateProgressController(delegate, "Lib.Class.Method", 10, true);
    IProgressReporter* reporter = nullptr;
    ICancelFlag* flag = nullptr;
    controller->StartProgress(reporter, flag);
    reporter->ReportSetValue(4);
    // Nobody reads the flag between this and the finish, so FinishProgress() has to ask for itself
    // to end as cancelled with 4 instead of 10.
    delegate->cancelled = true;
    controller->FinishProgress(reporter, flag);
    auto const finishes = delegate->Events("finish");
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(finishes[0].value, 4u);
    EXPECT_FALSE(finishes[0].cancellable);
    EXPECT_NE(dynamic_cast<ModeCancelled const*>(&controller->_GetCurrentMode()), nullptr);
}

TEST(ProgressController, ProgressOnTheStubDelegateHasNoObserverAndIsNeverCancelled)
{
    // A null delegate falls back to the stub as long as no shared provider is set, so the test
    // relies on none being left behind.
    auto controller = ProgressController::CreateProgressController(nullptr, "Lib.Class.Method", 10, true);
    IProgressReporter* reporter = nullptr;
    ICancelFlag* flag = nullptr;
    controller->StartProgress(reporter, flag);
    // The reporter handed out is the connection itself, seen through its reporter interface.
    auto* connection = static_cast<ProgressConnection*>(reporter);
    EXPECT_EQ(connection->GetProgressObserver(), nullptr);
    EXPECT_FALSE(flag->IsTurnedOn());
    // Cancellable was asked for, but the stub delegate does not say yes, so the flag does not
    // offer it.
    EXPECT_FALSE(flag->CanBeCancelled());
    controller->FinishProgress(reporter, flag);
}
