// The G-code export of processed fixture projects, read back by a reader of our own.

#include "ExportFixtures.h"

#include "slices/slicer/MSliceableStlBase.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/Tori.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

using namespace FDMProcessing;
using namespace BuildTest;
using namespace ExportTest;

namespace
{
bool FileExists(std::string const& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f != nullptr)
        std::fclose(f);
    return f != nullptr;
}

// One G0 or G1 line of a file: where it starts and ends, the filament (absolute E, reset by G92) before and
// after it, and the feed that holds for it.
struct Move
{
    double x0 = 0, y0 = 0, e0 = 0;
    double x = 0, y = 0, z = 0, e = 0, feed = 0;
    bool moves = false, extrudes = false; // it names X or Y; it names E
};

template <class Each> void ForEachMove(std::string const& path, Each each)
{
    std::ifstream in(path);
    Move m;
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("G92", 0) == 0 && line.find('E') != std::string::npos)
            m.e = 0;
        if (line.rfind("G1 ", 0) != 0 && line.rfind("G0 ", 0) != 0)
            continue;
        std::istringstream words(line.substr(0, line.find(';')));
        m.x0 = m.x, m.y0 = m.y, m.e0 = m.e;
        m.moves = m.extrudes = false;
        for (std::string word; words >> word;)
        {
            double const value = word.size() > 1 ? std::atof(word.c_str() + 1) : 0;
            m.moves = m.moves || word[0] == 'X' || word[0] == 'Y';
            m.extrudes = m.extrudes || word[0] == 'E';
            switch (word[0])
            {
            case 'X':
                m.x = value;
                break;
            case 'Y':
                m.y = value;
                break;
            case 'Z':
                m.z = value;
                break;
            case 'E':
                m.e = value;
                break;
            case 'F':
                m.feed = value;
                break;
            default:
                break;
            }
        }
        each(m);
    }
}

// The filament per mm of path of a file's extruding moves.
double FilamentPerMm(std::string const& path)
{
    double filament = 0, length = 0;
    ForEachMove(path, [&](Move const& m) {
        if (!m.extrudes || !m.moves)
            return;
        filament += m.e - m.e0;
        length += std::hypot(m.x - m.x0, m.y - m.y0);
    });
    return length > 0 ? filament / length : 0;
}

class CubeExport : public ::testing::TestWithParam<AdhesionCase>
{
};

TEST_P(CubeExport, ParsesLiesOnThePlatformAndStartsAtTheFirstHeight)
{
    GenericBuildParametersFDM::TotalStrategy s = FixtureStrategy();
    GetParam().set(s.SupportAndRaft);
    BuildProject project = Cube(s);
    std::string const path = TrevTest::ScratchPath(std::string("cube-") + GetParam().name + ".gcode");
    ASSERT_TRUE(ProcessAndWrite(project, path));
    Figures const f = Check(path);
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(Number(f, "nonfinite"), 0);
    EXPECT_EQ(Number(f, "outside"), 0);
    EXPECT_NEAR(Number(f, "zfirst"), GetParam().zFirst, 1e-6);
    ASSERT_TRUE(project.m_gcodeOutput);
    EXPECT_EQ(project.m_gcodeOutput->GetNumSlices(), 100u);
}

INSTANTIATE_TEST_SUITE_P(Adhesion, CubeExport, ::testing::ValuesIn(AdhesionCases()),
                         [](auto const& info) { return std::string(info.param.name); });

