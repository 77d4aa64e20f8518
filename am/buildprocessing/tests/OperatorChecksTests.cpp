// The operator's input checks, build instances, the part-on-platform check and the progress bridge,
// through a handler that records every call.

#include "BuildProcessingTestSupport.h"
#include "InstalledSupport.h"
#include "OpenComponentPart.h"

#include "am/common/objects/PropertyNames.h"
#include "common/progress/IProgressDelegate.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "testsupport/CancellingDelegate.h"
#include "testsupport/RowName.h"

#include <cstdio>
#include <functional>

namespace
{

using namespace BuildProcessingTest;
using FabrivoProcessing::OperatorProcessing;
namespace Keys = FabrivoBuildParameters::Properties;

// One way to spoil a build that would otherwise pass, with the full text of the failure it must
// give. The function gets both objects because the profile names sit in the platform's properties,
// while the platform, box and path are set on the operator.
struct CheckRow
{
    char const* what;
    std::function<void(Build&, OperatorProcessing&)> spoil;
    char const* error;
};

class InputCheck : public ::testing::TestWithParam<CheckRow>
{
};

// Expecting exactly one error shows that the run ends at the first check that fails, and the empty
// instance list shows that the checks come before any build instance is made.
TEST_P(InputCheck, FailsWithItsText)
{
    Build build;
    build.AddBoxPart("cube", 10, 10, 0, 20, 20, 10);
    auto record = std::make_shared<Record>();
    auto op = build.Operator(record, TrevTest::ScratchPath("out.gcode"));
    // The operator already exists when the row changes the build, so a changed platform property
    // counts only because the operator reads it during Operate.
    GetParam().spoil(build, *op);
    EXPECT_THROW(op->Operate(), Failure);
    ASSERT_EQ(record->errors.size(), 1u);
    EXPECT_EQ(record->errors[0], GetParam().error);
    EXPECT_TRUE(op->GetBuildInstances().empty());
}

// Takes the profile name off the platform only and leaves the parameters database alone. The row
// therefore ends in the "is specified" failure, whereas a name that is present but unknown ends in
// "doesn't exist".
void DeleteKey(Build& build, char const* key)
{
    build.platform->GetQRXProperties()->RemoveProperty(key, true);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, InputCheck,
    ::testing::Values(
        // without a platform nothing else is looked at, even when every other setting is missing
        CheckRow{"platform",
                 [](Build&, OperatorProcessing& op) {
                     op.SetPlatform(nullptr);
                     op.SetPlatformBoundingBox(M3DBoundingBox<long>());
                     op.SetOutputFilePath("");
                 },
                 "No platform provided to OperatorProcessing."},
        CheckRow{"box", [](Build&, OperatorProcessing& op) { op.SetPlatformBoundingBox(M3DBoundingBox<long>()); },
                 "No platform bounding box provided to OperatorProcessing."},
        CheckRow{"path", [](Build&, OperatorProcessing& op) { op.SetOutputFilePath(""); },
                 "Incorrect output file path provided to OperatorProcessing."},
        // a property marked deleted counts as missing
        CheckRow{"slice deleted", [](Build& b, OperatorProcessing&) { DeleteKey(b, Keys::ProfileSlice); },
                 "No slice profile is specified for platform."},
        // a property of another type counts as missing
        CheckRow{"slice not a string",
                 [](Build& b, OperatorProcessing&) {
                     DeleteKey(b, Keys::ProfileSlice);
                     b.platform->GetQRXProperties()->SetProperty<long>(Keys::ProfileSlice, 3);
                 },
                 "No slice profile is specified for platform."},
        CheckRow{"slice unknown", [](Build& b, OperatorProcessing&) { b.SetName(Keys::ProfileSlice, "Other"); },
                 "Selected for platform slice profile doesn't exist in the parameters database."},
        CheckRow{"strategy missing", [](Build& b, OperatorProcessing&) { DeleteKey(b, Keys::ProfileStrategy); },
                 "No build strategy profile is specified for platform."},
        CheckRow{"strategy unknown", [](Build& b, OperatorProcessing&) { b.SetName(Keys::ProfileStrategy, ""); },
                 "Selected for platform build strategy profile doesn't exist in the parameters database."},
        CheckRow{"support missing", [](Build& b, OperatorProcessing&) { DeleteKey(b, Keys::ProfileSupport); },
                 "No support profile is specified for platform."},
        CheckRow{"support unknown", [](Build& b, OperatorProcessing&) { b.SetName(Keys::ProfileSupport, "x"); },
                 "Selected for platform support profile doesn't exist in the parameters database."}));

// A box counts as provided once one of its six fields is set, whatever the value: 0 in the first
// field is enough, although a default-constructed box is refused. The check is called directly, so
// the build needs no part.
TEST(InputChecks, ABoxWithOneFieldSetPasses)
{
    Build build;
    auto record = std::make_shared<Record>();
    auto op = build.Operator(record, TrevTest::ScratchPath("out.gcode"));
    M3DBoundingBox<long> box;
    box[0] = 0;
    op->SetPlatformBoundingBox(box);
    op->_CheckInputParameters();
    EXPECT_TRUE(record->errors.empty());
    // the last field alone counts as well
    M3DBoundingBox<long> top;
    top[5] = Mm(200);
    op->SetPlatformBoundingBox(top);
    op->_CheckInputParameters();
    EXPECT_TRUE(record->errors.empty());
}

// Without a handler of its own the operator fails through the default one, which throws the text.
TEST(InputChecks, ANullHandlerPutsTheDefaultBack)
{
    Build build;
    auto record = std::make_shared<Record>();
    auto op = build.Operator(record, TrevTest::ScratchPath("out.gcode"));
    op->SetEventHandler(nullptr);
    op->SetPlatform(nullptr);
    try
    {
        op->Operate();
        FAIL() << "no failure";
    }
    catch (std::runtime_error const& e)
    {
        EXPECT_STREQ(e.what(), "No platform provided to OperatorProcessing.");
    }
    // The replaced handler must hear nothing of the failure; it reaches the caller only as the
    // exception of the default handler.
    EXPECT_TRUE(record->errors.empty());
}

// A second run starts from no build instances.
TEST(BuildInstances, ASecondRunStartsAfresh)
{
    Build build;
    build.AddBoxPart("cube", 90, 90, 0, 110, 110, 2);
    auto record = std::make_shared<Record>();
    auto op = build.Operator(record, TrevTest::ScratchPath("twice.gcode"));
    ASSERT_NO_THROW(op->Operate());
    ASSERT_NO_THROW(op->Operate());
    EXPECT_TRUE(record->errors.empty());
    // There is one part, so instances left over from the first run would make this 2.
    EXPECT_EQ(op->GetBuildInstances().size(), 1u);
}

// The handler normally ends a run by throwing from HandleError. Here it returns, so the operator
// has to stop by itself and Operate has to come back without an exception. The part is there so
// that a run that wrongly went on would have something to slice.
TEST(InputChecks, AHandlerThatReturnsFromHandleErrorStillEndsTheRun)
{
    Build build;
    build.AddBoxPart("cube", 10, 10, 0, 20, 20, 10);
    auto record = std::make_shared<Record>();
    record->errorReturns = true;
    std::string const gcode = TrevTest::ScratchPath("out.gcode");
    auto op = build.Operator(record, gcode);
    op->SetPlatform(nullptr);
    EXPECT_NO_THROW(op->Operate());
    // one error and nothing after it: no further check, no slicing, no file
    EXPECT_EQ(record->errors, std::vector<std::string>{"No platform provided to OperatorProcessing."});
    EXPECT_TRUE(record->logs.empty());
    EXPECT_TRUE(record->progress.empty());
    EXPECT_FALSE(std::ifstream(gcode).good());
}

// The part without a mesh stands between two good ones, so the test also shows that the loop goes
// on after it and keeps the platform's order. From there on an instance's index no longer matches
// the part's index on the platform: the third part becomes instance 1.
TEST(BuildInstances, APartWithoutMeshIsLeftOutWithOneWarning)
{
    Build build;
    TrevAM::PartInstance* first = build.AddBoxPart("first", 10, 10, 0, 20, 20, 10);
    std::shared_ptr<TrevAM::UniquePart> empty = build.database.AddUniquePart();
    empty->SetStl(nullptr, false);
    build.platform->AddPartInstance(empty);
    TrevAM::PartInstance* third = build.AddBoxPart("third", 30, 30, 0, 40, 40, 10);

    auto record = std::make_shared<Record>();
    auto op = build.Operator(record, TrevTest::ScratchPath("out.gcode"));
    // Called without filling the build profile first; making the instances does not depend on it.
    op->_CreateBuildInstances();
    ASSERT_EQ(op->GetBuildInstances().size(), 2u);
    EXPECT_EQ(op->GetBuildInstances()[0]->m_partInstance, first);
    EXPECT_EQ(op->GetBuildInstances()[1]->m_partInstance, third);
    EXPECT_EQ(record->LogsAt(Handler::Warning), std::vector<std::string>{"Found an invalid part on the given platform."});
}

// The coordinates are the lower and the upper corner of a box part. The refusal is compared as a
// whole, so a change to the wording or number format of the message has to be made in the rows
// too.
struct BoundsRow
{
    char const* what;
    double x0, y0, z0, x1, y1, z1; // the part, millimetres, in the 200 mm build volume
    bool abort;                    // AbortOnOutOfbounds
    char const* refusal;           // the failure; empty when the part passes
};

// Formats a coordinate as the warning prints it, with three decimals: 12.5 becomes "12.500". The
// refusal texts use a shorter form, "12.5 mm", and are therefore written out in the rows.
std::string Fixed(double mm)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", mm);
    return text;
}

