// The Michelin family: composition of build profiles with their strategies, the native file form,
// the attribute form and the file-type check.
#include "FamilyTestSupport.h"

#include "am/buildparams/michelin/ParameterDatabase.h"
#include "am/buildparams/michelin/ParameterDatabaseSax.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

using MichelinBuildParameters::ParameterDatabase;
using MichelinBuildParameters::ParametersBuild;
using MichelinBuildParameters::ParametersHatchingStrategy;

// Sets just the strategy's name and leaves the other members at their defaults. StrategyParameters
// stays empty, because a stored build profile refers to its strategies by name and the objects are
// filled in when a total profile is composed.
ParametersBuild::ScanningStrategyInstance Instance(std::string strategy)
{
    ParametersBuild::ScanningStrategyInstance instance;
    instance.Strategy = std::move(strategy);
    return instance;
}

// Builds the database the tests below share as a starting point and returns it by value, so a test
// can change its own without touching another's. Passing true to GetProfile creates the named
// profile. The names form a small graph: "T" selects build "Part" and slicing "S", "Part" uses
// strategies "A" and "B", and "Broken" also names a strategy that does not exist.
ParameterDatabase FilledDatabase()
{
    ParameterDatabase db;
    db.GetSlicing().GetProfile("S", true);
    ParametersHatchingStrategy& a = *db.HatchingStrategies.GetProfile("A", true);
    // 12.25 is exact in binary, so it can be compared with plain equality after copying or
    // loading.
    a.hatching.Angle = 12.25f;
    a.hatching.Direction = ParametersHatchingStrategy::Hatching::Segmented;
    a.hatching.InterLeaving.Enabled = true;
    a.hatching.InterLeaving.NumPasses = 3;
    a.contour.ContourDirection = ParametersHatchingStrategy::Contour::CounterClockwise;
    a.contour.ContourSorting = true;
    a.contour.Dislocation = ParametersHatchingStrategy::StartPointDislocation(
        ParametersHatchingStrategy::StartPointDislocation::Closest, 1234, 0.1);
    // Negative, like the MichelinID and the last skin value below, so that a save and load has to
    // keep the sign.
    a.general.Offset = -55;
    db.HatchingStrategies.GetProfile("B", true)->general.DrawBorder = false;
    ParametersBuild& build = *db.Build.GetProfile("Part", true);
    build.MichelinID = -7;
    // One third has no finite decimal form. The exact comparison after loading therefore holds
    // only if the file carries enough digits to give back the same double.
    build.BrowsingAngle = 1.0 / 3.0;
    build.ScanningStrategyInstances = {Instance("A"), Instance("B")};
    build.ScanningStrategyInstances[1].HeightBegin = 5000;
    build.ScanningStrategyInstances[1].Occurence = 4;
    build.SkinInstances.push_back({2, 300, -400});
    ParametersBuild& broken = *db.Build.GetProfile("Broken", true);
    // The missing name stands between two that exist. This order lets the composition test tell
    // the instances handled before the failure from those after it.
    broken.ScanningStrategyInstances = {Instance("A"), Instance("missing"), Instance("B")};
    db.Build.GetProfile("Empty", true);
    db.ProfilesGroups.Groups.push_back({"g", "A", true});
    db.DefaultProfiles.BuildProfile = "Part";
    db.DefaultProfiles.slicingProfileName = "S";
    auto* named = db.GetProfiles().GetProfile("T", true);
    named->BuildProfile = "Part";
    named->slicingProfileName = "S";
    return db;
}

