// The RUVO slices writer and reader: block order by mode, IDs over the run, scan times, parameter-set
// references, target files, additional sorting, and the round trip back into slices.

#include "RuvoTestSupport.h"

#include <polyclipping/clipper.hpp>

using namespace RuvoTest;
using Mode = R::Job::SortingParameters::Mode;

namespace
{
M2DSliceVectorBlock* Block(M2DSlice& s, e2DSliceVectorType type, long model, long field, long x)
{
    M2DSliceVectorBlock* b = AddVectors(s, {{x, 0, x + 100, 0}, {x, 50, x + 100, 50}});
    Tag(b->GetTypeInfo(), type, model, field);
    return b;
}

// Layer z 500: border contour, blocks Border, Hatching, Border, point block; layer z 1000: Hatching,
// HatchingUp (no set mapped), a block without a model index.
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
    Block(b, e2DSliceVectorTypeHatching, -1, 0, 200);
    return stack;
}

struct Written
{
    std::unique_ptr<R::Job> job;
    std::unique_ptr<M2DSliceStack> stack;
    std::string path;
};

Written Write(std::string const& name, std::function<void(R::Job&)> const& setup = {})
{
    Written w{MakeRuvoJob(2), MakeStack(), JobFolder(name) + "/job.xml"};
    if (setup)
        setup(*w.job);
    std::string error;
    EXPECT_TRUE(CreateJobFileAndBinaries(*w.job, *w.stack, w.path, true, &error)) << error;
    return w;
}

std::vector<int> Kinds(TrevAM::BuildJob::DataLayer const& layer)
{
    std::vector<int> kinds;
    for (auto const& b : layer.DataBlocks)
        kinds.push_back(b.GetKind());
    return kinds;
}

std::vector<std::int64_t> Column(TrevAM::BuildJob::DataLayer const& layer,
                                 std::function<std::int64_t(TrevAM::BuildJob::DataBlock const&)> const& get)
{
    std::vector<std::int64_t> values;
    for (auto const& b : layer.DataBlocks)
        values.push_back(get(b));
    return values;
}

auto const Id = [](TrevAM::BuildJob::DataBlock const& b) { return b.ID; };
auto const Process = [](TrevAM::BuildJob::DataBlock const& b) { return b.Refs.Process; };
auto const File = [](TrevAM::BuildJob::DataBlock const& b) { return b.BinaryRef.FileID; };
using V = std::vector<std::int64_t>;
constexpr int C = TrevAM::BuildJob::DataBlock::eContour;
constexpr int B = TrevAM::BuildJob::DataBlock::eVectorBlock;
constexpr int P = TrevAM::BuildJob::DataBlock::ePointBlock;
} // namespace

TEST(RuvoSlicesWrite, WithoutSortingEveryItemIsABlockNumberedOverTheRun)
{
    Written w = Write("ruvo-plain", [](R::Job& job) { job.SetLayersScanTime({{500, 12.5}}); });
    auto const& layers = w.job->GetLayers().Layers;
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(Kinds(*layers[0]), (std::vector<int>{C, B, B, B, P}));
    EXPECT_EQ(Column(*layers[0], Id), (V{0, 1, 2, 3, 4}));
    EXPECT_EQ(Column(*layers[1], Id), (V{5, 6, 7}));
    // Border (36) uses set 1, Hatching (132) set 0; HatchingUp has no entry and a contour none: 0.
    EXPECT_EQ(Column(*layers[0], Process), (V{1, 1, 0, 1, 0}));
    EXPECT_EQ(Column(*layers[1], Process), (V{0, 0, 0}));
    // One file per part, named after it; a block without a model goes to file 0.
    EXPECT_EQ(Column(*layers[1], File), (V{0, 1, 0}));
    EXPECT_EQ(w.job->GetBinaries().at(1)->Name, "part1.bin");
    EXPECT_EQ(layers[0]->LayerScanTime, 12.5);
    EXPECT_EQ(layers[1]->LayerScanTime, 0.0);
    for (auto const& b : layers[0]->DataBlocks)
    {
        EXPECT_EQ(b.VectorMode, 0);
        EXPECT_EQ(b.Refs.LaserIndex, -1);
    }
}

TEST(RuvoSlicesWrite, SortByTypeTakesVectorBlocksInTheOrderOfTheEntries)
{
    for (int mode : {0, 5})
    {
        SCOPED_TRACE(mode);
        Written w = Write("ruvo-type", [&](R::Job& job) {
            job.SetSortingParameters({M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching),
                                      M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder)},
                                     Mode(mode));
        });
        auto const& layers = w.job->GetLayers().Layers;
        EXPECT_EQ(Kinds(*layers[0]), (std::vector<int>{B, B, B}));
        EXPECT_EQ(Column(*layers[0], Process), (V{0, 1, 1}));
        EXPECT_EQ(Column(*layers[0], Id), (V{0, 1, 2}));
        // HatchingUp matches no entry: after the matched ones.
        EXPECT_EQ(Column(*layers[1], [](auto const& b) { return b.BlockSummary.XMin; }),
                  (V{100, 200, 20100}));
        EXPECT_EQ(Column(*layers[1], File), (V{0, 0, 1}));
    }
}