class PartOnPlatform : public ::testing::TestWithParam<BoundsRow>
{
};

// The first part always fits, so the single warning and the single error must both concern the
// second one, and the check must go past the first part to find it. The profile is filled and the
// instances are made before the check, which goes over those instances.
TEST_P(PartOnPlatform, FailsForAPartThatDoesNotFitWhenAskedSayingWhichLimitItBreaks)
{
    BoundsRow const& row = GetParam();
    Build build;
    build.Slicing().advanced.abortOnOutOfBounds = row.abort;
    build.AddBoxPart("inside", 10, 10, 0, 20, 20, 10);
    build.AddBoxPart("bracket", row.x0, row.y0, row.z0, row.x1, row.y1, row.z1);
    auto record = std::make_shared<Record>();
    auto op = build.Operator(record, TrevTest::ScratchPath("out.gcode"));
    op->_FillPlatformBuildProfile(op->_GetTotalBuildProfile());
    op->_CreateBuildInstances();
    if (*row.refusal != '\0')
    {
        EXPECT_THROW(op->_CheckPartsInsidePlatform(), Failure);
        EXPECT_EQ(record->errors, std::vector<std::string>{row.refusal});
        // the warning before it gives both boxes
        ASSERT_EQ(record->LogsAt(Handler::Warning).size(), 1u);
        std::string const warning = record->LogsAt(Handler::Warning)[0];
        EXPECT_NE(warning.find("Part \"bracket\" spans x " + Fixed(row.x0) + " to " + Fixed(row.x1)), std::string::npos)
            << warning;
        // The leading comma and the closing "mm;" tie the match to the end of the part's own box,
        // so the platform's z range later in the same text cannot satisfy it.
        EXPECT_NE(warning.find(", z " + Fixed(row.z0) + " to " + Fixed(row.z1) + " mm;"), std::string::npos)
            << warning;
        EXPECT_NE(
            warning.find("the platform spans x 0.000 to 200.000, y 0.000 to 200.000, z 0.000 to 200.000 mm."),
            std::string::npos)
            << warning;
    }
    else
    {
        // Passing means that no failure is raised; whether a warning is logged is left open for
        // these rows.
        EXPECT_NO_THROW(op->_CheckPartsInsidePlatform());
        EXPECT_TRUE(record->errors.empty());
    }
}

