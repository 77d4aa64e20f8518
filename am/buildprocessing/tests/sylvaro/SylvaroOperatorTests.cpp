// The hatching operator: its input checks, build instances, slicing split per assembly component,
// hatching of parts and volume supports, progress ranges and export.

#include "SylvaroTestSupport.h"

#include "../InstalledSupport.h"
#include "../OpenComponentPart.h"

#include "am/assemblies/AssemblyComponent.h"
#include "am/assemblies/AssemblyStlDependency.h"
#include "am/common/objects/ExternalProperties.h"
#include "am/common/objects/PropertyNames.h"
#include "slices/processing/I2DHatchLayerOperatorPostProcess.h"
#include "slices/slicedata/M2DSlice.h"

#include "slices/slicedata/M2DSliceStack.h"
#include "testsupport/RowName.h"

#include <boost/make_shared.hpp>

namespace
{

using namespace SylvaroTest;
using SylvaroProcessing::OperatorProcessing;

// One way to spoil an operator that is otherwise fully set up. Each row breaks a single input, so
// the error it names can only come from that input.
struct CheckCase
{
    // Shown in failure messages and also compared in the loop below, where one label switches off
    // the exporter check. Renaming that row means changing the comparison too.
    char const* what;
    std::function<void(OperatorProcessing&, Scene&)> configure;
    // The whole error list is compared with this one text, so a second error reported in the same
    // run fails the row as well.
    char const* error;
};

TEST(SylvaroOperator, InputChecksNameTheFirstMissingPiece)
{
    std::string const file = TrevTest::ScratchPath("sylvaro-not-a-folder");
    // The stream is a temporary and closes at the end of the statement, so the file is on disk
    // before any row uses its path as a folder.
    std::ofstream(file) << "x";
    // The row for a folder that is a file captures the path by reference, so the path has to be
    // declared before this array and outlive it.
    CheckCase const cases[] = {
        {"no platform", [](OperatorProcessing& op, Scene&) { op.SetPlatform(nullptr); },
         "No platform provided to OperatorProcessing."},
        {"no name provider", [](OperatorProcessing& op, Scene&) { op.SetPartNameProvider(nullptr); },
         "No part name provider available."},
        {"no parameter provider", [](OperatorProcessing& op, Scene&) { op.SetParameterProvider(nullptr); },
         "No parameters provided to OperatorProcessing."},
        {"no exporter, valid folder", [](OperatorProcessing& op, Scene&) { op.SetExporter(nullptr); },
         "No exporter provided to OperatorProcessing."},
        {"empty folder", [](OperatorProcessing& op, Scene&) { op.SetOutputDirectory({}); },
         "Incorrect output directory path provided to OperatorProcessing."},
        {"folder is a file", [&file](OperatorProcessing& op, Scene&) { op.SetOutputDirectory(file); },
         "Incorrect or non-existing output directory path provided to OperatorProcessing."},
        {"folder missing",
         [](OperatorProcessing& op, Scene& s) { op.SetOutputDirectory(s.folder + "/missing/deeper"); },
         "Incorrect or non-existing output directory path provided to OperatorProcessing."},
    };
    for (CheckCase const& c : cases)
    {
        // A new scene, record and operator for every row keep one row's broken input or recorded
        // errors from reaching the next.
        Scene setup;
        setup.AddBoxPart("box", 0, 0, 0, 5, 5, 1);
        auto record = std::make_shared<Record>();
        auto exporter = std::make_unique<RecordingExporter>();
        // Ownership moves into the operator two statements on, so the plain pointer is taken
        // first. It may be read only while the operator still holds this exporter.
        RecordingExporter* seen = exporter.get();
        auto op = setup.Operator(record, std::move(exporter));
        // Runs after the operator has been given all its inputs, so the row's setter replaces a
        // valid value.
        c.configure(*op, setup);
        EXPECT_THROW(op->Operate(), Failure) << c.what;
        EXPECT_EQ(record->errors, std::vector<std::string>{c.error}) << c.what;
        // The checks come before any work: a rejected input leaves not even a first progress
        // report.
        EXPECT_TRUE(record->progress.empty()) << c.what;
        // In the row without an exporter the operator was told to drop the recording one, so the
        // pointer may no longer lead to a live object and must not be read.
        if (std::string(c.what) != "no exporter, valid folder")
            EXPECT_EQ(seen->calls, 0) << c.what;
    }
}

// Runs the whole chain on two boxes of different height and checks slice counts, hatching,
// exported names and the order of the Info messages.
TEST(SylvaroOperator, TwoPartsAreSlicedAtATenthHatchedAndExportedInTheirRanges)
{
    Scene setup;
    setup.AddBoxPart("first", 0, 0, 0, 10, 10, 2);
    setup.AddBoxPart("", 20, 0, 0, 30, 10, 1); // named from its mesh, which has no name: own name (empty)
    auto record = std::make_shared<Record>();
    auto exporter = std::make_unique<RecordingExporter>();
    RecordingExporter* seen = exporter.get();
    auto op = setup.Operator(record, std::move(exporter));
    // The first recorded error is added to the failure message, since the exception alone would
    // not show it. The empty check guards the index when something throws without reporting.
    ASSERT_NO_THROW(op->Operate()) << (record->errors.empty() ? "" : record->errors[0]);

    // An ASSERT, because the loop below indexes both instances and must not run on a shorter list.
    ASSERT_EQ(op->GetBuildInstances().size(), 2u);
    EXPECT_EQ(seen->calls, 1);
    EXPECT_EQ(seen->names, (std::vector<std::string>{"first", ""}));
    EXPECT_EQ(seen->lastFolder, boost::filesystem::path(setup.folder));
    // Height divided by layer thickness: the boxes are 2 and 1 high and a layer is a tenth, which
    // gives 20 and 10 layers.
    std::size_t const layers[] = {20, 10};
    for (std::size_t i = 0; i < 2; ++i)
    {
        M2DSliceStack const& stack = *op->GetBuildInstances()[i]->m_sliceStacks.at(0);
        EXPECT_EQ(stack.GetSliceThickness(), 1000);
        ASSERT_EQ(stack.GetNumSlices(), layers[i]);
        // Hatched: every layer holds vectors.
        for (unsigned long l = 0; l < stack.GetNumSlices(); ++l)
            EXPECT_GT(stack.GetSlice(l)->GetVectors().GetNumBlocks(), 0u) << "part " << i << " layer " << l;
    }

    std::vector<std::string> const info = record->LogsAt(Handler::Info);
    std::vector<std::string> const expectedInfo = {
        "Started post-processing part 1 of 2", "Started hatching part.", "Finished hatching part.",
        "Finished post-processing part 1 of 2", "Started post-processing part 2 of 2", "Started hatching part.",
        "Finished hatching part.", "Finished post-processing part 2 of 2", "Started exporting.",
        "Finished exporting."};
    // Comparing the complete list fixes the order: a part's hatching lies inside its
    // post-processing, the second part starts after the first has finished, and one export follows
    // both. An extra Info message, for example from slicing, would fail here.
    EXPECT_EQ(info, expectedInfo);
}

// The processor of sliced build instances sees every instance once, the hatch-layer processor gets the
// hatch layers.
TEST(SylvaroOperator, TheProcessorsSetAreUsed)
{
    // Counts into a variable of the test, because the operator takes ownership of the processor
    // and the test keeps no pointer to it.
    struct Counting : SylvaroProcessing::ISlicedBuildInstanceProcessor
    {
        explicit Counting(int& calls) : calls(calls) {}
        void Operate(BuildInstance&) override { ++calls; }
        int& calls;
    };
    // Keeps its total in the object itself. It is passed as a shared pointer, so the test can
    // still read it after the run.
    struct Layers : I2DHatchLayerOperatorPostProcess
    {
        void Operate(ParameterMap&, std::vector<MHatchLayer*>& layers, boost::shared_ptr<void>) override
        {
            // Sums over all calls, so the test depends neither on how many calls there are nor on
            // how the layers are divided among them.
            handed += layers.size();
        }
        std::size_t handed = 0;
    };
    Scene setup;
    setup.AddBoxPart("first", 0, 0, 0, 10, 10, 2);
    setup.AddBoxPart("second", 20, 0, 0, 30, 10, 1);
    auto record = std::make_shared<Record>();
    auto op = setup.Operator(record, std::make_unique<RecordingExporter>());
    int sliced = 0;
    op->SetSlicedBuildInstanceProcessor(std::make_unique<Counting>(sliced));
    auto layers = boost::make_shared<Layers>();
    op->SetHatchLayerProcessor(layers);
    ASSERT_NO_THROW(op->Operate()) << (record->errors.empty() ? "" : record->errors[0]);
    EXPECT_EQ(sliced, 2);
    EXPECT_GT(layers->handed, 0u);
}

// The sliceable options start from the slicing parameters (triangles to contours, graphs as points unless
// edges go to vectors), one stack per part, the third support switch on; the provider then sees them.
TEST(SylvaroOperator, TheSliceableOptionsFollowTheSlicingParameters)
{
    // Shared between test and provider, since the provider itself is moved into the operator and
    // cannot be reached afterwards.
    struct Seen
    {
        std::vector<TrevAM::ITrevAMSliceable::Options> options;
    };
    // Changes the slicing parameters in the first call and records what the operator derived from
    // them in the second.
    struct Provider : SylvaroProcessing::DefaultParameterProvider
    {
        explicit Provider(std::shared_ptr<Seen> seen) : seen(std::move(seen)) {}
        void ProvideSlicingParameters(std::shared_ptr<BuildInstance> const& instance,
                                      GenericBuildParameters::ParametersSlicing& parameters) override
        {
            // The defaults go first because they fill in the layer thickness. Setting the two
            // flags afterwards also means the base call cannot undo them.
            DefaultParameterProvider::ProvideSlicingParameters(instance, parameters);
            parameters.options.trianglesToContours = true;
            parameters.options.edgesToVectors = true;
        }
        void ProvideSliceableOptions(std::shared_ptr<BuildInstance> const&,
                                     TrevAM::ITrevAMSliceable::Options& options) override
        {
            // Stores a copy as the options stand at this call, so later changes by the operator do
            // not show in the checks.
            seen->options.push_back(options);
        }
        std::shared_ptr<Seen> seen;
    };
    Scene setup;
    setup.AddBoxPart("box", 0, 0, 0, 10, 10, 1);
    auto record = std::make_shared<Record>();
    auto op = setup.Operator(record, std::make_unique<RecordingExporter>());
    auto seen = std::make_shared<Seen>();
    op->SetParameterProvider(std::make_unique<Provider>(seen));
    ASSERT_NO_THROW(op->Operate()) << (record->errors.empty() ? "" : record->errors[0]);
    ASSERT_EQ(seen->options.size(), 1u);
    // Refers into the vector that the second run below appends to, which may move its elements.
    // Checks through this reference have to stay before that run.
    TrevAM::ITrevAMSliceable::Options const& o = seen->options[0];
    EXPECT_TRUE(o.triangles.toContours);
    // Follows from edgesToVectors being set in the provider: edges that become vectors are not
    // turned into points as well.
    EXPECT_FALSE(o.graphs.toPoints);
    EXPECT_FALSE(o.composedParts.perComponent);
    EXPECT_TRUE(o.supports.flag3);

    // a second run starts from no build instances
    ASSERT_NO_THROW(op->Operate());
    // The same operator has now run twice on one part. Adding to the old list instead of starting
    // afresh would give 2.
    EXPECT_EQ(op->GetBuildInstances().size(), 1u);
}

// Both outcomes come from one run: the part without a mesh is only reported and passed over, the
// run goes on with the box, and the exporter's failure then ends it.
TEST(SylvaroOperator, AnInvalidPartIsAWarningAndAFailedExportAnError)
{
    Scene setup;
    setup.AddBoxPart("box", 0, 0, 0, 5, 5, 1);
    std::shared_ptr<TrevAM::UniquePart> empty = setup.database.AddUniquePart();
    // A part with no mesh at all is what the operator treats as invalid here.
    empty->SetStl(nullptr, false);
    setup.platform->AddPartInstance(empty);
    auto record = std::make_shared<Record>();
    auto op = setup.Operator(record, std::make_unique<RecordingExporter>(false));
    EXPECT_THROW(op->Operate(), Failure);
    EXPECT_EQ(record->LogsAt(Handler::Warning), std::vector<std::string>{"Found an invalid part on the given platform."});
    EXPECT_EQ(record->errors, std::vector<std::string>{"Failed to export."});
    // Only the box gave an instance, and the list can still be read after the run has thrown.
    EXPECT_EQ(op->GetBuildInstances().size(), 1u);
}

// Each stage owns a fixed stretch of the overall progress and divides it evenly among the parts.
// Slicing has 0.15 to 0.40, so with two parts each gets 0.125 and the first ends at 0.275.
TEST(SylvaroOperator, ProgressRangesOfTwoParts)
{
    // A range as the operator computes it from part index and part count, next to the bounds
    // expected for it. The index counts from zero.
    struct Range
    {
        std::pair<float, float> range;
        float low, high;
    } const cases[] = {
        {OperatorProcessing::_SlicingRange(0, 2), 0.15f, 0.275f},
        {OperatorProcessing::_SlicingRange(1, 2), 0.275f, 0.40f},
        {OperatorProcessing::_PostProcessingRange(0, 2), 0.5f, 0.7f},
        {OperatorProcessing::_PostProcessingRange(1, 2), 0.7f, 0.9f},
        {OperatorProcessing::_SlicingRange(0, 1), 0.15f, 0.40f},
        {OperatorProcessing::_PostProcessingRange(3, 4), 0.8f, 0.9f},
    };
    // Post-processing has 0.5 to 0.9. With four parts each gets 0.1, so index 3 starts at 0.5 + 3
    // * 0.1 = 0.8 and ends exactly at the end of the stage.
    for (Range const& c : cases)
    {
        // The bounds are results of float arithmetic, so they are compared with a small tolerance
        // and not bit by bit.
        EXPECT_FLOAT_EQ(c.range.first, c.low);
        EXPECT_FLOAT_EQ(c.range.second, c.high);
    }
}

/// Drives the export delegate by hand: half way, then done.
class ProgressingExporter : public RecordingExporter
{
public:
    bool Export(std::vector<std::shared_ptr<BuildInstance>>& instances, boost::filesystem::path folder,
                std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress) override
    {
        // The exporter counts on its own scale of 0 to 1000, and the operator's delegate maps that
        // onto the export's share of the whole run.
        progress->OnProgressUpdate(Info(500, 1000));
        // Asked after the first update, so that a cancellation raised in answer to that report is
        // already visible.
        cancelled = progress->IsProgressCancelled();
        progress->OnProgressUpdate(Info(1000, 1000));
        return RecordingExporter::Export(instances, folder, progress);
    }
    // Holds the delegate's answer for the test, which reads it through its plain pointer after the
    // run.
    bool cancelled = false;
};

TEST(SylvaroOperator, ExportReportsInItsRangeAndCanBeCancelled)
{
    // Both passes expect the same two reports and no exception: this exporter only notes the
    // cancellation and carries on, so the run still ends normally.
    for (bool cancel : {false, true})
    {
        Scene scene;
        scene.AddBoxPart("box", 0, 0, 0, 5, 5, 1);
        auto record = std::make_shared<Record>();
        // Makes the recording side cancel at the reports carrying this text, so the earlier stages
        // are left to run through.
        if (cancel)
            record->cancelText = "Exporting";
        auto exporter = std::make_unique<ProgressingExporter>();
        ProgressingExporter* seen = exporter.get();
        auto op = scene.Operator(record, std::move(exporter));
        ASSERT_NO_THROW(op->Operate());
        // Progress from all stages lands in one list, so the export's reports are picked out by
        // their text first.
        std::vector<std::pair<std::string, float>> exporting;
        for (auto const& report : record->progress)
            if (report.first == "Exporting")
                exporting.push_back(report);
        ASSERT_EQ(exporting.size(), 2u);
        // Half way gives 0.945 and the end gives 0.99. A linear mapping therefore starts at 0.90,
        // just where post-processing stops.
        EXPECT_FLOAT_EQ(exporting[0].second, 0.945f);
        EXPECT_FLOAT_EQ(exporting[1].second, 0.99f);
        EXPECT_EQ(seen->cancelled, cancel);
        // Debug messages are expected exactly when the export was cancelled; an ordinary run logs
        // none.
        EXPECT_EQ(record->LogsAt(Handler::Debug).empty(), !cancel);
    }
}

/// A 10 mm cube whose assembly holds a solid-support component beside it and a void component.
struct AssembledPart
{
    // Builds everything inside the given scene. The boxes lie apart along x, at 0 to 10, 20 to 26
    // and 40 to 46, so no component touches another.
    explicit AssembledPart(Scene& setup)
    {
        mesh = setup.database.AddStl();
        AddBox(*mesh, 0, 0, 0, 10, 10, 3);
        // Turns on the check for open contours after slicing for this part; the closed box has to
        // pass it.
        mesh->GetProperties().SetIsSupposedSolid(true);
        instance = setup.platform->AddPartInstance(mesh);
        instance->SetName("assembled");
        TrevAM::AssemblyStlDependency* assembly = TrevAM::AssemblyStlDependency::CreateInstance(mesh);
        support = assembly->AddComponent(TrevAM::SubComponentGeneric);
        // The id is what makes this component a support. The void component below is created in
        // the same way but gets no such id.
        support->SetGuid(TrevAM::PropertyIDs::IDComponentSolidSupport);
        AddBox(*support->GetShapeUpdate().GetStl(), 20, 0, 0, 26, 6, 3);
        voided = assembly->AddComponent(TrevAM::SubComponentGeneric);
        // The void component has real geometry, so its absence from the build instances is due to
        // its mode and not to an empty mesh.
        AddBox(*voided->GetShapeUpdate().GetStl(), 40, 0, 0, 46, 6, 3);
        voided->GetBuildModeUpdate().SetMode(TrevAM::AssemblyComponentBuildMode::Void);
        // The part's own properties for the support component.
        TrevAM::GetSubProperties(*instance->GetQRXProperties(), TrevAM::PropertyIDs::IDComponentSolidSupport, true)
            ->SetProperty<std::string>("Marker", "support set");
    }
    // These pointers are not owned and lead into the scene's objects, so the scene has to be
    // declared before this struct and outlive it.
    MStlBase* mesh = nullptr;
    TrevAM::PartInstance* instance = nullptr;
    TrevAM::AssemblyComponent* support = nullptr;
    TrevAM::AssemblyComponent* voided = nullptr;
};

TEST(SylvaroOperator, AnAssemblySplitsIntoComponentsWithTheSupportFlaggedAndTheVoidOneDropped)
{
    Scene setup;
    AssembledPart part(setup);
    auto record = std::make_shared<Record>();
    auto op = setup.Operator(record, std::make_unique<RecordingExporter>());
    // By default a part is not sliced per component, so this provider is needed to get separate
    // instances for main part and support.
    op->SetParameterProvider(std::make_unique<PerComponentProvider>());
    ASSERT_NO_THROW(op->Operate()) << (record->errors.empty() ? "" : record->errors[0]);

    auto const& instances = op->GetBuildInstances();
    ASSERT_EQ(instances.size(), 2u) << "main and support; the void component gives none";
    BuildInstance const& main = *instances[0];
    BuildInstance const& support = *instances[1];
    EXPECT_FALSE(main.m_isSupport);
    EXPECT_TRUE(support.m_isSupport);
    EXPECT_TRUE(support.m_isSolidSupport);
    EXPECT_FALSE(support.m_isNonSolidSupport);
    // The instance points at the very component of the assembly, while its name comes from the
    // part the component belongs to.
    EXPECT_EQ(support.m_component, part.support);
    EXPECT_EQ(support.m_name, "assembled");
    // The pointers are asserted before the value is read, so a missing property fails the test
    // instead of crashing it.
    ASSERT_NE(support.m_properties, nullptr);
    ASSERT_NE(support.m_properties->GetProperty<std::string>("Marker"), nullptr);
    EXPECT_EQ(*support.m_properties->GetProperty<std::string>("Marker"), "support set");

    M2DSliceStack const& stack = *support.m_sliceStacks.at(0);
    // The support is 3 high and layers are a tenth thick, which makes 30 layers.
    ASSERT_EQ(stack.GetNumSlices(), 30u);
    std::size_t blocks = 0;
    for (unsigned long l = 0; l < stack.GetNumSlices(); ++l)
        for (auto const* block = stack.GetSlice(l)->GetVectors().GetFirstBlock(); block != nullptr; block = block->next)
        {
            ++blocks;
            // The flag has to be on every block, contours and hatches alike; the loop over the
            // main part below checks that it never appears there.
            EXPECT_TRUE(block->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsSupport)) << "layer " << l;
        }
    // With 30 layers, more than 30 blocks means that at least one layer holds more than a single
    // block.
    EXPECT_GT(blocks, 30u) << "the volume support is hatched";
    for (unsigned long l = 0; l < main.m_sliceStacks.at(0)->GetNumSlices(); ++l)
        for (auto const* block = main.m_sliceStacks[0]->GetSlice(l)->GetVectors().GetFirstBlock(); block != nullptr;
             block = block->next)
            EXPECT_FALSE(block->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsSupport));
    // Each part logs four Info messages around its hatching, so the second message of the first
    // part is at index 1 and that of the second part at 4 + 1 = 5.
    EXPECT_EQ(record->LogsAt(Handler::Info).at(1), "Started hatching part.");
    EXPECT_EQ(record->LogsAt(Handler::Info).at(5), "Started hatching volume support.");
}