// Composition must hand out strategies and a build profile of its own: writing to one result may
// change neither a second result nor the database. The second half covers what is left in the
// result when a composition fails.
TEST(MichelinDatabaseTest, ComposesIndependentStrategyCopies)
{
    ParameterDatabase const db = FilledDatabase();
    MichelinBuildParameters::TotalBuildProfile first, second;
    ASSERT_TRUE(db.GetTotalBuildProfile("T", first));
    ASSERT_TRUE(db.GetTotalBuildProfile("T", second));
    ASSERT_TRUE(first.BuildParameters && first.slicing);
    // Refers into the build profile held by "first", so "first" must keep that object for as long
    // as this name is used.
    auto const& instances = first.BuildParameters->ScanningStrategyInstances;
    ASSERT_EQ(instances.size(), 2u);
    ASSERT_TRUE(instances[0].StrategyParameters && instances[1].StrategyParameters);
    // Compares the contents with the stored strategy, whereas the next check compares the
    // pointers: two compositions hold equal values in different objects.
    EXPECT_TRUE(*instances[0].StrategyParameters == *db.HatchingStrategies.GetProfile("A"));
    EXPECT_NE(instances[0].StrategyParameters,
              second.BuildParameters->ScanningStrategyInstances[0].StrategyParameters);

    // Taken before the writes below as the reference for the unchanged state of the database.
    ParameterDatabase const copy = db;
    // The const reference does not prevent this write, since the constness of a pointer does not
    // extend to the object it points to.
    instances[0].StrategyParameters->hatching.Angle = 1;
    first.BuildParameters->MichelinID = 99;
    EXPECT_EQ(second.BuildParameters->ScanningStrategyInstances[0].StrategyParameters->hatching.Angle,
              12.25f);
    EXPECT_TRUE(db.HatchingStrategies == copy.HatchingStrategies);
    EXPECT_TRUE(db.Build == copy.Build);

    struct Case
    {
        // "Empty" has no instances, so there is nothing to resolve and it composes. "Broken"
        // exists but has a name that cannot be resolved: the call returns false and still hands
        // out the build. An unknown or empty build name gives false and no build.
        char const* build;
        bool composed;
        bool hasBuild;
    } const cases[] = {
        {"Empty", true, true}, {"Broken", false, true}, {"nothing", false, false}, {"", false, false}};
    for (Case const& c : cases)
    {
        MichelinBuildParameters::TotalBuildProfileNamed selection;
        selection.BuildProfile = c.build;
        selection.slicingProfileName = "S";
        // Starts from a filled result on purpose. For "nothing" and "" the build must be gone
        // afterwards, which shows that the call clears an old one instead of leaving it in place.
        MichelinBuildParameters::TotalBuildProfile out = first;
        EXPECT_EQ(db.GetTotalBuildProfile(selection, out), c.composed) << c.build;
        EXPECT_EQ(bool(out.BuildParameters), c.hasBuild) << c.build;
        EXPECT_TRUE(out.slicing) << c.build;
    }

    // A failed composition: the instances before the missing strategy resolved, the others without one,
    // even when the stored instances hold a strategy of the database's own.
    ParameterDatabase holding = db;
    // One strategy object is placed in all three stored instances, so a pointer carried over from
    // the database can be recognised in the result.
    auto shared = std::make_shared<ParametersHatchingStrategy>();
    for (auto& instance : holding.Build.GetProfile("Broken", true)->ScanningStrategyInstances)
        instance.StrategyParameters = shared;
    MichelinBuildParameters::TotalBuildProfileNamed broken;
    broken.BuildProfile = "Broken";
    MichelinBuildParameters::TotalBuildProfile out;
    EXPECT_FALSE(holding.GetTotalBuildProfile(broken, out));
    // Relies on a failed composition still handing out the build profile, as the "Broken" row
    // above checks.
    auto const& resolved = out.BuildParameters->ScanningStrategyInstances;
    // "A" was found by name and got a new object, not the stored one. "missing" has none, and "B"
    // has none either although it exists, because it comes after the failure. The stored pointer
    // must not show through in any of the three.
    EXPECT_TRUE(resolved[0].StrategyParameters && resolved[0].StrategyParameters != shared);
    EXPECT_FALSE(resolved[1].StrategyParameters);
    EXPECT_FALSE(resolved[2].StrategyParameters);
}