// Size is judged before place. A part from x -10 to 210 is 220 mm wide and fits nowhere, so it is
// 20 mm too large; one from 190 to 210 is only 20 mm wide and merely lies outside. Several
// excesses are joined in one message: y -50 to 190 gives 240 mm, 40 too deep, and z 5 to 255 gives
// 250 mm, 50 too tall. The gap below a part is only added to another refusal, since the last row
// floats 30 mm up and still passes.
INSTANTIATE_TEST_SUITE_P(
    Rows, PartOnPlatform,
    ::testing::Values(
        BoundsRow{"inside, touching the edges", 0, 0, 0, 200, 200, 200, true, ""},
        BoundsRow{"past x maximum", 190, 10, 0, 210, 20, 10, true,
                  "Part \"bracket\" lies outside the platform."},
        BoundsRow{"below y minimum", 10, -5, 0, 20, 20, 10, true,
                  "Part \"bracket\" lies outside the platform."},
        BoundsRow{"past x maximum, not asked", 190, 10, 0, 210, 20, 10, false, ""},
        BoundsRow{"wider than the platform", -10, 10, 0, 210, 20, 10, true,
                  "Part \"bracket\" is larger than the build volume: 220 mm wide, 20 mm more than the "
                  "printer's 200 mm."},
        BoundsRow{"taller than the build volume", 10, 10, 0, 20, 20, 250, true,
                  "Part \"bracket\" is larger than the build volume: 250 mm tall, 50 mm more than the "
                  "printer's 200 mm."},
        BoundsRow{"too tall and deep, above the platform", 10, -50, 5, 20, 190, 255, true,
                  "Part \"bracket\" is larger than the build volume: 240 mm deep, 40 mm more than the "
                  "printer's 200 mm; "
                  "250 mm tall, 50 mm more than the printer's 200 mm. It lies 5 mm above the platform."},
        BoundsRow{"beside the platform and above it", 190, 10, 12.5, 210, 20, 20, true,
                  "Part \"bracket\" lies outside the platform. It lies 12.5 mm above the platform."},
        BoundsRow{
            "its top above the build volume", 10, 10, 150, 20, 20, 210, true,
            "Part \"bracket\" reaches above the build volume: its top is at 210 mm, the printer builds up to "
            "200 mm. It lies 150 mm above the platform."},
        BoundsRow{"above the platform, inside the build volume", 10, 10, 30, 20, 20, 40, true, ""}));