// A part that starts 1 mm above the platform: the brim, the skirt and the raft's first layer are still
// printed at the first height, not at the height of the part's first slice.
TEST(Export, AdhesionStartsAtTheFirstHeightWhereverThePartStarts)
{
    for (AdhesionCase const& c : AdhesionCases())
    {
        SCOPED_TRACE(c.name);
        GenericBuildParametersFDM::TotalStrategy s = FixtureStrategy();
        c.set(s.SupportAndRaft);
        BuildProject project;
        project.m_strategy = s;
        project.m_instances.push_back(
            Instance(Stack(
                         0.2, 20, [](int) { return std::vector<Poly>{Rect(90, 90, 110, 110)}; }, 1.0),
                     s));
        std::string const path = TrevTest::ScratchPath(std::string("raised-") + c.name + ".gcode");
        ASSERT_TRUE(ProcessAndWrite(project, path));
        Figures const f = Check(path);
        ASSERT_FALSE(f.empty());
        EXPECT_EQ(Number(f, "outside"), 0);
        EXPECT_NEAR(Number(f, "zfirst"), c.zFirst, 1e-6);
    }
}

TEST(Export, SolidCubeExtrudesItsVolume)
{
    BuildProject project = Cube(FixtureStrategy());
    std::string const path = TrevTest::ScratchPath("cube-solid.gcode");
    ASSERT_TRUE(ProcessAndWrite(project, path));
    Figures const f = Check(path);
    EXPECT_NEAR(Number(f, "volume"), 8000.0, 400.0);
    EXPECT_EQ(Number(f, "layers"), 100);

    GenericBuildParametersFDM::TotalStrategy sparse = FixtureStrategy();
    sparse.ToolpathPart.Volume.LineDistance = 500;
    BuildProject infill = Cube(sparse);
    std::string const sparsePath = TrevTest::ScratchPath("cube-infill.gcode");
    ASSERT_TRUE(ProcessAndWrite(infill, sparsePath));
    Figures const g = Check(sparsePath);
    EXPECT_LT(Number(g, "volume"), 0.6 * Number(f, "volume"));
}

TEST(Export, TubeAndOverhangingT)
{
    GenericBuildParametersFDM::TotalStrategy s = FixtureStrategy();
    BuildProject tube = TubeProject(s);
    std::string const tubePath = TrevTest::ScratchPath("tube.gcode");
    ASSERT_TRUE(ProcessAndWrite(tube, tubePath));
    Figures const f = Check(tubePath);
    EXPECT_EQ(Number(f, "layers"), 100);
    EXPECT_NEAR(Number(f, "volume"), 20.0 * 20 * 20 - 10.0 * 10 * 20, 0.05 * 6000);

    BuildProject t = TProject(s);
    std::string const tPath = TrevTest::ScratchPath("t.gcode");
    ASSERT_TRUE(ProcessAndWrite(t, tPath));
    Figures const g = Check(tPath);
    EXPECT_EQ(Number(g, "outside"), 0);
    ASSERT_TRUE(t.m_instances[0].m_toolpathSupport);
    EXPECT_GT(t.m_instances[0].m_toolpathSupport->GetNumSlices(), 0u);
}

TEST(Export, TwoNozzlesChangeOnceInEveryLayer)
{
    BuildProject project = TwoNozzlesProject();
    std::string const path = TrevTest::ScratchPath("two-nozzles.gcode");
    ASSERT_TRUE(ProcessAndWrite(project, path));
    Figures const f = Check(path);
    EXPECT_EQ(Number(f, "boundary"), 0);
    std::string const changes = f.count("changes") ? f.at("changes") : "";
    std::vector<int> perLayer;
    std::istringstream in(changes);
    for (std::string item; std::getline(in, item, ',');)
        perLayer.push_back(std::stoi(item));
    ASSERT_EQ(perLayer.size(), 20u);
    for (std::size_t i = 1; i < perLayer.size(); ++i)
        EXPECT_EQ(perLayer[i], 1) << "layer " << i;
}