// Equality of two databases leaves out the strategies, the build profiles, the groups and the
// default selection, while a new slicing profile does count. Tests that need the other sets
// compared must do so member by member.
TEST(MichelinDatabaseTest, EqualityAndDefaults)
{
    ParameterDatabase const base = FilledDatabase();
    ParameterDatabase changed = base;
    // "A" exists already, so this returns the stored profile and changes it; "New" on the next
    // line is created.
    changed.HatchingStrategies.GetProfile("A", true)->hatching.Angle = 0;
    changed.Build.GetProfile("New", true);
    changed.ProfilesGroups.Groups.clear();
    changed.DefaultProfiles.BuildProfile = "x";
    EXPECT_TRUE(changed == base);
    changed.GetSlicing().GetProfile("S2", true);
    EXPECT_FALSE(changed == base);

    // Strategies and build profiles compare field by field.
    ParametersHatchingStrategy s1, s2;
    EXPECT_TRUE(s1 == s2);
    s2.contour.Dislocation.DislocationAngle = 1;
    EXPECT_FALSE(s1 == s2);
    ParametersBuild b1, b2;
    EXPECT_TRUE(b1 == b2);
    b2.ScanningStrategyInstances.push_back(Instance("A"));
    EXPECT_FALSE(b1 == b2);
    b1.ScanningStrategyInstances.push_back(Instance("A"));
    // The two must be equal at this point, otherwise the inequalities that follow would prove
    // nothing about the member being changed.
    ASSERT_TRUE(b1 == b2);
    b2.ScanningStrategyInstances[0].Occurence += 1;
    EXPECT_FALSE(b1 == b2) << "an instance compares its occurrence";
    // Takes the previous change back, so that the strategy pointer is the single difference in the
    // next check.
    b2.ScanningStrategyInstances[0].Occurence -= 1;
    b2.ScanningStrategyInstances[0].StrategyParameters = std::make_shared<ParametersHatchingStrategy>();
    EXPECT_FALSE(b1 == b2) << "an instance with a strategy differs from one without";

    // Has to come before the objects below are constructed, because their default lengths are
    // worked out from the units then in force. At 20000 units per mm, 2000 is 0.1 mm, 100 is 0.005
    // mm and 1000000 is 50 mm.
    BuildParamsTest::ScopedInternalUnits units(20000);
    ASSERT_TRUE(units.IsSet());
    ParametersHatchingStrategy const strategy;
    EXPECT_EQ(strategy.hatching.Distance, 2000);
    EXPECT_EQ(strategy.contour.ContourSpacing, 100);
    EXPECT_EQ(ParametersBuild::ScanningStrategyInstance().HeightEnd, 1000000);
}