// Half a turn about (5, 5) maps x 10 to 20 onto -10 to 0, and y likewise. The mesh's own
// coordinates would fit, so the failure proves that the check uses the box after the instance's
// transform.
TEST(PartOnPlatform, TheWorldPlaceCounts)
{
    Build build;
    TrevAM::PartInstance* part = build.AddBoxPart("moved", 10, 10, 0, 20, 20, 10);
    // the mesh lies on the bed, but the instance is turned about a far centre off it
    part->Rotate(0, 0, 180, MMPoint3dIntegerTypes<long>(Mm(5), Mm(5), 0));
    auto record = std::make_shared<Record>();
    auto op = build.Operator(record, TrevTest::ScratchPath("out.gcode"));
    op->_FillPlatformBuildProfile(op->_GetTotalBuildProfile());
    op->_CreateBuildInstances();
    EXPECT_THROW(op->_CheckPartsInsidePlatform(), Failure);
    EXPECT_EQ(record->errors, std::vector<std::string>{"Part \"moved\" lies outside the platform."});
}

// ---- progress ----

struct ProgressFixture : public ::testing::Test
{
    // The progress tests only ask the operator for delegates and never start a run, so nothing is
    // written to this path.
    ProgressFixture() : op(build.Operator(record, "unused.gcode")) {}