TEST(Export, InwardSeamMoveAfterEveryOutermostLoop)
{
    GenericBuildParametersFDM::TotalStrategy s = FixtureStrategy();
    s.ToolpathPart.Perimeter.NumBorders = 1;
    s.ProcessAndMaterial.Process.MoveInsideContour.Enabled = true;
    BuildProject project = Cube(s);
    std::string const path = TrevTest::ScratchPath("seam.gcode");
    ASSERT_TRUE(ProcessAndWrite(project, path));
    Figures const f = Check(path, 0.8);
    EXPECT_GE(Number(f, "loops"), 100);
    EXPECT_EQ(Number(f, "ghosts"), 100);
    EXPECT_EQ(Number(f, "inside"), Number(f, "clockwise"));

    BuildProject off = Cube(FixtureStrategy());
    std::string const offPath = TrevTest::ScratchPath("seam-off.gcode");
    ASSERT_TRUE(ProcessAndWrite(off, offPath));
    EXPECT_EQ(Number(Check(offPath, 0.8), "ghosts"), 0);
}

// Every toolpath block of a sliced torus extrudes, but for the inward seam moves: a block that reaches the
// writer without a length (a contour reduced to a point) is a comment and a travel that print nothing.
TEST(Export, SlicedTorusHasNoBlockThatOnlyTravels)
{
    MStlBase mesh;
    ASSERT_TRUE(
        TrevSDK::Triangles::Primitives::CreateTorus(mesh, MMPoint3d<double>(100, 100, 10), 30, 10, 0.05));
    boost::shared_ptr<M2DSliceStack> slices(new M2DSliceStack(e2DSliceStackCachingNoTempFiles));
    MStlBaseOperatorCreateSliceStack slicer;
    slicer.mesh = &mesh;
    slicer.zAreaTypeInfo.Thickness = Mm(0.2);
    slicer.SetTarget(slices.get());
    ASSERT_TRUE(slicer.Operate(nullptr));

    GenericBuildParametersFDM::TotalStrategy s = FixtureStrategy();
    s.ToolpathPart.Volume.LineDistance = 500;
    s.ProcessAndMaterial.Process.MoveInsideContour.Enabled = true;
    BuildProject project;
    project.m_strategy = s;
    project.m_instances.push_back(Instance(slices, s));
    std::string const path = TrevTest::ScratchPath("torus.gcode");
    ASSERT_TRUE(ProcessAndWrite(project, path));
    Figures const f = Check(path, 0.8);
    EXPECT_EQ(Number(f, "layers"), 100);
    EXPECT_GE(Number(f, "ghosts"), 200); // the outer and the inner loop of every layer
    EXPECT_EQ(Number(f, "idle"), 0);
}

TEST(Export, RefusalsWriteNothing)
{
    OperatorExportGcode none;
    EXPECT_FALSE(none.WriteFile(TrevTest::ScratchPath("none.gcode")));

    BuildProject empty;
    empty.m_instances.push_back(DataInstance());
    empty.m_instances[0].m_toolpath.reset(new M2DSliceStack());
    boost::shared_ptr<M2DSliceStack> earlier(new M2DSliceStack());
    empty.m_gcodeOutput = earlier;
    OperatorExportGcode exporter;
    exporter.SetProject(&empty);
    std::string const emptyPath = TrevTest::ScratchPath("empty.gcode");
    std::remove(emptyPath.c_str());
    EXPECT_FALSE(exporter.WriteFile(emptyPath));
    EXPECT_EQ(empty.m_gcodeOutput, earlier);
    EXPECT_FALSE(FileExists(emptyPath));

    // Raft and brim both on: processing makes no raft; the export refuses instead of reading one.
    GenericBuildParametersFDM::TotalStrategy both = FixtureStrategy();
    both.SupportAndRaft.Raft.Enabled = true;
    both.SupportAndRaft.Brim.Enabled = true;
    BuildProject project = Cube(both);
    std::string const bothPath = TrevTest::ScratchPath("raft-and-brim.gcode");
    std::remove(bothPath.c_str());
    EXPECT_FALSE(ProcessAndWrite(project, bothPath));
    EXPECT_FALSE(FileExists(bothPath));
    EXPECT_FALSE(project.m_gcodeOutput);
}