// Saves and loads the filled database as plain XML and as an archive, then looks at two sparse
// cases: a new database, and a document without any of the family's groups.
TEST(MichelinDatabaseTest, NativeFormKeepsEveryFieldAndPassesTheTypeCheck)
{
    ParameterDatabase db = FilledDatabase();
    // The default profiles are kept apart from the named ones, so they get values of their own
    // here to show that they are written and read too.
    db.HatchingStrategies.GetDefaultProfile().contour.ContourCount = 5;
    db.Build.GetDefaultProfile().BrowsingAngle = 10;
    for (bool archive : {false, true})
    {
        SCOPED_TRACE(archive ? "archive" : "plain");
        std::string const path = TrevTest::ScratchPath(archive ? "michelin.zip" : "michelin.xml");
        ASSERT_TRUE(db.Save(path, archive));
        // The check with outside tools is an extra: where they are not installed, the load below
        // still tests the file.
        if (FamilyTest::HaveOutsideTools())
            FamilyTest::CheckSaved(path, archive, "michelin");
        EXPECT_TRUE(ParameterDatabase::IsValidFile(path));
        ParameterDatabase loaded;
        ASSERT_TRUE(loaded.Load(path));
        // This comparison does not cover the strategies, build profiles, groups or default
        // selection, which is why they are checked separately below.
        EXPECT_TRUE(loaded == db);
        EXPECT_TRUE(loaded.HatchingStrategies == db.HatchingStrategies); // the interleaving flag included
        EXPECT_TRUE(loaded.HatchingStrategies.GetProfile("A")->hatching.InterLeaving.Enabled);
        EXPECT_TRUE(loaded.Build == db.Build);
        EXPECT_TRUE(loaded.ProfilesGroups == db.ProfilesGroups);
        EXPECT_EQ(loaded.DefaultProfiles.BuildProfile, "Part");
        EXPECT_EQ(loaded.GetProfiles().GetProfile("T")->BuildProfile, "Part");
        EXPECT_EQ(loaded.HatchingStrategies.GetDefaultProfile().contour.ContourCount, 5);
        EXPECT_EQ(loaded.Build.GetDefaultProfile().BrowsingAngle, 10);
        EXPECT_EQ(loaded.Build.GetProfile("Part")->BrowsingAngle, 1.0 / 3.0);
        std::remove(path.c_str());
    }
    ParameterDatabase again;
    FamilyTest::ExpectStableRoundTrip(db, again, "michelin-stable");

    // A new database writes every group it reads back, so its file is a Michelin file; loading it
    // gives the sets that had no entry their "Default" one only where the file holds no group.
    ParameterDatabase fresh;
    std::string const path = TrevTest::ScratchPath("michelin-new.xml");
    ASSERT_TRUE(fresh.Save(path, false));
    EXPECT_TRUE(ParameterDatabase::IsValidFile(path));
    ParameterDatabase loaded;
    ASSERT_TRUE(loaded.Load(path));
    // The saved file holds the build group, though with no profiles in it, so loading must not add
    // a "Default" one.
    EXPECT_TRUE(loaded.Build.GetProfiles().empty());
    std::remove(path.c_str());

    std::string const bare =
        FamilyTest::WriteDocument("michelin-bare.xml", "MichelinBuildParameterFile", "<General/>");
    ParameterDatabase defaults;
    ASSERT_TRUE(defaults.Load(bare));
    // With no groups in the file, pre-slicing, strategies and build each receive a "Default"
    // profile, but slicing does not.
    EXPECT_NE(defaults.GetPreSlicing().GetProfile("Default"), nullptr);
    EXPECT_NE(defaults.HatchingStrategies.GetProfile("Default"), nullptr);
    EXPECT_NE(defaults.Build.GetProfile("Default"), nullptr);
    EXPECT_EQ(defaults.GetSlicing().GetProfile("Default"), nullptr);
    // Load is more lenient than the type check: it accepts this document, which IsValidFile turns
    // down.
    EXPECT_FALSE(ParameterDatabase::IsValidFile(bare));
    std::remove(bare.c_str());
}