    /// Feeds value / 1000 of the range to the delegate.
    void Update(std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& delegate, unsigned long long value,
                unsigned long long maximum = 1000)
    {
        delegate->OnProgressUpdate(Info(value, maximum));
    }

    // The order of these members matters: the operator is made from the build and the record, so
    // both must be declared before it. It is also destroyed before them.
    Build build;
    std::shared_ptr<Record> record = std::make_shared<Record>();
    std::unique_ptr<OperatorProcessing> op;
};

TEST_F(ProgressFixture, ReportsOnlyPastOneHundredthOfTheLastComputedFraction)
{
    auto delegate = op->_ProgressDelegate("step", 0.0f, 1.0f);
    Update(delegate, 10);  // 0.010: not more than 0.01 above the start
    Update(delegate, 200); // 0.200: reported
    Update(delegate, 205);
    Update(delegate, 210);
    Update(delegate, 215); // 0.015 above the last reported, but each step moved 0.005
    Update(delegate, 250); // reported
    ASSERT_EQ(record->progress.size(), 2u);
    EXPECT_EQ(record->progress[0].first, "step");
    EXPECT_FLOAT_EQ(record->progress[0].second, 0.20f);
    EXPECT_FLOAT_EQ(record->progress[1].second, 0.25f);
}

// A fraction is mapped as start + value / maximum * (end - start): 500 of 1000 in 0.6 to 0.9 gives
// 0.6 + 0.5 * 0.3 = 0.75. The start itself is reported here because the comparison begins at 0,
// not at the start of the range.
TEST_F(ProgressFixture, MapsIntoTheRangeAndTakesAZeroMaximumAsTheStart)
{
    auto delegate = op->_ProgressDelegate("range", 0.6f, 0.9f);
    Update(delegate, 7, 0); // indeterminate: the start, no division
    Update(delegate, 500);
    ASSERT_EQ(record->progress.size(), 2u);
    EXPECT_FLOAT_EQ(record->progress[0].second, 0.6f);
    EXPECT_FLOAT_EQ(record->progress[1].second, 0.75f);
    // a new delegate starts again from 0
    auto next = op->_ProgressDelegate("next", 0.0f, 1.0f);
    // 0.02 is far below the 0.75 the earlier delegate reached, so a third report shows that the
    // new delegate is not measured against the old one.
    Update(next, 20);
    EXPECT_EQ(record->progress.size(), 3u);
}

// The delegate learns of a cancellation only from the handler's answer to a report, so it is not
// cancelled before the first update. Later updates that pass the threshold still go to the
// handler: 0.100 and 0.300 give one message each, while 0.105 gives none.
TEST_F(ProgressFixture, ACancellingHandlerCancelsAndIsToldOncePerReportedUpdate)
{
    record->cancelAt = 0;
    auto delegate = op->_ProgressDelegate("step", 0.0f, 1.0f);
    EXPECT_FALSE(delegate->IsProgressCancelled());
    Update(delegate, 100);
    Update(delegate, 105); // not reported: no message
    Update(delegate, 300);
    EXPECT_TRUE(delegate->IsProgressCancelled());
    EXPECT_EQ(record->LogsAt(Handler::Debug),
              (std::vector<std::string>{"Cancel from progress delegate...", "Cancel from progress delegate..."}));
}