// A support that cannot be hatched is not left out with a warning: the run throws and nothing is
// exported.
TEST(SylvaroOperator, AVolumeSupportThatCannotBeHatchedFailsTheRun)
{
    Scene setup;
    AssembledPart part(setup);
    auto record = std::make_shared<Record>();
    auto exporter = std::make_unique<RecordingExporter>();
    RecordingExporter* seen = exporter.get();
    auto op = setup.Operator(record, std::move(exporter));
    auto provider = std::make_unique<PerComponentProvider>();
    // Changes the parameters of the support only, so the main part still hatches normally and the
    // failure must come from the support.
    provider->supportChange = [](M2DSliceStackPostProcess::Parameters& p) {
        p.VectorSorting.ByRegionSorting.Enabled = true; // sorting by a grid of no size cannot run
        p.VectorSorting.ByRegionSorting.SortRegionsType = M2DSliceStackPostProcess::MVectorSorting::ByRegionSorting::SortXY;
        p.VectorSorting.ByRegionSorting.SortRegionsGridSize = 0;
    };
    op->SetParameterProvider(std::move(provider));
    EXPECT_THROW(op->Operate(), Failure);
    EXPECT_EQ(record->errors, std::vector<std::string>{"Failed to generate hatches."});
    // Post-processing ends before the export starts, so an error there leaves the exporter
    // uncalled.
    EXPECT_EQ(seen->calls, 0);
}

