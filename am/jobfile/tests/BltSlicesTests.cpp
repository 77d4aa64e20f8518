// The BLT slices writer and reader: blocks as given by the caller's operator, IDs over the run, scan
// times, parameter-set references, target files, additional sorting, and the round trip into slices.

#include "BltTestSupport.h"

#include "slices/processing/M2DSliceOperatorSortRegions.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>

using namespace BltTest;

namespace
{
// Two parallel vectors of length 100, at y 0 and y 50, both starting at `x`. The start doubles as
// the block's mark in the tests: an `x` of 21000 gives a block summary with XMin 21000, so the
// order of blocks can be read from that one column.
M2DSliceVectorBlock* Block(M2DSlice& s, e2DSliceVectorType type, long model, long field, long x)
{
    M2DSliceVectorBlock* b = AddVectors(s, {{x, 0, x + 100, 0}, {x, 50, x + 100, 50}});
    Tag(b->GetTypeInfo(), type, model, field);
    return b;
}

// Layer z 500: border contour, blocks Border, Hatching, Border, point block; layer z 1000: Hatching,
// HatchingUp (no set mapped), a block without a model index carrying parameter set 1.
std::unique_ptr<M2DSliceStack> MakeStack()
{
    auto stack = std::make_unique<M2DSliceStack>();
    M2DSlice& a = *stack->AddSlicePosition(500);
    Tag(AddContour(a, Square(0, 0, 5000))->GetTypeInfo(), e2DSliceVectorTypeBorder, 0);
    Block(a, e2DSliceVectorTypeBorder, 0, 0, 0);
    Block(a, e2DSliceVectorTypeHatching, 1, 1, 20000);
    Block(a, e2DSliceVectorTypeBorder, 1, 1, 21000);
    Tag(AddPoints(a, {{3, 4}})->GetTypeInfo(), e2DSliceVectorTypeGeneral, 0);
    M2DSlice& b = *stack->AddSlicePosition(1000);
    Block(b, e2DSliceVectorTypeHatching, 0, 0, 100);
    Block(b, e2DSliceVectorTypeHatchingUp, 1, 1, 20100);
    Block(b, e2DSliceVectorTypeHatching, -1, 0, 200)
        ->GetTypeInfo()
        .SetIndex(e2DSliceVectorTypeIndexProcessParameters, 1);
    return stack;
}

/// Every vector block of the slices, last first.
class ReverseSort : public I2DSliceOperatorSort
{
public:
    // Only the vector blocks are walked, so contours and points are not in the answer. The list is
    // cleared first because what it holds on return decides what is written, and the reversal
    // gives an order that differs from the stored one: 0, 20000, 21000 becomes 21000, 20000, 0.
    void Sort(std::vector<M2DSlice const*> const& slices,
              std::vector<M2DSliceVectorBlock const*>& blocks) override
    {
        blocks.clear();
        for (M2DSlice const* slice : slices)
            for (M2DSliceVectorBlock const* b = slice->GetVectors().GetFirstBlock(); b != nullptr;
                 b = b->next)
                blocks.push_back(b);
        std::reverse(blocks.begin(), blocks.end());
    }
};

struct Written
{
    std::unique_ptr<BL::Job> job;
    std::unique_ptr<M2DSliceStack> stack;
    std::string path;
};

// Writes the two-part job with the slices of MakeStack under the folder for `name`. `setup` may
// change the job after it is built and before it is written, so that sorting, scan times or
// parameter sets reach the files.
Written Write(std::string const& name, std::function<void(BL::Job&)> const& setup = {})
{
    Written w{MakeBltJob(2), MakeStack(), JobFolder(name) + "/job.xml"};
    if (setup)
        setup(*w.job);
    std::string error;
    // ASSERT_TRUE returns without a value and so does not compile in a function that returns
    // Written; a failed write is reported here and the test goes on.
    EXPECT_TRUE(CreateJobFileAndBinaries(*w.job, *w.stack, w.path, true, &error)) << error;
    return w;
}

std::vector<std::int64_t> Column(TrevAM::BuildJob::DataLayer const& layer,
                                 std::function<std::int64_t(TrevAM::BuildJob::DataBlock const&)> const& get)
{
    std::vector<std::int64_t> values;
    for (auto const& b : layer.DataBlocks)
        values.push_back(get(b));
    return values;
}

auto const Kind = [](TrevAM::BuildJob::DataBlock const& b) { return std::int64_t(b.GetKind()); };
auto const Id = [](TrevAM::BuildJob::DataBlock const& b) { return b.ID; };
auto const Process = [](TrevAM::BuildJob::DataBlock const& b) { return b.Refs.Process; };
auto const PartRef = [](TrevAM::BuildJob::DataBlock const& b) { return b.Refs.Part; };
auto const File = [](TrevAM::BuildJob::DataBlock const& b) { return b.BinaryRef.FileID; };
auto const XMin = [](TrevAM::BuildJob::DataBlock const& b) { return b.BlockSummary.XMin; };
using V = std::vector<std::int64_t>;
constexpr std::int64_t C = TrevAM::BuildJob::DataBlock::eContour;
constexpr std::int64_t B = TrevAM::BuildJob::DataBlock::eVectorBlock;
constexpr std::int64_t P = TrevAM::BuildJob::DataBlock::ePointBlock;
} // namespace