// Slicing takes the part of the whole progress from 0.15 to 0.60, divided evenly by part count and
// not by part size. With four parts a share is 0.45 / 4 = 0.1125, so the part at index 1 runs from
// 0.2625 to 0.375, and the last one ends at 0.60.
TEST(SlicingProgress, EachPartHasItsShareOfTheSlicingRange)
{
    auto const [first, firstEnd] = OperatorProcessing::_SlicingRange(0, 1);
    EXPECT_FLOAT_EQ(first, 0.15f);
    EXPECT_FLOAT_EQ(firstEnd, 0.60f);
    auto const [start, end] = OperatorProcessing::_SlicingRange(1, 4);
    EXPECT_FLOAT_EQ(start, 0.2625f);
    EXPECT_FLOAT_EQ(end, 0.375f);
    EXPECT_FLOAT_EQ(OperatorProcessing::_SlicingRange(3, 4).second, 0.60f);
}

TEST(SlicingProgress, SlicingEveryPartKeepsOneInstanceEach)
{
    Build build;
    // The boxes are 20 mm wide and start every 30 mm, so they stay apart and end at x 120 mm.
    for (int i = 0; i < 4; ++i)
        build.AddBoxPart("cube" + std::to_string(i), 10 + 30 * i, 10, 0, 30 + 30 * i, 30, 2);
    auto record = std::make_shared<Record>();
    auto op = build.Operator(record, TrevTest::ScratchPath("out.gcode"));
    op->_FillPlatformBuildProfile(op->_GetTotalBuildProfile());
    op->_CreateBuildInstances();
    op->_SliceBuildInstances();
    ASSERT_EQ(op->GetBuildInstances().size(), 4u);
    for (auto const& instance : op->GetBuildInstances())
    {
        ASSERT_EQ(instance->m_sliceStacks.size(), 1u);
        EXPECT_EQ(instance->m_sliceStacks[0]->GetNumSlices(), 10u);
    }
    // every report that came lies in the slicing range
    for (auto const& [text, fraction] : record->progress)
    {
        // A result of 0 from rfind with start position 0 means that the text begins with this
        // prefix.
        EXPECT_EQ(text.rfind("Slicing part ", 0), 0u) << text;
        EXPECT_GE(fraction, 0.15f);
        // The small allowance absorbs float rounding at the end of the last part's share.
        EXPECT_LE(fraction, 0.60f + 1e-6f);
    }
}

// The support list describes only the added stacks. The part's own stack comes first and has no
// marker, which is why every list of kept stacks begins with an empty string.
struct StackSplitRow
{
    char const* what;
    std::vector<StackTexts> support; // the properties of each support stack the part's slicing adds
    std::vector<std::string> kept;   // the "Marker" of each build instance's stack, in order ("" for none)
    std::size_t warnings;            // of "Composed parts not supported by Fabrivo build processor."
};

class StackSplit : public ::testing::TestWithParam<StackSplitRow>
{
};

// A part whose slicing gives several stacks becomes one build instance per stack, in stack order; a
// stack that comes from an assembly component is left out with a warning.
TEST_P(StackSplit, GivesOneInstancePerStackAndLeavesComponentsOut)
{
    StackSplitRow const& row = GetParam();
    Build build;
    TrevAM::PartInstance* part = build.AddBoxPart("cube", 10, 10, 0, 20, 20, 1);
    // Has to stay alive until the slicing is done, because its destructor takes the factory away
    // again; that also keeps later tests free of supports. The factory recognises the part by its
    // mesh pointer, and an empty list gives no support at all.
    InstalledSupport const support(part->GetStl(), row.support, Mm(1));
    auto record = std::make_shared<Record>();
    auto op = build.Operator(record, TrevTest::ScratchPath("out.gcode"));
    op->_FillPlatformBuildProfile(op->_GetTotalBuildProfile());
    op->_CreateBuildInstances();
    op->_SliceBuildInstances();
    std::vector<std::string> kept;
    // Slicing turns the one instance made before it into one per kept stack. All of them point to
    // the same part, and each holds a single stack.
    for (auto const& instance : op->GetBuildInstances())
    {
        EXPECT_EQ(instance->m_partInstance, part);
        ASSERT_EQ(instance->m_sliceStacks.size(), 1u);
        ASSERT_GT(instance->m_sliceStacks[0]->GetNumSlices(), 0u);
        std::string const* marker = instance->m_sliceStacks[0]->GetProperties()->GetProperty<std::string>("Marker");
        kept.push_back(marker != nullptr ? *marker : "");
    }
    EXPECT_EQ(kept, row.kept);
    // The parentheses matter: this constructor makes the given number of copies of the text, so 0
    // expects an empty log.
    EXPECT_EQ(record->LogsAt(Handler::Warning),
              std::vector<std::string>(row.warnings, "Composed parts not supported by Fabrivo build processor."));
    EXPECT_TRUE(record->errors.empty());
}