TEST(Export, RefusesFirstLayersThatWouldMeet)
{
    for (unsigned long layers : {2ul, 1ul})
    {
        SCOPED_TRACE(layers);
        GenericBuildParametersFDM::TotalStrategy s = FixtureStrategy();
        s.ProcessAndMaterial.Process.FirstLayers.NumLayers = layers;
        s.ProcessAndMaterial.Process.FirstLayers.Percentage = 0;
        BuildProject project = Cube(s);
        try
        {
            ProcessAndWrite(project, TrevTest::ScratchPath("first-layers.gcode"));
            FAIL() << "accepted";
        }
        catch (std::invalid_argument const& e)
        {
            EXPECT_NE(std::string(e.what()).find("FirstLayers/Percentage"), std::string::npos);
        }
    }
}

// Support made over the whole build is printed too, after the parts and without a model index; per part, an
// instance's support comes before its part in every layer.
TEST(Export, SupportIsPrintedWithItsLayers)
{
    for (bool global : {false, true})
    {
        SCOPED_TRACE(global ? "global" : "per part");
        BuildProject project = TProject(FixtureStrategy());
        std::string const path = TrevTest::ScratchPath("support.gcode");
        ASSERT_TRUE(ProcessAndWrite(project, path, global));
        ASSERT_TRUE(project.m_gcodeOutput);
        std::size_t supportBlocks = 0;
        std::set<std::int64_t> models;
        for (unsigned long i = 0; i < project.m_gcodeOutput->GetNumSlices(); ++i)
        {
            bool partSeen = false;
            for (M2DSliceVectorBlock const* b =
                     project.m_gcodeOutput->GetSlice(i)->GetVectors().GetFirstBlock();
                 b != nullptr; b = b->next)
            {
                bool const support = b->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsSupport);
                if (!support)
                {
                    partSeen = true;
                    continue;
                }
                ++supportBlocks;
                models.insert(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel));
                EXPECT_TRUE(global || !partSeen) << "layer " << i;
            }
        }
        EXPECT_GT(supportBlocks, 0u);
        EXPECT_EQ(models, (std::set<std::int64_t>{global ? -1 : 0}));
    }
}