TEST(RuvoSlicesWrite, SortByTypeRules)
{
    // A support entry takes every support block whatever its type, and no other; a type's entry takes
    // blocks of the same type only.
    M2DSliceVectorTypeInfo support(e2DSliceVectorTypeGeneral);
    support.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    auto stack = std::make_unique<M2DSliceStack>();
    M2DSlice& s = *stack->AddSlicePosition(500);
    Block(s, e2DSliceVectorTypeBorder, 0, -1, 0);
    M2DSliceVectorBlock* sup = Block(s, e2DSliceVectorTypeHatching, 0, -1, 1000);
    sup->GetTypeInfo().SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    Block(s, e2DSliceVectorTypeHatching, 0, -1, 2000);
    auto job = MakeRuvoJob(1);
    job->SetSortingParameters({support, M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching)},
                              Mode::SortByType);
    std::string error;
    ASSERT_TRUE(CreateJobFileAndBinaries(*job, *stack, JobFolder("ruvo-rules") + "/job.xml", true, &error))
        << error;
    auto const& blocks = job->GetLayers().Layers.at(0)->DataBlocks;
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].GetVectorBlock(), nullptr); // geometry released; the order shows in the summary
    std::vector<std::int64_t> xs;
    for (auto const& b : blocks)
        xs.push_back(b.BlockSummary.XMin);
    EXPECT_EQ(xs, (V{1000, 2000, 0}));
}

// The rules that decide whether a block of an entry's type belongs to it, one entry at a time: the block
// comes first when it matches, else after a block of another type written before it.
TEST(RuvoSlicesWrite, SortByTypeRulesBeyondTheType)
{
    using Info = M2DSliceVectorTypeInfo;
    auto const up = [](Info& i) { i.SetFlag(e2DSliceVectorTypeFlagIsUpFacing, true); };
    auto const down = [](Info& i) { i.SetFlag(e2DSliceVectorTypeFlagIsDownFacing, true); };
    auto const core = [](long v) { return [v](Info& i) { i.SetIndex(e2DSliceVectorTypeIndexCore3D, v); }; };
    auto const pass = [](long v) { return [v](Info& i) { i.SetIndex(e2DSliceVectorTypeIndexScanPass, v); }; };
    auto const none = [](Info&) {};
    struct Row
    {
        char const* what;
        std::function<void(Info&)> entry, block, blockToo;
        bool matches;
    };
    Row const rows[] = {
        {"the same info, core 2", core(2), core(2), none, true},
        {"both up, the block also core 3", up, up, core(3), true},
        {"both down, the block also pass 2", down, down, pass(2), true},
        {"both core 0, the block also pass 1", core(0), core(0), pass(1), true},
        {"entry pass 0, block pass 3", pass(0), pass(3), none, true},
        {"entry pass 0, block pass unset", pass(0), none, none, false},
        {"entry plain, block core 1", none, core(1), none, false},
        {"entry plain, block pass 1", none, pass(1), none, false},
        {"entry plain, block up", none, up, none, false},
        {"entry up, block plain", up, none, none, false},
        {"entry down, block up", down, up, none, false},
        {"entry core 1, block core 2", core(1), core(2), none, false},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.what);
        auto stack = std::make_unique<M2DSliceStack>();
        M2DSlice& s = *stack->AddSlicePosition(500);
        Block(s, e2DSliceVectorTypeBorder, -1, -1, 0);
        M2DSliceVectorBlock* b = Block(s, e2DSliceVectorTypeHatching, -1, -1, 1000);
        row.block(b->GetTypeInfo());
        row.blockToo(b->GetTypeInfo());
        Info entry(e2DSliceVectorTypeHatching);
        row.entry(entry);
        auto job = MakeRuvoJob(1);
        job->SetSortingParameters({entry}, Mode::SortByType);
        std::string error;
        ASSERT_TRUE(
            CreateJobFileAndBinaries(*job, *stack, JobFolder("ruvo-rules-beyond") + "/job.xml", true, &error))
            << error;
        EXPECT_EQ(Column(*job->GetLayers().Layers.at(0), [](auto const& d) { return d.BlockSummary.XMin; }),
                  row.matches ? (V{1000, 0}) : (V{0, 1000}));
    }
}