// The presence of this property marks a stack as coming from a component. Its value makes no
// difference in the rows, which use several.
std::string const kComponent = TrevAM::PropertyNames::SliceStack::GuidAssemblyComponent;

// The warning is given for each stack left out, not once per part: two component stacks give two
// warnings, and the part's own stack remains. Leaving out a stack in the middle does not end the
// split, as "second" is still kept after "first" is dropped.
INSTANTIATE_TEST_SUITE_P(
    Rows, StackSplit,
    ::testing::Values(
        StackSplitRow{"no support: one stack", {}, {""}, 0},
        StackSplitRow{"one support stack", {{{"Marker", "support"}}}, {"", "support"}, 0},
        StackSplitRow{"three stacks", {{{"Marker", "first"}}, {{"Marker", "second"}}}, {"", "first", "second"}, 0},
        StackSplitRow{"the second of three from a component",
                      {{{"Marker", "first"}, {kComponent, "component"}}, {{"Marker", "second"}}},
                      {"", "second"},
                      1},
        StackSplitRow{"every support stack from a component",
                      {{{kComponent, "one"}}, {{kComponent, "two"}}},
                      {""},
                      2}),
    TrevTest::RowName());

// Only a mesh meant to be solid must slice closed: the open stack of a mesh that is not passes, with its
// open contours.
TEST(SlicingChecks, AnOpenStackFailsOnlyForAMeshMeantToBeSolid)
{
    // Both cases use the same geometry, in a fresh build each time, so the mesh's solid flag alone
    // decides between failure and success.
    for (bool const solid : {false, true})
    {
        SCOPED_TRACE(solid ? "mesh meant to be solid" : "mesh not meant to be solid");
        Build build;
        AddPartWithAnOpenComponent(build.database, *build.platform, solid);
        auto record = std::make_shared<Record>();
        auto op = build.Operator(record, TrevTest::ScratchPath("out.gcode"));
        op->_FillPlatformBuildProfile(op->_GetTotalBuildProfile());
        op->_CreateBuildInstances();
        ExpectTheOpenStackFailsOnlyWhenSolid(*op, *record, solid);
        // The open stack is accepted without a word to the user.
        if (!solid)
            EXPECT_TRUE(record->LogsAt(Handler::Warning).empty());
    }
}

// The delegate is cancelled before slicing begins and is handed to the single-instance step
// directly. Cancelling is treated as a failure with an error text, not as a quiet early return, so
// the caller cannot mistake a half-sliced part for a finished one.
TEST(SlicingProgress, ACancelledSlicingFailsTheSlicing)
{
    Build build;
    build.AddBoxPart("cube", 10, 10, 0, 30, 30, 20);
    auto record = std::make_shared<Record>();
    auto op = build.Operator(record, TrevTest::ScratchPath("out.gcode"));
    op->_FillPlatformBuildProfile(op->_GetTotalBuildProfile());
    op->_CreateBuildInstances();
    // Fatal on purpose, because the first instance is dereferenced below.
    ASSERT_EQ(op->GetBuildInstances().size(), 1u);
    auto cancelled = std::make_shared<TrevTest::CancellingDelegate>(true);
    EXPECT_THROW(op->_SliceBuildInstance(*op->GetBuildInstances()[0], cancelled), Failure);
    EXPECT_EQ(record->errors, std::vector<std::string>{"Failed to generate slices."});
}

} // namespace