TEST(MichelinDatabaseTest, NativeReaderTextRulesAndPlaces)
{
    // Each row is the content of one strategy profile and the values expected after loading.
    // Members the text does not set, or sets in a place or wording that does not count, keep their
    // starting value.
    struct Case
    {
        char const* strategy;
        // 2 is the value put into the default profile below, so it means that the text set
        // nothing. "LineByLine" gives 3, and "oneWay" gives 0 even though it stands outside
        // Hatchings.
        std::int32_t direction;
        // 3 is the starting mode. "Random" gives 0 inside StartPointDislocation but has no effect
        // directly under Contour, and the unknown word "Sideways" leaves 3 as well.
        std::int32_t mode;
        bool sorting;
        // 1 is the counter-clockwise value taken from the default profile. An empty element leaves
        // it alone, whereas the text "Counter more" turns it into 0.
        std::int32_t contourDirection;
        // 45 is the starting angle. The 7 is taken over inside StartPointDislocation and ignored
        // directly under Contour.
        double angle;
        // Enabled counts inside Interleaving; directly under Hatchings it changes nothing.
        bool interleaving;
    } const cases[] = {
        {"<Hatchings><Direction>LineByLine</Direction></Hatchings>", 3, 3, false, 1, 45, false},
        {"<Direction>oneWay</Direction><Contour><StartPointDislocation><DislocationMode>Random</"
         "DislocationMode>"
         "</StartPointDislocation></Contour>",
         0, 0, false, 1, 45, false},
        {"<Contour><StartPointDislocation><DislocationMode>Sideways</DislocationMode><DislocationAngle>7"
         "</DislocationAngle></StartPointDislocation></Contour>",
         2, 3, false, 1, 7, false},
        {"<Contour><DislocationAngle>7</DislocationAngle><DislocationMode>Random</DislocationMode>"
         "<ContourSorting>InToOut</ContourSorting><ContourDirection>Counter more</ContourDirection>"
         "</Contour>",
         2, 3, true, 0, 45, false},
        {"<ContourDirection></ContourDirection><ContourSorting>intoout</ContourSorting>", 2, 3, false, 1, 45,
         false},
        {"<Hatchings><Interleaving><Enabled>true</Enabled></Interleaving></Hatchings>", 2, 3, false, 1, 45,
         true},
        {"<Hatchings><Enabled>true</Enabled></Hatchings>", 2, 3, false, 1, 45, false},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.strategy);
        std::string const path =
            FamilyTest::WriteDocument("michelin-rules.xml", "MichelinBuildParameterFile",
                                      std::string("<HatchingStrategies><Profile Name=\"S\">") + c.strategy +
                                          "</Profile></HatchingStrategies>");
        ParameterDatabase db;
        // Profile "S" takes what its text leaves out from the default profile, so these two values
        // must be set before Load for the expectations in the table to hold.
        db.HatchingStrategies.GetDefaultProfile().contour.ContourDirection =
            ParametersHatchingStrategy::Contour::CounterClockwise;
        db.HatchingStrategies.GetDefaultProfile().hatching.Direction = 2;
        ASSERT_TRUE(db.Load(path));
        ParametersHatchingStrategy const& s = *db.HatchingStrategies.GetProfile("S");
        EXPECT_EQ(s.hatching.Direction, c.direction);
        EXPECT_EQ(s.contour.Dislocation.Mode, c.mode);
        EXPECT_EQ(s.contour.ContourSorting, c.sorting);
        EXPECT_EQ(s.contour.ContourDirection, c.contourDirection);
        EXPECT_EQ(s.contour.Dislocation.DislocationAngle, c.angle);
        EXPECT_EQ(s.hatching.InterLeaving.Enabled, c.interleaving);
        std::remove(path.c_str());
    }

    // Build leaves count only directly inside their instance; values before any group or instance
    // have nowhere to go and are ignored.
    std::string const path = FamilyTest::WriteDocument(
        "michelin-build.xml", "MichelinBuildParameterFile",
        "<ProfilesGroups><StrategyGroupAssignment><StrategyGroupString>early</StrategyGroupString>"
        "<StrategyGroup><StrategyGroupDefault>d</StrategyGroupDefault>"
        "<UseProfileFromDefaultProfiles>true</UseProfileFromDefaultProfiles></StrategyGroup>"
        "</StrategyGroupAssignment></ProfilesGroups>"
        "<BuildProfile><Profile Name=\"P\"><MichelinID>5</MichelinID><Strategy>early</Strategy>"
        "<ScanningStrategyInstances><Distance>3</Distance><ScanningStrategyInstance><Strategy>A</Strategy>"
        "<Occurence>8</Occurence><Occurrence>9</Occurrence><Distance>1</Distance><HeightEnd>2.5</HeightEnd>"
        "</ScanningStrategyInstance></ScanningStrategyInstances>"
        "<SkinInstances><SkinInstance><Distance>0.01</Distance></SkinInstance></SkinInstances></Profile></"
        "BuildProfile>");
    ParameterDatabase db;
    db.ProfilesGroups.Groups.push_back({"held before", "x", false}); // the file's groups replace it
    ASSERT_TRUE(db.Load(path));
    ASSERT_EQ(db.ProfilesGroups.Groups.size(), 1u);
    EXPECT_EQ(db.ProfilesGroups.Groups[0].StrategyGroupString, "");
    EXPECT_EQ(db.ProfilesGroups.Groups[0].StrategyGroupDefault, "d");
    EXPECT_TRUE(db.ProfilesGroups.Groups[0].UseProfileFromDefaultProfiles);
    ParametersBuild const& p = *db.Build.GetProfile("P");
    EXPECT_EQ(p.MichelinID, 5);
    ASSERT_EQ(p.ScanningStrategyInstances.size(), 1u);
    // The "early" strategy stands directly under the profile, outside any instance, so it must not
    // end up here.
    EXPECT_EQ(p.ScanningStrategyInstances[0].Strategy, "A");
    // The element name read from the file is "Occurence", with one r. The 9 under the other
    // spelling is ignored, so the spelling is part of the file format.
    EXPECT_EQ(p.ScanningStrategyInstances[0].Occurence, 8);
    // Lengths in the native form are in mm: 2.5 times 10000 units per mm is 25000, and the skin
    // distance of 0.01 becomes 100. The test sets no units itself and so depends on the default of
    // 10000.
    EXPECT_EQ(p.ScanningStrategyInstances[0].HeightEnd, 25000);
    ASSERT_EQ(p.SkinInstances.size(), 1u);
    EXPECT_EQ(p.SkinInstances[0].Distance, 100);
    std::remove(path.c_str());
}

