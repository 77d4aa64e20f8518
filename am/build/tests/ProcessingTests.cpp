// The processing run: part toolpaths with print heads, what it leaves alone, cancellation and refusals.

#include "BuildTestSupport.h"

#include "am/build/OperatorProcessing.h"

#include "am/common/properties/PersistentProperties.h"
#include "slices/processing/M2DSliceMedialAxis.h"
#include "testsupport/RowName.h"
#include "testsupport/ThreadSettings.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>

using namespace FDMProcessing;
using namespace BuildTest;

namespace
{
std::set<std::int64_t> HeadsOfType(M2DSliceStack const& stack, std::int32_t type)
{
    std::set<std::int64_t> heads;
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
        for (M2DSliceVectorBlock const* b = stack.GetSlice(i)->GetVectors().GetFirstBlock(); b; b = b->next)
            if (b->GetTypeInfo().GetTypeID() == type)
                heads.insert(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexPrintHead));
    return heads;
}

bool Process(BuildProject& project, bool globalSupport = false,
             std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress = nullptr)
{
    OperatorProcessing op;
    op.SetProject(&project);
    OperatorProcessing::Options options;
    options.m_globalSupport = globalSupport;
    op.SetOptions(options);
    return op.Operate(progress);
}

TEST(Processing, EmptyProjectRunsTheBuildWideSteps)
{
    BuildProject project;
    EXPECT_TRUE(Process(project));
    ASSERT_TRUE(project.m_lowestSlice);
    EXPECT_EQ(project.m_lowestSlice->GetZArea().z, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(project.m_lowestSlice->GetBorder().GetFirstContour(), nullptr);
}

TEST(Processing, PartToolpathCarriesPrintHeadsAndTheSupportLabel)
{
    BuildProject project;
    project.m_strategy = Strategy();
    GenericBuildParametersFDM::TotalStrategy part = Strategy();
    part.ToolpathPart.Perimeter.Extrusion.NozzleIndex = 2;
    part.ToolpathPart.Volume.Extrusion.NozzleIndex = 3;
    project.m_instances.push_back(Instance(Block(0, 0, 10, 1.0), part));
    project.m_instances.push_back(DataInstance());
    project.m_instances.push_back(Instance(boost::shared_ptr<M2DSliceStack>(new M2DSliceStack())));
    ASSERT_TRUE(Process(project));
    M2DSliceStack const& toolpath = *project.m_instances[0].m_toolpath;
    ASSERT_EQ(toolpath.GetNumSlices(), 5u);
    EXPECT_EQ(HeadsOfType(toolpath, e2DSliceVectorTypeBorder), (std::set<std::int64_t>{1}));
    EXPECT_EQ(HeadsOfType(toolpath, e2DSliceVectorTypeHatching), (std::set<std::int64_t>{2}));
    bool const* isSupport = toolpath.GetProperties()->GetProperty<bool>("IsSupport");
    ASSERT_NE(isSupport, nullptr);
    EXPECT_FALSE(*isSupport);
    EXPECT_FALSE(project.m_instances[1].m_toolpath);
    EXPECT_FALSE(project.m_instances[2].m_toolpath);
    EXPECT_FALSE(project.m_instances[0].m_toolpathSupport);
}

TEST(Processing, KeepsToolpathsMadeEarlierAndTheTowersOwn)
{
    BuildProject project;
    project.m_strategy = Strategy();
    project.m_instances.push_back(Instance(Block(0, 0, 10, 0.4)));
    boost::shared_ptr<M2DSliceStack> earlier = Block(0, 0, 3, 0.4);
    project.m_instances[0].m_toolpath = earlier;
    project.m_instances[0].m_strategy.SupportAndRaft.Support.Enabled = true;
    struct GenericBuildParametersFDM::ParametersProcess::AuxiliaryStructure tower;
    project.AddAuxiliaryStructure(M3DBoundingBox<long>(0, long(Mm(200)), 0, long(Mm(200)), 0, 1), tower);
    ASSERT_EQ(project.m_instances.size(), 2u);
    boost::shared_ptr<M2DSliceStack> towerToolpath = project.m_instances[1].m_toolpath;
    ASSERT_TRUE(Process(project));
    EXPECT_EQ(project.m_instances[0].m_toolpath, earlier);
    EXPECT_EQ(earlier->GetProperties()->GetProperty<bool>("IsSupport"), nullptr);
    EXPECT_EQ(project.m_instances[1].m_toolpath, towerToolpath);
    EXPECT_EQ(HeadsOfType(*towerToolpath, e2DSliceVectorTypeGeneral), (std::set<std::int64_t>{-1}));
    EXPECT_FALSE(project.m_instances[1].m_toolpathSupport);
}

struct HeadCase
{
    std::int32_t type;
    std::int64_t part;    // print head of a part block
    std::int64_t support; // of a support block
};

class PrintHeadRules : public ::testing::TestWithParam<HeadCase>
{
};

TEST_P(PrintHeadRules, NozzleOfTheBlocksKind)
{
    GenericBuildParametersFDM::TotalStrategy s;
    s.ToolpathPart.Perimeter.Extrusion.NozzleIndex = 1;
    s.ToolpathPart.Volume.Extrusion.NozzleIndex = 2;
    s.ToolpathPart.Down.Extrusion.NozzleIndex = 3;
    s.ToolpathPart.Up.Extrusion.NozzleIndex = 4;
    auto& support = s.SupportAndRaft.Support;
    support.ExtrusionPerimeter.NozzleIndex = 5;
    support.ExtrusionVolume.NozzleIndex = 6;
    support.Roof.Extrusion.NozzleIndex = 7;
    EXPECT_EQ(PartPrintHead(s, GetParam().type), GetParam().part);
    EXPECT_EQ(SupportPrintHead(support, GetParam().type), GetParam().support);
}

INSTANTIATE_TEST_SUITE_P(Types, PrintHeadRules,
                         ::testing::Values(HeadCase{e2DSliceVectorTypeGeneral, 0, 4},
                                           HeadCase{e2DSliceVectorTypeBorder, 0, 4},
                                           HeadCase{e2DSliceVectorTypeBorderAdditional, 0, 4},
                                           HeadCase{e2DSliceVectorTypeBorderAdditionalOutside, 0, 4},
                                           HeadCase{e2DSliceVectorTypeHatching, 1, 5},
                                           HeadCase{e2DSliceVectorTypeHatchingBorder, 1, 5},
                                           HeadCase{e2DSliceVectorTypeHatchingDownBorder, 1, 5},
                                           HeadCase{e2DSliceVectorTypeHatchingUpBorder, 1, 5},
                                           HeadCase{e2DSliceVectorTypeBorderDown, 2, 5},
                                           HeadCase{e2DSliceVectorTypeHatchingDown, 2, 5},
                                           HeadCase{e2DSliceVectorTypeBorderUp, 3, 6},
                                           HeadCase{e2DSliceVectorTypeHatchingUp, 3, 6},
                                           HeadCase{e2DSliceVectorTypeCustom, 0, 5}));

TEST(Processing, CancelledBeforeTheStartChangesNothing)
{
    BuildProject project;
    project.m_strategy = Strategy();
    project.m_instances.push_back(Instance(Block(0, 0, 10, 0.4)));
    EXPECT_FALSE(Process(project, false, std::make_shared<CancellingDelegate>(true)));
    EXPECT_FALSE(project.m_instances[0].m_toolpath);
    EXPECT_FALSE(project.m_lowestSlice);
}

// Cancels the run once a progress of the given scope has finished; every nested progress shares the flag.
class CancelAfter : public TrevSDK::Common::IProgressDelegate
{
public:
    explicit CancelAfter(std::string scope, std::shared_ptr<std::atomic<bool>> cancelled = nullptr)
        : m_scope(std::move(scope)),
          m_cancelled(cancelled ? std::move(cancelled) : std::make_shared<std::atomic<bool>>(false))
    {
    }
    void OnProgressStart(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressUpdate(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressFinish(TrevSDK::Common::IProgressInfo const& info) override
    {
        if (info.GetProgressId() == m_scope)
            *m_cancelled = true;
    }
    bool IsProgressCancelled() const override { return *m_cancelled; }
    std::shared_ptr<IProgressDelegate> OnProgressNesting(TrevSDK::Common::IProgressInfo const&) override
    {
        return std::make_shared<CancelAfter>(m_scope, m_cancelled);
    }
    void OnProgressNotify(std::string const&, boost::any const&) override {}

private:
    std::string m_scope;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

TEST(Processing, CancelledDuringAnInstanceStopsAfterIt)
{
    BuildProject project;
    project.m_strategy = Strategy();
    project.m_instances.push_back(Instance(Block(0, 0, 10, 0.4)));
    project.m_instances.push_back(Instance(Block(20, 0, 10, 0.4)));
    EXPECT_FALSE(
        Process(project, false,
                std::make_shared<CancelAfter>("FDMProcessing::OperatorProcessing::_ProcessInstance")));
    EXPECT_TRUE(project.m_instances[0].m_toolpath) << "the work done before the cancel stays";
    EXPECT_FALSE(project.m_instances[1].m_toolpath);
    EXPECT_FALSE(project.m_lowestSlice);
}

// A cancel that comes once every instance is done stops the run after the build-wide support, before
// the footprint, raft, brim and skirt.
TEST(Processing, CancelledAfterTheInstancesStopsBeforeTheFootprint)
{
    BuildProject project;
    project.m_strategy = Strategy();
    project.m_strategy.SupportAndRaft.Skirt.Enabled = true;
    project.m_instances.push_back(Instance(Block(0, 0, 10, 0.4)));
    EXPECT_FALSE(
        Process(project, true,
                std::make_shared<CancelAfter>("FDMProcessing::OperatorProcessing::Operate ProcessInstance")));
    EXPECT_TRUE(project.m_instances[0].m_toolpath);
    EXPECT_FALSE(project.m_lowestSlice);
    EXPECT_FALSE(project.m_skirtSlice);
}

TEST(Processing, WithoutAProjectRefuses)
{
    OperatorProcessing op;
    EXPECT_THROW(op.Operate(nullptr), std::invalid_argument);
}

struct RefusalCase
{
    char const* field;
    std::function<void(GenericBuildParametersFDM::ParametersSupportAndRaft&)> set;
};

class Refusals : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(Refusals, NameTheField)
{
    BuildProject project;
    project.m_strategy = Strategy();
    project.m_instances.push_back(Instance(Block(0, 0, 10, 0.4)));
    GetParam().set(project.m_strategy.SupportAndRaft);
    try
    {
        Process(project);
        FAIL() << "accepted";
    }
    catch (std::invalid_argument const& e)
    {
        EXPECT_NE(std::string(e.what()).find(GetParam().field), std::string::npos) << e.what();
    }
    EXPECT_FALSE(project.m_instances[0].m_toolpath);
}

INSTANTIATE_TEST_SUITE_P(Strategy, Refusals,
                         ::testing::Values(RefusalCase{"SupportRaft/Raft/NumFollowing",
                                                       [](auto& sr) {
                                                           sr.Raft.Enabled = true;
                                                           sr.Raft.NumFollowing = 1001;
                                                           sr.Raft.Following.Thickness = Mm(0.3);
                                                       }},
                                           RefusalCase{"SupportRaft/Raft/Following/Thickness",
                                                       [](auto& sr) {
                                                           sr.Raft.Enabled = true;
                                                           sr.Raft.NumFollowing = 2;
                                                           sr.Raft.Following.Thickness = 0;
                                                       }},
                                           RefusalCase{"SupportRaft/Brim/Contours", [](auto& sr) {
                                                           sr.Brim.Enabled = true;
                                                           sr.Brim.Contours = 1001;
                                                       }}));

// A raft without following layers needs no following thickness.
TEST(Processing, ARaftWithoutFollowingLayersTakesAnyFollowingThickness)
{
    BuildProject project;
    project.m_strategy = Strategy();
    project.m_instances.push_back(Instance(Block(0, 0, 10, 0.4)));
    project.m_strategy.SupportAndRaft.Raft.Enabled = true;
    project.m_strategy.SupportAndRaft.Raft.NumFollowing = 0;
    project.m_strategy.SupportAndRaft.Raft.Following.Thickness = 0;
    EXPECT_NO_THROW(Process(project));
    ASSERT_TRUE(project.m_raftStack);
    EXPECT_EQ(project.m_raftStack->GetNumSlices(), 1u);
}

// Support is made again when only one of its two stacks is there; the earlier support area is replaced.
TEST(Processing, SupportWithOnlyItsAreaIsMadeAgain)
{
    BuildProject project;
    project.m_strategy = Strategy();
    project.m_instances.push_back(Instance(Block(0, 0, 10, 0.4)));
    project.m_instances[0].m_strategy.SupportAndRaft.Support.Enabled = true;
    boost::shared_ptr<M2DSliceStack> const earlier(new M2DSliceStack());
    project.m_instances[0].m_slicesSupport = earlier;
    ASSERT_TRUE(Process(project));
    EXPECT_NE(project.m_instances[0].m_slicesSupport, earlier);
    EXPECT_TRUE(project.m_instances[0].m_toolpathSupport);
}

// The roof gap counts only with the roof switched on: a switched-off roof with a gap gives the support of
// no gap, per part and over the whole build.
TEST(Processing, ARoofSwitchedOffKeepsNoGap)
{
    for (bool global : {false, true})
    {
        SCOPED_TRACE(global ? "global" : "per part");
        std::vector<std::size_t> counts;
        for (std::int64_t gap : {std::int64_t(0), Mm(1)})
        {
            BuildProject project;
            project.m_strategy = Strategy();
            project.m_instances.push_back(Instance(Stack(0.2, 10, [](int i) {
                return std::vector<Poly>{i < 5 ? Rect(10, 10, 20, 20) : Rect(0, 0, 30, 30)};
            })));
            for (auto* s : {&project.m_strategy, &project.m_instances[0].m_strategy})
            {
                s->SupportAndRaft.Support.Enabled = true;
                s->SupportAndRaft.Support.Roof.Enabled = false;
                s->SupportAndRaft.Support.Roof.Gap = gap;
            }
            ASSERT_TRUE(Process(project, global));
            auto const& stack =
                global ? project.m_globalSupportToolpath : project.m_instances[0].m_toolpathSupport;
            ASSERT_TRUE(stack);
            std::size_t vectors = 0;
            for (unsigned long i = 0; i < stack->GetNumSlices(); ++i)
                for (M2DSliceVectorBlock const* b = stack->GetSlice(i)->GetVectors().GetFirstBlock(); b;
                     b = b->next)
                    vectors += b->size();
            counts.push_back(vectors);
        }
        EXPECT_GT(counts[0], 0u);
        EXPECT_EQ(counts[1], counts[0]);
    }
}

// Records what a caller's delegate sees of the run: at each nesting the value its progress has reached, and
// the value each progress ends with; cancels once a progress of the given scope has ended `cancelAt` times.
// Every nested progress reports to a recorder on the same log.
struct ProgressLog
{
    std::mutex mutex;
    std::map<std::string, std::vector<unsigned long long>> nestings, finishes;
    std::string cancelScope;
    int cancelAt = 0;
    std::atomic<bool> cancelled{false};
};

class ProgressRecorder : public TrevSDK::Common::IProgressDelegate
{
public:
    explicit ProgressRecorder(std::shared_ptr<ProgressLog> log) : m_log(std::move(log)) {}
    void OnProgressStart(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressUpdate(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressFinish(TrevSDK::Common::IProgressInfo const& info) override
    {
        std::lock_guard<std::mutex> lock(m_log->mutex);
        auto& values = m_log->finishes[info.GetProgressId()];
        values.push_back(info.GetValue());
        if (info.GetProgressId() == m_log->cancelScope && int(values.size()) == m_log->cancelAt)
            m_log->cancelled = true;
    }
    bool IsProgressCancelled() const override { return m_log->cancelled; }
    std::shared_ptr<IProgressDelegate> OnProgressNesting(TrevSDK::Common::IProgressInfo const& info) override
    {
        std::lock_guard<std::mutex> lock(m_log->mutex);
        m_log->nestings[info.GetProgressId()].push_back(info.GetValue());
        return std::make_shared<ProgressRecorder>(m_log);
    }
    void OnProgressNotify(std::string const&, boost::any const&) override {}

private:
    std::shared_ptr<ProgressLog> m_log;
};

using Values = std::vector<unsigned long long>;

struct ShareCase
{
    char const* what;
    bool globalSupport;
    int cancelAtToolpath; // the run is cancelled once this many part or support toolpaths are made (0: never)
    Values operate, instances, instance; // values seen at the nestings of the three steps, in thousandths
    unsigned long long end;              // the value the run ends with
};

class ProgressShares : public ::testing::TestWithParam<ShareCase>
{
};

// Three instances, the second without slices, each other one `layers` high and overhanging at its fourth
// layer, so that it needs three layers of support.
void AddThreeInstances(BuildProject& project, int layers)
{
    project.m_strategy = Strategy();
    project.m_strategy.SupportAndRaft.Support.Enabled = true;
    auto overhang = [layers](double x) {
        return Stack(0.2, layers, [x](int i) {
            return std::vector<Poly>{i < 3 ? Rect(x + 5, 5, x + 10, 10) : Rect(x, 0, x + 15, 15)};
        });
    };
    project.m_instances.push_back(Instance(overhang(0), project.m_strategy));
    project.m_instances.push_back(DataInstance());
    project.m_instances.push_back(Instance(overhang(30), project.m_strategy));
}

// The instances share 0.8 of the run, 1/N each (an instance without slices too), and each spends half on
// its toolpath and half on its support; the build-wide support has the last 0.2. Three instances, the
// second without slices, each other one overhanging so that it needs support.
TEST_P(ProgressShares, AsTheCallerSeesThem)
{
    ShareCase const& c = GetParam();
    // One thread: a batch holds at most three layers, as many as the supports have.
    TrevTest::ThreadSettings const threads(1);
    BuildProject project;
    AddThreeInstances(project, 6);
    auto log = std::make_shared<ProgressLog>();
    log->cancelScope = "Trev2DSlices.M2DSliceStackOperatorPostProcess.Operator.Operate";
    log->cancelAt = c.cancelAtToolpath;
    EXPECT_EQ(Process(project, c.globalSupport, std::make_shared<ProgressRecorder>(log)),
              c.cancelAtToolpath == 0);
    EXPECT_EQ(log->nestings["FDMProcessing::OperatorProcessing::Operate"], c.operate);
    EXPECT_EQ(log->nestings["FDMProcessing::OperatorProcessing::Operate ProcessInstance"], c.instances);
    EXPECT_EQ(log->nestings["FDMProcessing::OperatorProcessing::_ProcessInstance"], c.instance);
    EXPECT_EQ(log->finishes["FDMProcessing::OperatorProcessing::Operate"], Values{c.end});
}

INSTANTIATE_TEST_SUITE_P(
    Run, ProgressShares,
    ::testing::Values(
        ShareCase{"per part to the end", false, 0, {0, 800}, {0, 333, 666}, {0, 500, 0, 500}, 1000},
        ShareCase{"build wide to the end", true, 0, {0, 800}, {0, 333, 666}, {0, 500, 0, 500}, 1000},
        // cancelled once the first instance's support is made: 1/3 of 0.8 reached
        ShareCase{"per part cancelled after the first support", false, 2, {0}, {0}, {0, 500}, 266},
        // cancelled once the third instance's toolpath is made: its support still starts, stops at once and
        // adds nothing, so the run ends at (1/3 + 1/3 + 1/3 of 0.5) of 0.8
        ShareCase{"per part cancelled after the second toolpath",
                  false,
                  3,
                  {0},
                  {0, 333, 666},
                  {0, 500, 0, 500},
                  665},
        // cancelled once the build-wide support is made: its 0.2 reached after the 0.8
        ShareCase{"build wide cancelled after the support",
                  true,
                  3,
                  {0, 800},
                  {0, 333, 666},
                  {0, 500, 0, 500},
                  1000}),
    TrevTest::RowName());

struct BatchCase
{
    char const* what;
    unsigned long threads;
};

void PrintTo(BatchCase const& c, std::ostream* os)
{
    *os << c.what;
}

class ProgressSharesOfPartBatches : public ::testing::TestWithParam<BatchCase>
{
};

// Parts of seven layers: the last batch of their toolpath steps holds fewer layers than the batch size,
// whatever the thread count, and the positions past the last layer must not count. Each toolpath then
// gives its instance its half exactly, and the run reaches an instance's start at its 1/N share, not its
// end after the first instance.
TEST_P(ProgressSharesOfPartBatches, GiveNoMoreThanTheirShare)
{
    TrevTest::ThreadSettings const threads(GetParam().threads);
    BuildProject project;
    AddThreeInstances(project, 7);
    auto log = std::make_shared<ProgressLog>();
    EXPECT_TRUE(Process(project, false, std::make_shared<ProgressRecorder>(log)));
    ASSERT_EQ(project.m_instances[2].m_toolpath->GetNumSlices(), 7u);
    EXPECT_EQ(log->nestings["FDMProcessing::OperatorProcessing::Operate ProcessInstance"],
              (Values{0, 333, 666}));
    EXPECT_EQ(log->nestings["FDMProcessing::OperatorProcessing::_ProcessInstance"], (Values{0, 500, 0, 500}));
    EXPECT_EQ(log->nestings["FDMProcessing::OperatorProcessing::Operate"], (Values{0, 800}));
    EXPECT_EQ(log->finishes["FDMProcessing::OperatorProcessing::Operate"], Values{1000});
}

INSTANTIATE_TEST_SUITE_P(Run, ProgressSharesOfPartBatches,
                         ::testing::Values(BatchCase{"one thread", 1}, BatchCase{"four threads", 4}),
                         TrevTest::RowName());

// Counts how often the part toolpaths ask it for centre lines, and gives none.
class CountingCentreLines : public M2DSliceMedialAxis::ICalculator
{
public:
    bool CalculateMedialAxis(M2DSliceContourLayer const&, M2DSliceContourLayer&) override
    {
        ++calls;
        return true;
    }
    bool CalculateMedialAxis(M2DSliceContourLayer const&, M2DSliceMedialAxis::MedialAxisInfo&) override
    {
        ++calls;
        return true;
    }
    std::atomic<int> calls{0};
};

// With thin walls on, the part toolpaths correct their border offsets with the calculator the operator was
// given; a wall narrower than two borders needs it.
TEST(Processing, ThinWallsUseTheCalculatorGiven)
{
    BuildProject project;
    project.m_strategy = Strategy();
    GenericBuildParametersFDM::TotalStrategy part = Strategy();
    part.ToolpathPart.Perimeter.ThinWall.Enabled = true;
    project.m_instances.push_back(
        Instance(Stack(0.2, 3, [](int) { return std::vector<Poly>{Rect(0, 0, 0.6, 10)}; }), part));
    auto calculator = boost::make_shared<CountingCentreLines>();
    OperatorProcessing op;
    op.SetProject(&project);
    op.SetMedialAxisCalculator(calculator);
    ASSERT_TRUE(op.Operate(nullptr));
    EXPECT_GT(calculator->calls.load(), 0);
}
} // namespace