TEST(Export, ScaledFirstLayersLiftEveryLayerAboveThem)
{
    // Ten 0.2 mm layers of a cube: the first layers are printed at the scaled height, every layer above
    // them moves up by what the scaled range grew, and more first layers than the cube has above its
    // first one are as many as it has.
    struct Case
    {
        char const* what;
        unsigned long numLayers;
        double percentage;
        std::vector<double> z; ///< mm, layer by layer
    } const cases[] = {
        {"one at 150 %", 1, 150, {0.3, 0.5, 0.7, 0.9, 1.1, 1.3, 1.5, 1.7, 1.9, 2.1}},
        {"two at 150 %", 2, 150, {0.3, 0.6, 0.8, 1.0, 1.2, 1.4, 1.6, 1.8, 2.0, 2.2}},
        {"three at 50 %", 3, 50, {0.1, 0.2, 0.3, 0.5, 0.7, 0.9, 1.1, 1.3, 1.5, 1.7}},
        {"fifty at 150 %, as many as there are", 50, 150, {0.3, 0.6, 0.9, 1.2, 1.5, 1.8, 2.1, 2.4, 2.7, 2.9}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        GenericBuildParametersFDM::TotalStrategy s = FixtureStrategy();
        s.ProcessAndMaterial.Process.FirstLayers.NumLayers = c.numLayers;
        s.ProcessAndMaterial.Process.FirstLayers.Percentage = c.percentage;
        BuildProject project;
        project.m_strategy = s;
        project.m_instances.push_back(Instance(Block(90, 90, 20, 2), s));
        std::string const path = TrevTest::ScratchPath("first-layers-scaled.gcode");
        ASSERT_TRUE(ProcessAndWrite(project, path));
        ASSERT_TRUE(project.m_gcodeOutput);
        ASSERT_EQ(project.m_gcodeOutput->GetNumSlices(), c.z.size());
        for (std::size_t i = 0; i < c.z.size(); ++i)
            EXPECT_NEAR(ToMm(std::int64_t(project.m_gcodeOutput->GetSliceZPosition(i))), c.z[i], 1e-6)
                << "layer " << i;
        Figures const f = Check(path);
        EXPECT_NEAR(Number(f, "zfirst"), c.z[0], 1e-6);
    }
}

TEST(Export, EveryInstanceIsPrintedWithItsOwnSpeedsExtrusionsAndZOffsets)
{
    // Two blocks, the second with slower walls and infill, twice their extrusion and lifted 0.05 mm: its
    // toolpaths carry model index 1 and its extruding moves take its own figures, the first block's keep
    // theirs.
    GenericBuildParametersFDM::TotalStrategy s = FixtureStrategy();
    GenericBuildParametersFDM::TotalStrategy other = s;
    for (auto* extrusion : {&other.ToolpathPart.Perimeter.Extrusion, &other.ToolpathPart.Volume.Extrusion})
    {
        extrusion->Speed = 17;
        extrusion->ExtrusionFactor *= 2;
        extrusion->ZOffset = Mm(0.05);
    }
    BuildProject project;
    project.m_strategy = s;
    project.m_instances.push_back(Instance(Block(60, 90, 20, 2), s));
    project.m_instances.push_back(Instance(Block(120, 90, 20, 2), other));
    std::string const path = TrevTest::ScratchPath("per-model.gcode");
    ASSERT_TRUE(ProcessAndWrite(project, path));
    for (std::int64_t model = 0; model < 2; ++model)
    {
        auto const& stack = project.m_instances[std::size_t(model)].m_toolpath;
        ASSERT_TRUE(stack);
        std::size_t blocks = 0;
        for (unsigned long i = 0; i < stack->GetNumSlices(); ++i)
            for (M2DSliceVectorBlock const* b = stack->GetSlice(i)->GetVectors().GetFirstBlock();
                 b != nullptr; b = b->next, ++blocks)
                EXPECT_EQ(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel), model);
        EXPECT_GT(blocks, 0u);
    }
    // The extruding moves above the first layer, by the block they lie in: their feed rates (the speeds as
    // they stand), their heights above the 0.2 mm layer (in 0.01 mm), and the filament per mm of path.
    struct Moves
    {
        std::set<double> rates;
        std::set<long> lifts;
        double filament = 0, length = 0;
    } blocks[2];
    ForEachMove(path, [&](Move const& m) {
        if (!m.extrudes || !m.moves || m.z < 0.5)
            return;
        Moves& f = blocks[m.x < 100 ? 0 : 1];
        f.rates.insert(m.feed);
        f.lifts.insert(std::lround(m.z * 100) % 20);
        f.filament += m.e - m.e0;
        f.length += std::hypot(m.x - m.x0, m.y - m.y0);
    });
    EXPECT_EQ(blocks[0].rates, (std::set<double>{1000}));
    EXPECT_EQ(blocks[1].rates, (std::set<double>{17}));
    EXPECT_EQ(blocks[0].lifts, (std::set<long>{0}));
    EXPECT_EQ(blocks[1].lifts, (std::set<long>{5}));
    ASSERT_GT(blocks[0].filament, 0);
    EXPECT_NEAR((blocks[1].filament / blocks[1].length) / (blocks[0].filament / blocks[0].length), 2.0, 0.01);
}