// A Python script writes a file in the attribute form and prints the values it expects from it.
// Comparing with that output checks the reader against a second implementation instead of against
// itself.
TEST(MichelinDatabaseTest, AttributeFormMatchesAnIndependentDecoder)
{
    if (BuildParamsTest::Python().empty())
        GTEST_SKIP() << "python3 is not available";
    // Two unit settings, so that a conversion with a fixed factor would fail in one of the passes.
    // The guard is declared inside the loop and its scope ends with the pass.
    for (int unitsPerMm : {10000, 1000})
    {
        SCOPED_TRACE("units per mm " + std::to_string(unitsPerMm));
        BuildParamsTest::ScopedInternalUnits units(unitsPerMm);
        ASSERT_TRUE(units.IsSet());
        std::string const path = TrevTest::ScratchPath("michelin-attributes.xml");
        // The script is given the units as well, because the numbers it prints must be in the same
        // internal units as the loaded ones. The quotes keep the path together in the shell.
        auto const made = TrevTest::RunTool(BuildParamsTest::Python() + " " +
                                            FamilyTest::Script("michelin_attribute_form.py") + " '" + path +
                                            "' " + std::to_string(unitsPerMm));
        ASSERT_EQ(made.status, 0) << made.output;
        ParameterDatabase db;
        // Present before loading and expected to be gone afterwards: build profiles from the
        // attribute form replace those already held.
        db.Build.GetProfile("Old", true);
        ASSERT_TRUE(db.Load(path));
        EXPECT_FALSE(ParameterDatabase::IsValidFile(path)); // the attribute form alone is no native file
        EXPECT_EQ(db.Build.GetProfile("Old"), nullptr);
        std::istringstream lines(made.output);
        std::string kind;
        int checked = 0;
        // Each record starts with its kind. An "instance" is followed by build, index, strategy,
        // begin and end; the other kind by name, offset, distance, shift, begin and end. Fields
        // are separated by white space, so a name with a space would shift the rest.
        while (lines >> kind)
        {
            if (kind == "instance")
            {
                std::string build, strategy;
                std::size_t index = 0;
                std::int64_t begin = 0, end = 0;
                lines >> build >> index >> strategy >> begin >> end;
                ParametersBuild const* profile = db.Build.GetProfile(build);
                ASSERT_NE(profile, nullptr) << build;
                // Stops the test before the index is used, since reading past the end of the
                // vector would be undefined.
                ASSERT_LT(index, profile->ScanningStrategyInstances.size());
                auto const& instance = profile->ScanningStrategyInstances[index];
                EXPECT_EQ(instance.Strategy, strategy) << build << " " << index;
                EXPECT_EQ(instance.HeightBegin, begin) << build << " " << index;
                EXPECT_EQ(instance.HeightEnd, end) << build << " " << index;
                EXPECT_EQ(instance.Occurence, 3);
                EXPECT_EQ(instance.MichelinIDProcessParameterSet, 9);
                EXPECT_EQ(profile->MichelinID, 42);
            }
            else
            {
                std::string name;
                std::int64_t offset = 0, distance = 0, shift = 0, begin = 0, end = 0;
                lines >> name >> offset >> distance >> shift >> begin >> end;
                ParametersHatchingStrategy const* s = db.HatchingStrategies.GetProfile(name);
                ASSERT_NE(s, nullptr) << name;
                EXPECT_EQ(s->general.Offset, offset) << name;
                EXPECT_EQ(s->hatching.Distance, distance) << name;
                EXPECT_EQ(s->hatching.Variation.Shift, shift) << name;
                EXPECT_EQ(s->hatching.Compensation.Begin, begin) << name;
                EXPECT_EQ(s->hatching.Compensation.End, end) << name;
            }
            ++checked;
        }
        // Guards against empty or shortened output, with which the loop above would pass after
        // checking little or nothing.
        EXPECT_EQ(checked, 13);
        EXPECT_EQ(db.HatchingStrategies.GetProfile("Alpha")->hatching.Direction, 1);
        EXPECT_EQ(db.HatchingStrategies.GetProfile("Alpha")->hatching.Angle, 67.5f);
        EXPECT_EQ(db.HatchingStrategies.GetProfile("Beta")->hatching.Direction,
                  0); // "OneWay" is no attribute text

        // Composition: the early profile's identifiers became names, the late one's did not.
        MichelinBuildParameters::TotalBuildProfileNamed selection;
        selection.BuildProfile = "B2";
        MichelinBuildParameters::TotalBuildProfile out;
        // "B2" still refers to a strategy by an identifier that is not a strategy's name, and
        // composition looks strategies up by name.
        EXPECT_FALSE(db.GetTotalBuildProfile(selection, out));
        std::remove(path.c_str());
    }
}