// Two parameter sets are returned in a fixed order: the first filters by parallelism and peaks,
// the second only connects to the border.
TEST(SylvaroOperator, CentreLineParametersFollowTheBeamCompensation)
{
    auto const sets = OperatorProcessing::_SetupCenterLineParameters(500);
    ASSERT_EQ(sets.size(), 2u);
    auto const& a = sets[0];
    // Comparing the four switches as one list also proves that the filters not wanted in this set
    // are off.
    EXPECT_EQ((std::vector<bool>{a.useParallelismFilter, a.useRadiusFilter, a.usePeaksFilter, a.useBorderConnectionFilter}),
              (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(a.parallelismMinLength, 2000u);
    EXPECT_EQ(a.parallelismMaxAngle, 60.0);
    EXPECT_EQ(a.peaksAngle, 60.0);
    // Ten times the compensation of 500. The value is filled in even though the radius filter is
    // switched off in this set.
    EXPECT_EQ(a.radiusFilterLimit, 5000);
    EXPECT_EQ(a.borderConnectionMaxLength, 1200u);
    auto const& b = sets[1];
    EXPECT_EQ((std::vector<bool>{b.useParallelismFilter, b.useRadiusFilter, b.usePeaksFilter, b.useBorderConnectionFilter}),
              (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(b.borderConnectionMaxLength, 1200u);
    EXPECT_EQ(b.radiusFilterLimit, 0);
    // The sign is kept: -3 gives -30, with no clamping to zero.
    EXPECT_EQ(OperatorProcessing::_SetupCenterLineParameters(-3)[0].radiusFilterLimit, -30);
}

// The provider tries the name of the part, then that of its mesh, then the one stored in the build
// instance. A name that is empty counts as missing.
TEST(SylvaroProviders, PartNamesAndDefaultParameters)
{
    Scene setup;
    TrevAM::PartInstance* named = setup.AddBoxPart("named", 0, 0, 0, 1, 1, 1);
    TrevAM::PartInstance* meshNamed = setup.AddBoxPart("", 0, 0, 0, 1, 1, 1);
    meshNamed->GetStl()->SetName("from mesh");
    TrevAM::PartInstance* unnamed = setup.AddBoxPart("", 0, 0, 0, 1, 1, 1);
    struct NameCase
    {
        // May be null: an instance without a part falls straight through to its own name.
        TrevAM::PartInstance const* part;
        char const* expected;
    } const cases[] = {{named, "named"}, {meshNamed, "from mesh"}, {unnamed, "own"}, {nullptr, "own"}};
    SylvaroProcessing::DefaultPartNameProvider names;
    for (NameCase const& c : cases)
    {
        auto instance = std::make_shared<BuildInstance>();
        instance->m_partInstance = c.part;
        instance->m_name = "own";
        EXPECT_EQ(names.GetPartName(instance), c.expected);
    }

    SylvaroProcessing::DefaultParameterProvider parameters;
    auto withPart = std::make_shared<BuildInstance>();
    withPart->m_partInstance = named;
    GenericBuildParameters::ParametersSlicing slicing;
    // Values that differ from the expected results, so that the checks can only pass if the
    // provider really writes both fields.
    slicing.Thickness = 77;
    slicing.beamCompensation = 5;
    parameters.ProvideSlicingParameters(withPart, slicing);
    EXPECT_EQ(slicing.Thickness, 1000);
    EXPECT_EQ(slicing.beamCompensation, 0);
    // Without a part there is no thickness to take. The same struct still holds 1000 from the call
    // before, so the 0 shows that it is overwritten.
    parameters.ProvideSlicingParameters(std::make_shared<BuildInstance>(), slicing);
    EXPECT_EQ(slicing.Thickness, 0);
    M2DSliceStackPostProcess::Parameters post;
    // Two fields are moved away from their defaults first. The comparison of the whole struct then
    // shows that the provider resets it and does not merely leave it alone.
    post.SkinFills.Enabled = false;
    post.Borders.BeamCompensation = 9;
    parameters.ProvidePostProcessParameters(withPart, post);
    EXPECT_TRUE(post == M2DSliceStackPostProcess::Parameters());

    BuildInstance init;
    init.Init(3);
    ASSERT_EQ(init.m_sliceStacks.size(), 3u);
    for (auto const& stack : init.m_sliceStacks)
        EXPECT_TRUE(stack && stack->GetNumSlices() == 0);
    // Each entry is a stack of its own; one stack shared by all entries would pass the loop above.
    EXPECT_NE(init.m_sliceStacks[0], init.m_sliceStacks[1]);
}

// A part whose mesh is marked as support is a support instance, and every new instance passes the
// operator's hook before it is listed.
TEST(SylvaroOperator, AMeshMarkedAsSupportGivesASupportInstanceAndTheHookSeesEveryNewInstance)
{
    // Puts a mark in front of the name, so the exported names reveal whether the hook ran and
    // whether the name was already set by then.
    struct Hooked : OperatorProcessing
    {
        void OnInitBuildInstance(std::shared_ptr<BuildInstance>& instance) const override
        {
            instance->m_name = "seen " + instance->m_name;
        }
    };
    Scene setup;
    setup.AddBoxPart("part", 0, 0, 0, 10, 10, 1);
    setup.AddBoxPart("support", 20, 0, 0, 30, 10, 1)->GetStl()->GetProperties().SetIsSupport(true);
    auto record = std::make_shared<Record>();
    auto exporter = std::make_unique<RecordingExporter>();
    RecordingExporter* seen = exporter.get();
    // Set up by hand because the scene's helper does not build this derived type. No name or
    // parameter provider is set, so the run also shows that the operator brings its own defaults.
    Hooked op;
    op.SetPlatform(setup.platform);
    op.SetOutputDirectory(setup.folder);
    op.SetEventHandler(new RecordingHandler(record));
    op.SetExporter(std::move(exporter));
    ASSERT_NO_THROW(op.Operate()) << (record->errors.empty() ? "" : record->errors[0]);
    ASSERT_EQ(op.GetBuildInstances().size(), 2u);
    EXPECT_FALSE(op.GetBuildInstances()[0]->m_isSupport);
    EXPECT_TRUE(op.GetBuildInstances()[1]->m_isSupport);
    // The prefix appears once per name, so the hook ran once for each instance, and its change
    // lasts up to the export.
    EXPECT_EQ(seen->names, (std::vector<std::string>{"seen part", "seen support"}));
}

// A component carrying the non-solid support id is a support instance too, though not a solid one.
TEST(SylvaroOperator, ANonSolidSupportComponentIsASupportButNotASolidOne)
{
    Scene setup;
    AssembledPart part(setup);
    // Replaces the solid support id set by the constructor. This has to happen before the run,
    // which reads the id when it creates the instances.
    part.support->SetGuid(TrevAM::PropertyIDs::IDComponentNonSolidSupport);
    auto record = std::make_shared<Record>();
    auto op = setup.Operator(record, std::make_unique<RecordingExporter>());
    op->SetParameterProvider(std::make_unique<PerComponentProvider>());
    ASSERT_NO_THROW(op->Operate()) << (record->errors.empty() ? "" : record->errors[0]);
    auto const& instances = op->GetBuildInstances();
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_FALSE(instances[0]->m_isSupport);
    EXPECT_TRUE(instances[1]->m_isSupport);
    EXPECT_TRUE(instances[1]->m_isNonSolidSupport);
    EXPECT_FALSE(instances[1]->m_isSolidSupport);
    EXPECT_EQ(instances[1]->m_component, part.support);
}

// A mesh meant to be solid whose slices stay open fails the run; the same mesh not meant to be solid
// passes.
TEST(SylvaroOperator, OpenContoursOfAMeshMeantToBeSolidFailTheRun)
{
    // The geometry is the same in both passes; only the mark on the mesh decides whether open
    // contours are an error.
    for (bool solid : {true, false})
    {
        Scene setup;
        MStlBase* mesh = setup.database.AddStl();
        TrevTest::AddBox(*mesh, Mm(0), Mm(0), Mm(0), Mm(10), Mm(10), Mm(1), true); // one side left out
        mesh->GetProperties().SetIsSupposedSolid(solid);
        setup.platform->AddPartInstance(mesh)->SetName("open");
        auto record = std::make_shared<Record>();
        auto op = setup.Operator(record, std::make_unique<RecordingExporter>());
        if (solid)
        {
            EXPECT_THROW(op->Operate(), Failure);
            EXPECT_EQ(record->errors, std::vector<std::string>{"Unexpected open contours after slicing."});
        }
        else
        {
            // Not wrapped in an assertion, as an exception escaping from here fails the test
            // anyway. Only the one message about open contours is ruled out afterwards.
            op->Operate();
            EXPECT_TRUE(std::find(record->errors.begin(), record->errors.end(),
                                  "Unexpected open contours after slicing.") == record->errors.end());
        }
    }
}

} // namespace

namespace
{

// One set of stack properties and what the build instance made from that stack should look like.
struct SupportStackRow
{
    char const* what;
    StackTexts stack;    // the properties of the support stack beside the part's
    bool support;        // its build instance is a support
    char const* setName; // and takes this support set name
};

class SylvaroSupportStack : public ::testing::TestWithParam<SupportStackRow>
{
};

// A stack of a support component takes the support set its stack names; a stack of another component, or
// of none, takes no set name whatever its stack says.
TEST_P(SylvaroSupportStack, TakesTheSupportSetItsStackNames)
{
    SupportStackRow const& row = GetParam();
    Scene setup;
    TrevAM::PartInstance* part = setup.AddBoxPart("part", 0, 0, 0, 10, 10, 1);
    // Kept as a named local so that it lasts through both steps below; a temporary would be gone
    // before slicing.
    InstalledSupport const support(part->GetStl(), {row.stack}, Mm(1));
    auto record = std::make_shared<Record>();
    auto op = setup.Operator(record, std::make_unique<RecordingExporter>());
    // The two steps are called directly, in the order they depend on each other: slicing works on
    // the instances created first. Hatching and export play no part in the set name.
    op->_CreateBuildInstances();
    op->_SliceBuildInstances();
    auto const& instances = op->GetBuildInstances();
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_FALSE(instances[0]->m_isSupport);
    // The part's own instance comes first and must not pick up the set name of the stack beside
    // it.
    EXPECT_EQ(instances[0]->m_supportBuildParametersName, "");
    EXPECT_EQ(instances[1]->m_isSupport, row.support);
    EXPECT_EQ(instances[1]->m_supportBuildParametersName, row.setName);
    EXPECT_TRUE(record->errors.empty());
}

std::string const kComponent = TrevAM::PropertyNames::SliceStack::GuidAssemblyComponent;
std::string const kSupportSet = TrevAM::PropertyNames::SupportBPParameters;

// The rows vary the component id and the set name separately, so a set name without a support id,
// and a support id without a set name, are both covered.
INSTANTIATE_TEST_SUITE_P(
    Rows, SylvaroSupportStack,
    ::testing::Values(
        SupportStackRow{"a solid support naming its set",
                        {{kComponent, TrevAM::PropertyIDs::IDComponentSolidSupport}, {kSupportSet, "fine"}},
                        true,
                        "fine"},
        SupportStackRow{"a non-solid support naming its set",
                        {{kComponent, TrevAM::PropertyIDs::IDComponentNonSolidSupport}, {kSupportSet, "coarse"}},
                        true,
                        "coarse"},
        SupportStackRow{"a support naming no set", {{kComponent, TrevAM::PropertyIDs::IDComponentSolidSupport}}, true, ""},
        SupportStackRow{"another component naming a set", {{kComponent, "other"}, {kSupportSet, "fine"}}, false, ""},
        SupportStackRow{"no component naming a set", {{kSupportSet, "fine"}}, false, ""}),
    TrevTest::RowName());

// Only a mesh meant to be solid must slice closed: the open stack of a mesh that is not passes.
TEST(SylvaroOperator, AnOpenStackOfAMeshNotMeantToBeSolidPasses)
{
    for (bool const solid : {false, true})
    {
        // Failures reported inside the shared helper would not tell which pass they belong to; the
        // trace adds that.
        SCOPED_TRACE(solid ? "mesh meant to be solid" : "mesh not meant to be solid");
        Scene setup;
        AddPartWithAnOpenComponent(setup.database, *setup.platform, solid);
        auto record = std::make_shared<Record>();
        auto op = setup.Operator(record, std::make_unique<RecordingExporter>());
        op->_CreateBuildInstances();
        // The helper gets an operator whose instances exist but have not been sliced here. The
        // flag must be the one the part was built with, as it decides which outcome is expected.
        ExpectTheOpenStackFailsOnlyWhenSolid(*op, *record, solid);
    }
}

} // namespace