TEST(BltSlicesWrite, WithoutAnOperatorEveryItemIsABlockNumberedOverTheRun)
{
    std::function<void(BL::Job&)> const setups[] = {
        [](BL::Job&) {},
        // Sorting enabled by an order alone behaves as disabled sorting.
        [](BL::Job& job) { job.SetSortingParameters({M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching)}); },
    };
    for (std::size_t i = 0; i < std::size(setups); ++i)
    {
        SCOPED_TRACE(i);
        // Scan times are looked up by the layer's z: 500 meets the first layer, which gets 12.5,
        // while 1001 meets none, since the second layer is at 1000. That one keeps 0.0 rather than
        // taking the nearest entry.
        Written w = Write("blt-plain", [&](BL::Job& job) {
            setups[i](job);
            job.SetLayersScanTime({{500, 12.5}, {1001, 3.0}});
        });
        auto const& layers = w.job->GetLayers().Layers;
        ASSERT_EQ(layers.size(), 2u);
        // The contour comes first, then the vector blocks in stored order, then the points. The
        // IDs 0 to 4 follow that order, and the second layer goes on with 5 instead of starting
        // again.
        EXPECT_EQ(Column(*layers[0], Kind), (V{C, B, B, B, P}));
        EXPECT_EQ(Column(*layers[0], Id), (V{0, 1, 2, 3, 4}));
        EXPECT_EQ(Column(*layers[1], Id), (V{5, 6, 7}));
        // Border (36) uses set 1, Hatching (132) set 0; HatchingUp has no entry: 0. A block without a
        // model keeps its own set.
        EXPECT_EQ(Column(*layers[0], Process), (V{1, 1, 0, 1, 0}));
        EXPECT_EQ(Column(*layers[1], Process), (V{0, 0, 1}));
        EXPECT_EQ(Column(*layers[1], PartRef), (V{0, 1, -1}));
        // One file per part, named after it; a block without a model goes to file 0.
        EXPECT_EQ(Column(*layers[1], File), (V{0, 1, 0}));
        EXPECT_EQ(w.job->GetBinaries().at(1)->Name, "part1.bin");
        EXPECT_EQ(layers[0]->LayerScanTime, 12.5);
        EXPECT_EQ(layers[1]->LayerScanTime, 0.0);
        for (auto const& layer : layers)
            for (auto const& b : layer->DataBlocks)
            {
                EXPECT_EQ(b.VectorMode, 0);
                EXPECT_EQ(b.Refs.LaserIndex, -1);
            }
    }
}

