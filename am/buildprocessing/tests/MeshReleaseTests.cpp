// Runs that empty the platform's meshes once every part is sliced: the same G-code and messages as runs
// that keep them, every mesh of the platform emptied once, the part instances kept.

#include "BuildProcessingTestSupport.h"

#include "triangles/data/mesh/MStlBase.h"

#include <set>

namespace
{

using namespace BuildProcessingTest;

// A platform is given as a function that fills a build, not as a finished build, because a
// releasing run empties its meshes and the other run needs full ones. The name serves both as file
// name and as test name, so it has to stay a plain identifier.
struct PlatformRow
{
    char const* name;
    void (*fill)(Build& build);
};

void OneCube(Build& build)
{
    build.AddBoxPart("cube", 90, 90, 0, 110, 110, 2);
}

void TwoMeshes(Build& build)
{
    build.AddBoxPart("low", 40, 40, 0, 60, 60, 1);
    build.AddBoxPart("high", 120, 120, 0, 140, 150, 3);
}

// Both instances share one mesh, so it may be emptied only after the second one is sliced too. The
// second lands at x 130 to 150 and y 90 to 110 mm.
void OneMeshTwice(Build& build)
{
    TrevAM::PartInstance* first = build.AddBoxPart("first", 30, 30, 0, 50, 50, 2);
    TrevAM::PartInstance* second = build.platform->AddPartInstance(first->GetStl());
    second->SetName("second");
    second->Translate(Mm(100), Mm(60), 0);
}

void ThinPartBesideACube(Build& build)
{
    build.AddBoxPart("plate", 20, 20, 0, 40, 40, 0.1);
    build.AddBoxPart("cube", 90, 90, 0, 110, 110, 2);
}

PlatformRow const kPlatforms[] = {
    {"OneCube", OneCube},
    {"TwoMeshes", TwoMeshes},
    {"OneMeshTwice", OneMeshTwice},
    {"ThinPartBesideACube", ThinPartBesideACube},
};

class ReleaseMeshes : public ::testing::TestWithParam<PlatformRow>
{
};

// Holds copies only, since the build and its meshes are gone when RunOnce returns.
struct Outcome
{
    std::string gcode;
    std::vector<std::string> warnings;
    std::vector<std::string> errors;
    std::vector<unsigned long> triangles; ///< of each part instance's mesh after the run
    std::size_t instances = 0;
};

Outcome RunOnce(PlatformRow const& row, bool release)
{
    Build build;
    row.fill(build);
    auto record = std::make_shared<Record>();
    std::string const path =
        TrevTest::ScratchPath(std::string(row.name) + (release ? ".released" : ".kept") + ".gcode");
    auto op = build.Operator(record, path);
    op->SetReleaseMeshesAfterSlicing(release);
    op->Operate();
    Outcome outcome;
    outcome.gcode = TrevTest::ReadBytes(path);
    outcome.warnings = record->LogsAt(Handler::Warning);
    outcome.errors = record->errors;
    // This goes by instance, so a shared mesh is counted once for each instance that uses it.
    for (auto const& instance : build.platform->GetPartInstanceList())
        outcome.triangles.push_back(instance->GetStl()->GetNumTriangles());
    outcome.instances = build.platform->GetPartInstanceList().size();
    return outcome;
}

TEST_P(ReleaseMeshes, GivesTheSameGcodeAndEmptiesEveryMeshOfThePlatform)
{
    PlatformRow const& row = GetParam();
    Outcome const kept = RunOnce(row, false);
    Outcome const released = RunOnce(row, true);

    // Checked first, because two runs that failed alike would also compare equal.
    ASSERT_TRUE(kept.errors.empty()) << kept.errors.front();
    EXPECT_FALSE(kept.gcode.empty());
    EXPECT_EQ(released.gcode, kept.gcode);
    EXPECT_EQ(released.warnings, kept.warnings);
    EXPECT_EQ(released.errors, kept.errors);

    EXPECT_EQ(released.instances, kept.instances);
    for (std::size_t i = 0; i < kept.triangles.size(); ++i)
    {
        // A box has six faces of two triangles each, hence 12.
        EXPECT_EQ(kept.triangles[i], 12u) << "instance " << i;
        EXPECT_EQ(released.triangles[i], 0u) << "instance " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Platforms, ReleaseMeshes, ::testing::ValuesIn(kPlatforms),
                         [](auto const& info) { return std::string(info.param.name); });

} // namespace