TEST(RuvoSlicesWrite, OnlyContoursGiveAnEmptyLayerWhenSorting)
{
    for (Mode mode : {Mode::SortByType, Mode::SortByRegion})
    {
        auto stack = std::make_unique<M2DSliceStack>();
        AddContour(*stack->AddSlicePosition(500), Square(0, 0, 100), 0);
        auto job = MakeRuvoJob(1);
        job->SetSortingParameters({}, mode);
        std::string error;
        ASSERT_TRUE(
            CreateJobFileAndBinaries(*job, *stack, JobFolder("ruvo-contours") + "/job.xml", true, &error));
        ASSERT_EQ(job->GetLayers().Layers.size(), 1u);
        EXPECT_TRUE(job->GetLayers().Layers[0]->DataBlocks.empty());
    }
}

TEST(RuvoSlicesWrite, AdditionalSortingAddsDependenciesThatSurviveTheDescription)
{
    TrevAM::BuildJob::AdditionalSortingParameters grid;
    grid.FieldRows = 1;
    grid.FieldColumns = 2;
    Written w = Write("ruvo-agf", [&](R::Job& job) {
        job.SetSortingParameters(
            R::Job::SortingParameters({M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder)}, 0, Mode::SortByType,
                                      std::make_shared<R::SuperAGFSortingCreator>(grid)));
    });
    auto const& layer = *w.job->GetLayers().Layers[0];
    // Borders first (IDs 0 field 0, 1 field 1), then hatching (2, field 1); field 0 goes first.
    EXPECT_EQ(Column(layer, Id), (V{0, 1, 2}));
    ASSERT_EQ(layer.DataBlocks[1].Timing.Dependencies.size(), 1u);
    EXPECT_EQ(layer.DataBlocks[1].Timing.Dependencies[0].ID, 0);
    R::Job back;
    std::string error;
    ASSERT_TRUE(ReadBuildJob(back, w.path, &error)) << error;
    auto const& read = back.GetLayers().Layers[0]->DataBlocks;
    ASSERT_EQ(read.at(1).Timing.Dependencies.size(), 1u);
    EXPECT_EQ(read[1].Timing.Dependencies[0].ID, 0);
    EXPECT_EQ(read[1].Timing.Dependencies[0].StartMode, TrevAM::BuildJob::DataBlockTiming::eWait);
}

namespace
{
double Area(M2DSliceContour const& c)
{
    ClipperLib::Path path;
    for (Pt const& p : PointsOf(c))
        path.emplace_back(p.first, p.second);
    return std::abs(ClipperLib::Area(path));
}
} // namespace