TEST(Export, FinalRaftTemperatureOnlyForTheRaftsLastHead)
{
    GenericBuildParametersFDM::TotalStrategy s = FixtureStrategy();
    s.SupportAndRaft.Raft.Enabled = true;
    s.SupportAndRaft.Raft.NumFollowing = 1;
    s.SupportAndRaft.Raft.Following.Thickness = Mm(0.25);
    s.SupportAndRaft.Raft.Base.Thickness = Mm(0.3);
    BuildProject project = Cube(s);
    OperatorProcessing processing;
    processing.SetProject(&project);
    ASSERT_TRUE(processing.Operate(nullptr));
    OperatorExportGcode exporter;
    exporter.SetProject(&project);
    boost::shared_ptr<M2DSlice> first(new M2DSlice(Mm(0.2)));
    {
        auto update = first->GetVectorsUpdate();
        M2DSliceVectorBlock* b = (*update).AddNewBlock();
        b->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexPrintHead, 0);
    }
    EXPECT_TRUE(exporter._ConfigureFinalRaftLayerTemperature(first));
    first->GetVectorsUpdate()->GetFirstBlock()->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexPrintHead, 1);
    EXPECT_FALSE(exporter._ConfigureFinalRaftLayerTemperature(first));
    // A last raft layer without blocks counts as no particular head.
    project.m_raftStack->GetSlice(project.m_raftStack->GetNumSlices() - 1)->Clear();
    EXPECT_FALSE(exporter._ConfigureFinalRaftLayerTemperature(first));
    first->GetVectorsUpdate()->GetFirstBlock()->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexPrintHead, -1);
    EXPECT_TRUE(exporter._ConfigureFinalRaftLayerTemperature(first));
}

// The switch reads the head of the raft's last layer, and a raft of one layer (or none) never asks for the
// final temperature.
TEST(Export, FinalRaftTemperatureNeedsTwoRaftLayersAndReadsTheLastOne)
{
    struct Case
    {
        char const* name;
        unsigned following;
        std::int64_t baseNozzle;
        bool raftOnAtExport;
        bool expected;
    };
    for (Case const& c : {Case{"base on head 1, following on head 0", 1, 2, true, true},
                          Case{"one raft layer on head 0", 0, 1, true, false},
                          Case{"raft switched off after processing", 1, 1, false, false}})
    {
        SCOPED_TRACE(c.name);
        GenericBuildParametersFDM::TotalStrategy s = FixtureStrategy();
        s.SupportAndRaft.Raft.Enabled = true;
        s.SupportAndRaft.Raft.NumFollowing = c.following;
        s.SupportAndRaft.Raft.Following.Thickness = Mm(0.25);
        s.SupportAndRaft.Raft.Base.Thickness = Mm(0.3);
        s.SupportAndRaft.Raft.Base.Extrusion.NozzleIndex = c.baseNozzle;
        BuildProject project = Cube(s);
        OperatorProcessing processing;
        processing.SetProject(&project);
        ASSERT_TRUE(processing.Operate(nullptr));
        ASSERT_TRUE(project.m_raftStack);
        ASSERT_EQ(project.m_raftStack->GetNumSlices(), c.following + 1);
        project.m_strategy.SupportAndRaft.Raft.Enabled = c.raftOnAtExport;
        OperatorExportGcode exporter;
        exporter.SetProject(&project);
        boost::shared_ptr<M2DSlice> first(new M2DSlice(Mm(0.2)));
        {
            auto update = first->GetVectorsUpdate();
            (*update).AddNewBlock()->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexPrintHead, 0);
        }
        EXPECT_EQ(exporter._ConfigureFinalRaftLayerTemperature(first), c.expected);
    }
}
// The writer extrudes for the layer height of the strategy: 0.3 mm layers take half again the filament per mm
// of 0.2 mm layers.
TEST(Export, TheFilamentPerMmFollowsTheLayerHeight)
{
    double perMm[2] = {0, 0};
    double const heights[2] = {0.2, 0.3};
    for (int k = 0; k < 2; ++k)
    {
        GenericBuildParametersFDM::TotalStrategy s = FixtureStrategy();
        s.Resolution.ResolutionZ = Mm(heights[k]);
        BuildProject project = Cube(s);
        std::string const path = TrevTest::ScratchPath("layer-height-" + std::to_string(k) + ".gcode");
        ASSERT_TRUE(ProcessAndWrite(project, path));
        perMm[k] = FilamentPerMm(path);
    }
    ASSERT_GT(perMm[0], 0);
    EXPECT_NEAR(perMm[1] / perMm[0], 1.5, 0.01);
}
} // namespace