// With an operator set, its list replaces the default one instead of reordering it: the contour
// and the point block of layer 500, which ReverseSort does not return, are missing, and three
// blocks remain of five.
TEST(BltSlicesWrite, TheOperatorChoosesTheVectorBlocksAndTheirOrder)
{
    Written w = Write("blt-operator", [](BL::Job& job) {
        job.SetSortingParameters(BL::Job::SortingParameters({}, std::make_shared<ReverseSort>(), nullptr));
    });
    auto const& layers = w.job->GetLayers().Layers;
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(Column(*layers[0], Kind), (V{B, B, B}));
    EXPECT_EQ(Column(*layers[0], XMin), (V{21000, 20000, 0}));
    // IDs are given after sorting: the block at x 21000 was stored last and gets 0. Parameter sets
    // stay with their blocks, so Border, Hatching, Border reads 1, 0, 1.
    EXPECT_EQ(Column(*layers[0], Id), (V{0, 1, 2}));
    EXPECT_EQ(Column(*layers[0], Process), (V{1, 0, 1}));
    EXPECT_EQ(Column(*layers[1], XMin), (V{200, 20100, 100}));
    // Numbering goes on from the three blocks written for the first layer, so it starts at 3 and
    // not at the 5 of the unsorted run.
    EXPECT_EQ(Column(*layers[1], Id), (V{3, 4, 5}));
    EXPECT_EQ(layers[1]->Z, 1000);
}

TEST(BltSlicesWrite, AdditionalSortingAddsDependenciesThatSurviveTheDescription)
{
    TrevAM::BuildJob::AdditionalSortingParameters grid;
    grid.FieldRows = 1;
    grid.FieldColumns = 2;
    Written w = Write("blt-agf", [&](BL::Job& job) {
        job.SetSortingParameters(BL::Job::SortingParameters(
            {}, std::make_shared<ReverseSort>(), std::make_shared<BL::SuperAGFSortingCreator>(grid)));
    });
    auto const& layer = *w.job->GetLayers().Layers[0];
    std::size_t dependencies = 0;
    for (auto const& b : layer.DataBlocks)
        dependencies += b.Timing.Dependencies.size();
    // Guards the comparison below: without a single dependency the inner loop would never run and
    // the test would pass on nothing.
    EXPECT_GT(dependencies, 0u);
    BL::Job back;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, w.path, &error)) << error;
    auto const& read = back.GetLayers().Layers[0]->DataBlocks;
    // Sizes are asserted before each loop, because the indexes i and d run over the read lists and
    // are used on the written ones too.
    ASSERT_EQ(read.size(), layer.DataBlocks.size());
    for (std::size_t i = 0; i < read.size(); ++i)
    {
        ASSERT_EQ(read[i].Timing.Dependencies.size(), layer.DataBlocks[i].Timing.Dependencies.size()) << i;
        for (std::size_t d = 0; d < read[i].Timing.Dependencies.size(); ++d)
            EXPECT_EQ(read[i].Timing.Dependencies[d].ID, layer.DataBlocks[i].Timing.Dependencies[d].ID);
    }
}

namespace
{
// Clipper's area is negative for one winding direction, and it closes the path by itself. With the
// absolute value, two contours compare equal whatever their direction or start point: the square
// of side 5000 gives 25,000,000 either way.
double Area(M2DSliceContour const& c)
{
    ClipperLib::Path path;
    for (Pt const& p : PointsOf(c))
        path.emplace_back(p.first, p.second);
    return std::abs(ClipperLib::Area(path));
}
} // namespace