TEST(RuvoSlicesRead, RestoresIndicesAndVectorTypes)
{
    Written w = Write("ruvo-read");
    JobFromFile source(w.path, std::make_unique<R::Job>());
    ASSERT_TRUE(source._Initialize()) << source.GetError();
    M2DSliceStack stack;
    ASSERT_TRUE(source.ConvertToSliceStack(stack)) << source.GetError();
    ASSERT_EQ(stack.GetNumSlices(), 2u);
    M2DSlice const& layer = *stack.GetSlice(0);
    // The border set (36) gives Border; the hatching set (132) gives HatchingBorder.
    std::vector<std::int32_t> types;
    std::vector<std::int64_t> areas, fields, models, sets;
    for (M2DSliceVectorBlock const* b = layer.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
    {
        M2DSliceVectorTypeInfo const& info = b->GetTypeInfo();
        types.push_back(info.GetTypeID());
        areas.push_back(info.GetIndex(e2DSliceVectorTypeIndexArea));
        fields.push_back(info.GetIndex(e2DSliceVectorTypeIndexScanArea));
        models.push_back(info.GetIndex(e2DSliceVectorTypeIndexModel));
        sets.push_back(info.GetIndex(e2DSliceVectorTypeIndexProcessParameters));
    }
    EXPECT_EQ(types, (std::vector<std::int32_t>{e2DSliceVectorTypeBorder, e2DSliceVectorTypeHatchingBorder,
                                                e2DSliceVectorTypeBorder}));
    EXPECT_EQ(areas, (V{1, 2, 3}));
    EXPECT_EQ(fields, (V{0, 1, 1}));
    EXPECT_EQ(models, (V{0, 1, 1}));
    EXPECT_EQ(sets, (V{1, 0, 1}));
    M2DSliceContour const* contour = layer.GetBorder().GetFirstContour();
    ASSERT_NE(contour, nullptr);
    EXPECT_EQ(contour->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeBorder);
    EXPECT_NEAR(Area(*contour), Area(*w.stack->GetSlice(0)->GetBorder().GetFirstContour()), 1.0);
}

TEST(RuvoSlicesRead, ParameterSetReferences)
{
    Written w = Write("ruvo-process");
    std::string const good = ReadText(w.path);
    struct Case
    {
        char const* name;
        std::string from, to;
        bool ok;
    };
    Case const cases[] = {
        // Without a set the geometry keeps the type the file gives (General).
        {"no set", "<ParameterSet>1</ParameterSet>", "", true},
        {"set just past the list", "<ParameterSet>1</ParameterSet>", "<ParameterSet>2</ParameterSet>", false},
        {"set past the list", "<ParameterSet>1</ParameterSet>", "<ParameterSet>9</ParameterSet>", false},
        {"negative set", "<ParameterSet>1</ParameterSet>", "<ParameterSet>-4</ParameterSet>", false},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string text = good;
        text.replace(text.find(c.from), c.from.size(), c.to);
        std::string const path = w.path + ".edited.xml";
        WriteText(path, text);
        JobFromFile source(path, std::make_unique<R::Job>());
        ASSERT_TRUE(source._Initialize()) << source.GetError();
        M2DSliceStack stack;
        EXPECT_EQ(source.ConvertToSliceStack(stack), c.ok);
        if (!c.ok)
            EXPECT_NE(source.GetError().find("parameter set"), std::string::npos) << source.GetError();
    }
}

// Blocks that share a field and a set but not a part, or a part and a field but not a set, each keep
// their own part and set on reading, and blocks that share all three keep their own IDs.
TEST(RuvoSlicesRead, BlocksKeepTheirOwnPartAndSetWhenTheyShareTheRest)
{
    // Part 1 takes a third set, also of type Hatching, for its borders.
    Written w = Write("ruvo-read-own", [](R::Job& job) {
        R::ParameterSet& set = *job.GetParameterSet(std::size_t(job.AddDefaultParameterSet()));
        set.Type = IVT::Hatching;
        set.Name = "Hatching2";
        set.LaserSets.push_back(R::ParameterSet::LaserSet{3, 200.0, 0.08});
        job.GetPart(1)->ParameterSetIndices[IVT::Border] = 2;
    });
    JobFromFile source(w.path, std::make_unique<R::Job>());
    ASSERT_TRUE(source._Initialize()) << source.GetError();
    M2DSliceStack stack;
    ASSERT_TRUE(source.ConvertToSliceStack(stack)) << source.GetError();
    ASSERT_EQ(stack.GetNumSlices(), 2u);
    auto const indices = [&](std::size_t slice, e2DSliceVectorTypeIndex index) {
        V values;
        for (M2DSliceVectorBlock const* b = stack.GetSlice(slice)->GetVectors().GetFirstBlock(); b != nullptr;
             b = b->next)
            values.push_back(b->GetTypeInfo().GetIndex(index));
        return values;
    };
    // Layer 500: the Hatching and Border blocks of part 1 in field 1 name sets 0 and 2, both Hatching.
    EXPECT_EQ(indices(0, e2DSliceVectorTypeIndexProcessParameters), (V{1, 0, 2}));
    // Layer 1000: the first and the last block share field 0 and set 0; only the first has a part.
    EXPECT_EQ(indices(1, e2DSliceVectorTypeIndexModel), (V{0, 1, -1}));
    EXPECT_EQ(indices(1, e2DSliceVectorTypeIndexScanArea), (V{0, 1, 0}));
    // Its second block shares part 1, field 1 and set 0 with the Hatching block of layer 500, yet keeps its
    // own ID.
    EXPECT_EQ(indices(1, e2DSliceVectorTypeIndexArea), (V{5, 6, 7}));
}

TEST(RuvoSlicesWrite, SortByRegionOrdersThePartsAlongTheSortingDirection)
{
    auto stack = std::make_unique<M2DSliceStack>();
    M2DSlice& s = *stack->AddSlicePosition(500);
    Block(s, e2DSliceVectorTypeHatching, 0, -1, 50000);
    Block(s, e2DSliceVectorTypeHatching, 1, -1, 0);
    Block(s, e2DSliceVectorTypeBorder, 0, -1, 51000);
    auto job = MakeRuvoJob(2);
    job->SetSortingParameters({M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder)}, Mode::SortByRegion);
    std::string error;
    ASSERT_TRUE(CreateJobFileAndBinaries(*job, *stack, JobFolder("ruvo-region") + "/job.xml", true, &error))
        << error;
    auto const& layer = *job->GetLayers().Layers.at(0);
    // Part 1's region lies further left; inside part 0's region the border comes first.
    EXPECT_EQ(Column(layer, [](auto const& b) { return b.BlockSummary.XMin; }), (V{0, 51000, 50000}));
    EXPECT_EQ(Column(layer, Id), (V{0, 1, 2}));
}