// Odd but accepted placements in the attribute form, numbers that must make the load fail, and the
// conversion rules called directly.
TEST(MichelinDatabaseTest, AttributeFormEdgesAndFailures)
{
    struct Case
    {
        // Shown when a check fails, but also compared below to choose the expectation. If the text
        // of the "list after" row were changed here alone, that row would fall into the weaker
        // branch.
        char const* what;
        char const* content;
        // False for numbers that cannot be stored: 1e400 is beyond a double, and
        // 9000000000000000000 fits 64 bits by itself but no longer does once multiplied by the
        // units.
        bool loads;
    } const cases[] = {
        {"misspelt group", "<BuildPorfilesRef><BuildProfile name=\"B\"/></BuildPorfilesRef>", true},
        {"misspelt group inside the right one",
         "<BuildProfilesRef><BuildPorfilesRef><BuildProfile "
         "name=\"B\"/></BuildPorfilesRef></BuildProfilesRef>",
         true},
        {"instance before a build profile",
         "<BuildProfilesRef><ScanningStrategyInstance Begin=\"1\"/><BuildProfile name=\"B\"/>"
         "<ScanningStrategyInstance Begin=\"2\"/></BuildProfilesRef>",
         true},
        {"list after the profile was chosen",
         "<BuildProfilesRef><BuildProfile name=\"B\"/><BuildProfileList/><ScanningStrategyInstance "
         "Begin=\"2\"/>"
         "<BuildProfile name=\"B\"/></BuildProfilesRef>",
         true},
        {"not finite",
         "<BuildProfilesRef><BuildProfile name=\"B\"/><ScanningStrategyInstance "
         "Begin=\"nan\"/></BuildProfilesRef>",
         false},
        {"beyond 64 bits",
         "<BuildProfilesRef><ScanningStrategyList><ScanningStrategy name=\"S\" "
         "offset=\"1e400\"/></ScanningStrategyList></BuildProfilesRef>",
         false},
        {"product beyond 64 bits",
         "<BuildProfilesRef><ScanningStrategyList><ScanningStrategy name=\"S\" "
         "offset=\"9000000000000000000\"/></ScanningStrategyList></BuildProfilesRef>",
         false},
        {"not a number", "<BuildProfilesRef><BuildProfile name=\"B\" michelinId=\"x\"/></BuildProfilesRef>",
         false},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string const path =
            FamilyTest::WriteDocument("michelin-edge.xml", "MichelinBuildParameterFile", c.content);
        ParameterDatabase db;
        // Together with the copy on the next line, shows that a failed load leaves the build
        // profiles as they were.
        db.Build.GetProfile("Kept", true);
        ParameterDatabase const before = db;
        EXPECT_EQ(db.Load(path), c.loads);
        if (!c.loads)
        {
            EXPECT_NE(db.Build.GetProfile("Kept"), nullptr);
            EXPECT_TRUE(db.Build == before.Build);
        }
        else if (std::string(c.what) != "list after the profile was chosen")
        {
            ASSERT_NE(db.Build.GetProfile("B"), nullptr);
            // In the row with two instances, the one before "B" has no profile to belong to, so at
            // most the later one may be stored. In the "list after" row, the list element ends the
            // choice of "B", so the instance behind it is attached to nothing and "B" stays empty.
            EXPECT_LE(db.Build.GetProfile("B")->ScanningStrategyInstances.size(), 1u);
        }
        else
            EXPECT_TRUE(db.Build.GetProfile("B")->ScanningStrategyInstances.empty());
        std::remove(path.c_str());
    }

    // "scanFirst" and "invertVectors" of a strategy.
    {
        std::string const path = FamilyTest::WriteDocument(
            "michelin-strategy.xml", "MichelinBuildParameterFile",
            "<BuildProfilesRef><ScanningStrategyList><ScanningStrategy name=\"C\" scanFirst=\"contour\" "
            "invertVectors=\"true\"/><ScanningStrategy name=\"H\" "
            "scanFirst=\"hatching\"/></ScanningStrategyList>"
            "</BuildProfilesRef>");
        ParameterDatabase db;
        ASSERT_TRUE(db.Load(path));
        ASSERT_NE(db.HatchingStrategies.GetProfile("C"), nullptr);
        // "contour" as scanFirst sets BorderFirst, while "hatching" leaves it false.
        EXPECT_TRUE(db.HatchingStrategies.GetProfile("C")->general.BorderFirst);
        EXPECT_TRUE(db.HatchingStrategies.GetProfile("C")->hatching.Variation.Invert);
        EXPECT_FALSE(db.HatchingStrategies.GetProfile("H")->general.BorderFirst);
        EXPECT_FALSE(db.HatchingStrategies.GetProfile("H")->hatching.Variation.Invert);
        std::remove(path.c_str());
    }

    // Height rule by hand at the default units: "Top" whatever "Begin" says; "End" below "Begin".
    BuildParamsTest::ScopedInternalUnits units(10000);
    std::int64_t value = 0;
    using Format = MichelinBuildParameters::ParameterDatabaseSaxMichelinFormat;
    // Input is in micrometres, so a straight conversion would give 100000000010. A height this
    // large comes out as 10000000 instead, which is 1000 mm at these units.
    ASSERT_TRUE(Format::HeightToInternal("10000000001", value));
    EXPECT_EQ(value, 10000000);
    // An ordinary height is simply converted: 500 times 10000 divided by 1000 is 5000.
    ASSERT_TRUE(Format::HeightToInternal("500", value));
    EXPECT_EQ(value, 5000);
    // The exact result is -1500.5, so this input tells truncation toward zero from rounding down,
    // which would give -1501.
    ASSERT_TRUE(Format::MicrometresToInternal("-150.05", value));
    EXPECT_EQ(value, -1500); // -1500500 divided by 1000 toward zero
    EXPECT_FALSE(Format::MicrometresToInternal("inf", value));
    // A failed conversion leaves the output argument alone, so it still holds the previous result.
    EXPECT_EQ(value, -1500);
}

} // namespace