TEST(BltSlicesRead, RestoresIndicesAndVectorTypes)
{
    Written w = Write("blt-read");
    TrevAM::BuildJob::JobFromFile source(w.path, std::make_unique<BL::Job>());
    ASSERT_TRUE(source._Initialize()) << source.GetError();
    M2DSliceStack stack;
    ASSERT_TRUE(source.ConvertToSliceStack(stack)) << source.GetError();
    ASSERT_EQ(stack.GetNumSlices(), 2u);
    M2DSlice const& layer = *stack.GetSlice(0);
    std::vector<std::int32_t> types;
    V areas, fields, models, sets;
    for (M2DSliceVectorBlock const* b = layer.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
    {
        M2DSliceVectorTypeInfo const& info = b->GetTypeInfo();
        types.push_back(info.GetTypeID());
        areas.push_back(info.GetIndex(e2DSliceVectorTypeIndexArea));
        fields.push_back(info.GetIndex(e2DSliceVectorTypeIndexScanArea));
        models.push_back(info.GetIndex(e2DSliceVectorTypeIndexModel));
        sets.push_back(info.GetIndex(e2DSliceVectorTypeIndexProcessParameters));
    }
    // The border set (36) gives Border; the hatching set (132) gives HatchingBorder.
    EXPECT_EQ(types, (std::vector<std::int32_t>{e2DSliceVectorTypeBorder, e2DSliceVectorTypeHatchingBorder,
                                                e2DSliceVectorTypeBorder}));
    // The area index equals the block IDs of the unsorted run: the contour took 0, so the vector
    // blocks start at 1.
    EXPECT_EQ(areas, (V{1, 2, 3}));
    EXPECT_EQ(fields, (V{0, 1, 1}));
    EXPECT_EQ(models, (V{0, 1, 1}));
    EXPECT_EQ(sets, (V{1, 0, 1}));
    M2DSliceContour const* contour = layer.GetBorder().GetFirstContour();
    ASSERT_NE(contour, nullptr);
    EXPECT_EQ(contour->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeBorder);
    // A tolerance of 1 in 25,000,000 is tighter than moving one side of the square by a single
    // unit, which changes the area by 5000.
    EXPECT_NEAR(Area(*contour), Area(*w.stack->GetSlice(0)->GetBorder().GetFirstContour()), 1.0);
}

// The type of a read block follows its parameter set in the description, not the stored geometry.
TEST(BltSlicesRead, TheParameterSetsTypeGivesTheBlocksType)
{
    Written w = Write("blt-settype");
    std::string text = ReadText(w.path);
    std::string const from = "<Type>Border</Type>";
    ASSERT_NE(text.find(from), std::string::npos) << text;
    // Only the first match is replaced, and that one edit reaches both border blocks, since each
    // refers to set 1 for its type. The hatching set is untouched.
    text.replace(text.find(from), from.size(), "<Type>BorderUp</Type>");
    // The edited copy lies beside the original, because the description names its binary files by
    // plain name.
    std::string const path = w.path + ".edited.xml";
    WriteText(path, text);
    TrevAM::BuildJob::JobFromFile source(path, std::make_unique<BL::Job>());
    ASSERT_TRUE(source._Initialize()) << source.GetError();
    M2DSliceStack stack;
    ASSERT_TRUE(source.ConvertToSliceStack(stack)) << source.GetError();
    std::vector<std::int32_t> types;
    std::vector<bool> up;
    for (M2DSliceVectorBlock const* b = stack.GetSlice(0)->GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
    {
        types.push_back(b->GetTypeInfo().GetTypeID());
        up.push_back(b->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsUpFacing));
    }
    EXPECT_EQ(types, (std::vector<std::int32_t>{e2DSliceVectorTypeBorderUp, e2DSliceVectorTypeHatchingBorder,
                                                e2DSliceVectorTypeBorderUp}));
    EXPECT_EQ(up, (std::vector<bool>{true, false, true}));
}

// Each case writes a job, edits one reference in the description if it names a text to replace,
// and converts the result. The job has two sets, so 0 and 1 are the valid references: 9 lies past
// the end and -4 before the start.
TEST(BltSlicesRead, ParameterSetReferences)
{
    struct Case
    {
        char const* name;
        bool withSets;
        std::string from, to;
        bool ok;
    };
    Case const cases[] = {
        // A job without sets reads its geometry back without a restored type.
        {"job without sets", false, "", "", true},
        {"set past the list", true, "<Process>1</Process>", "<Process>9</Process>", false},
        {"negative set", true, "<Process>1</Process>", "<Process>-4</Process>", false},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        Written w = Write("blt-process", [&](BL::Job& job) {
            if (!c.withSets)
                job.GetParameterSets().clear();
        });
        std::string text = ReadText(w.path);
        if (!c.from.empty())
        {
            ASSERT_NE(text.find(c.from), std::string::npos);
            text.replace(text.find(c.from), c.from.size(), c.to);
        }
        std::string const path = w.path + ".edited.xml";
        WriteText(path, text);
        TrevAM::BuildJob::JobFromFile source(path, std::make_unique<BL::Job>());
        // The description itself loads even with a bad reference; the check comes while the blocks
        // are converted, so the failure is expected from ConvertToSliceStack.
        ASSERT_TRUE(source._Initialize()) << source.GetError();
        M2DSliceStack stack;
        EXPECT_EQ(source.ConvertToSliceStack(stack), c.ok);
        if (!c.ok)
            EXPECT_NE(source.GetError().find("parameter set"), std::string::npos) << source.GetError();
        else
            EXPECT_EQ(stack.GetNumSlices(), 2u);
    }
}
