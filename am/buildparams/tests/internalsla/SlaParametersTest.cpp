// The internal SLA family in memory: defaults and equality of the parameter sets, pylora completion,
// composing total build profiles, clearing and copying categories, and scan-area divisions.
#include "../BuildParamsTestSupport.h"

#include "am/buildparams/internalsla/ParameterDatabase.h"
#include "am/buildparams/internalsla/ParameterDatabaseSax.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace
{

using namespace TrevInternalSLABuildParameters;
using GenericBuildParameters::Units;

TEST(InternalSlaSets, DefaultsAndEquality)
{
    ParametersGeneral general;
    EXPECT_TRUE(general.options.CreateBuildFile);
    EXPECT_FALSE(general.options.CreateSluJobFile);
    EXPECT_EQ(general.options.ResolutionSli, 80);
    EXPECT_TRUE(general.options.LocalJobFolder.empty());
    EXPECT_FALSE(general.optionsTrevQRX.slices.Enabled || general.optionsTrevQRX.slices.Merged ||
                 general.optionsTrevQRX.platform.Enabled);
    ParametersGeneral other;
    other.options.ResolutionSli = 5;
    other.optionsTrevQRX.platform.Enabled = true;
    EXPECT_TRUE(general == other);

    ParametersRecoating recoating;
    RecoatingRange& first = recoating.AddRange();
    EXPECT_EQ(first.EndHeight, 0.0f);
    EXPECT_EQ(first.PreDipDelay, 1);
    EXPECT_EQ(first.DipDelay, 1);
    EXPECT_EQ(first.PostDipDelay, 0);
    EXPECT_EQ(first.NumberOfSweeps, 1);
    first.EndHeight = 2.5f;
    recoating.AddRange().DipDelay = 7;
    ASSERT_EQ(recoating.Ranges.size(), 2u);
    EXPECT_EQ(recoating.Ranges[0].EndHeight, 2.5f);
    EXPECT_EQ(recoating.Ranges[1].DipDelay, 7);
    RecoatingRange nan;
    nan.EndHeight = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(nan == nan);
    // Every field of a range takes part in its equality.
    for (auto change : std::vector<void (*)(RecoatingRange&)>{
             [](RecoatingRange& r) { r.EndHeight = 1.0f; }, [](RecoatingRange& r) { r.PreDipDelay = 2; },
             [](RecoatingRange& r) { r.DipDelay = 2; }, [](RecoatingRange& r) { r.PostDipDelay = 2; },
             [](RecoatingRange& r) { r.NumberOfSweeps = 2; }})
    {
        RecoatingRange changed;
        change(changed);
        EXPECT_FALSE(changed == RecoatingRange());
    }

    Scanning scanning;
    EXPECT_EQ(scanning.Areas.size(), 8u);
    std::vector<std::string> order;
    for (auto const& [name, area] : scanning.Areas)
        order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::string>{"Border", "BorderAdditional", "BorderDown", "BorderUp",
                                               "Hatching", "HatchingDown", "HatchingUp", "Support"}));
    Scanning extra;
    extra.Areas["Ninth"];
    EXPECT_FALSE(extra == scanning);
    scanning.Clear();
    EXPECT_TRUE(scanning.Areas.empty());
    Scanning::Area const& support = scanning.GetSupport();
    EXPECT_EQ(scanning.Areas.size(), 1u);
    EXPECT_EQ(support, (Scanning::Area{0.1, 0.1, 100.0, 0.1}));

    ParametersPylora a, b;
    b.Version = "9";
    b.UseMasterVersion = false;
    EXPECT_TRUE(a == b);
    MapPyloraParameters map;
    EXPECT_FALSE(map.Master.UseMasterVersion);
    EXPECT_TRUE(map.Profiles.GetDefaultProfile().UseMasterVersion);
    EXPECT_TRUE(map.Master.ExportStl);
}

// Range lists compare by length and in order; scanning maps by the areas under each name; build strategies
// by their scanning and their hatching.
TEST(InternalSlaSets, ListMapAndStrategyEquality)
{
    ParametersRecoating one, two, swapped;
    one.AddRange().EndHeight = 1.0f;
    two = one;
    EXPECT_TRUE(two == one);
    two.AddRange().EndHeight = 2.0f;
    EXPECT_FALSE(two == one);
    swapped.AddRange().EndHeight = 2.0f;
    swapped.AddRange().EndHeight = 1.0f;
    EXPECT_FALSE(swapped == two);

    Scanning changed;
    changed.GetHatchingUp().LaserFocus = 0.2;
    EXPECT_FALSE(changed == Scanning());
    Scanning border, support;
    border.Clear();
    border.GetBorder();
    support.Clear();
    support.GetSupport();
    EXPECT_FALSE(border == support) << "the same count under other names";

    ParametersBuildStrategies strategy, other;
    EXPECT_TRUE(strategy == other);
    other.hatching.Borders.NumberOfBorders = strategy.hatching.Borders.NumberOfBorders + 1;
    EXPECT_FALSE(strategy == other);
    other = strategy;
    other.scanning.GetSupport().Width = 0.3;
    EXPECT_FALSE(strategy == other);
}

TEST(InternalSlaSets, PyloraElements)
{
    struct Case
    {
        char const* children;
        char const* version;
        char const* file;
    };
    // "no_pylora" means none in a set, but is kept as it is in "DefaultParameterFile"; the element read
    // last sets the master's version.
    Case const cases[] = {
        {"<Master><ParameterFile>no_pylora</ParameterFile></Master>", "", ""},
        {"<DefaultParameterFile>no_pylora</DefaultParameterFile>", "", "no_pylora"},
        {"<DefaultVersion>1</DefaultVersion><Master><Version>2</Version></Master>", "2", ""},
        {"<Master><Version>2</Version></Master><DefaultVersion>1</DefaultVersion>", "1", ""},
    };
    for (Case const& c : cases)
    {
        MapPyloraParameters map;
        ASSERT_TRUE(BuildParamsTest::ReadRecordXml(BuildParamsTest::RecordXml(c.children), [&] {
            return new MapPyloraParametersSax(&map, Units::Millimeter);
        })) << c.children;
        EXPECT_EQ(map.Master.Version, c.version) << c.children;
        EXPECT_EQ(map.Master.ParameterFile, c.file) << c.children;
    }

    ParametersPylora set;
    set.ParameterFile = "x";
    ASSERT_TRUE(
        BuildParamsTest::ReadRecordXml(BuildParamsTest::RecordXml("<ParameterFile>no_pylora</ParameterFile>"),
                                       [&] { return new ParametersPyloraSax(&set, Units::Millimeter); }));
    EXPECT_TRUE(set.ParameterFile.empty());
    std::string const path = TrevTest::ScratchPath("pylora.xml");
    ASSERT_TRUE(BuildParamsTest::WriteRecord(path, ParametersPyloraSax(&set, Units::Millimeter)));
    std::string const text = TrevTest::ReadBytes(path);
    EXPECT_EQ(text.find("no_pylora"), std::string::npos) << text;
    EXPECT_TRUE(text.find("<ParameterFile/>") != std::string::npos ||
                text.find("<ParameterFile></ParameterFile>") != std::string::npos)
        << text;
    std::remove(path.c_str());
}

// Two sets differ by their parameter file or their export flag; a collection writes its master first, then
// the default set and the named sets, each with its four elements in a fixed order.
TEST(InternalSlaSets, PyloraEqualityAndWrittenOrder)
{
    ParametersPylora a, b;
    b.ParameterFile = "stage.par";
    EXPECT_FALSE(a == b);
    b = a;
    b.ExportStl = false;
    EXPECT_FALSE(a == b);

    MapPyloraParameters map;
    map.Master.Version = "m";
    map.Profiles.GetDefaultProfile().Version = "d";
    map.Profiles.GetProfile("P", true)->Version = "p";
    std::string const path = TrevTest::ScratchPath("pylora-map.xml");
    ASSERT_TRUE(BuildParamsTest::WriteRecord(path, MapPyloraParametersSax(&map, Units::Millimeter)));
    std::string const text = TrevTest::ReadBytes(path);
    std::size_t const master = text.find("<Master>"), defaults = text.find("<Default>"),
                      named = text.find("<Profile ");
    ASSERT_NE(master, std::string::npos) << text;
    EXPECT_LT(master, defaults) << text;
    EXPECT_LT(defaults, named) << text;
    std::size_t const use = text.find("<UseMasterVersion>", master), version = text.find("<Version>", master),
                      file = text.find("<ParameterFile", master), stl = text.find("<ExportStl>", master);
    EXPECT_LT(use, version);
    EXPECT_LT(version, file);
    EXPECT_LT(file, stl);
    EXPECT_LT(stl, defaults);
    EXPECT_NE(text.find("<Version>m</Version>", master), std::string::npos);
    std::remove(path.c_str());
}

Category MakeCategory()
{
    Category c;
    ParametersBuildStrategies& strategy = *c.BuildStrategies.GetProfile("S", true);
    strategy.scanning.GetHatching().LaserPower = 250;
    c.Recoating.GetProfile("R", true)->AddRange().EndHeight = 1.5f;
    c.StlPlus.GetProfile("P", true);
    c.Pylora.Profiles.GetProfile("Y", true)->ParameterFile = "stage.par";
    c.Pylora.Master.Version = "m";
    c.GetSlicing().GetProfile("L", true);
    return c;
}

TEST(InternalSlaCategory, ComposeCopiesNamedProfilesOnly)
{
    Category c = MakeCategory();
    c.Pylora.Profiles.GetDefaultProfile().Version = "dv";
    c.Pylora.Profiles.GetDefaultProfile().ParameterFile = "df";
    c.Pylora.Profiles.GetProfile("Y", true)->ExportStl = false;
    c.Pylora.Profiles.GetProfile("Z", true)->Version = "own";

    struct Case
    {
        char const* strategy;
        char const* recoating;
        char const* pylora;
        char const* stlPlus;
        bool parts;
        char const* version;
        char const* file;
    };
    Case const cases[] = {
        {"S", "R", "Y", "P", true, "dv", "stage.par"},
        {"S", "R", "Z", "P", true, "own", "df"},
        {"x", "x", "Default", "x", false, "", ""}, // the default set is not reachable by name
        {"", "", "", "", false, "", ""},
    };
    for (Case const& k : cases)
    {
        TotalBuildProfileNamed named;
        EXPECT_EQ(named.PyloraProfile, "Default");
        named.BuildStrategiesProfile = k.strategy;
        named.RecoatingProfile = k.recoating;
        named.PyloraProfile = k.pylora;
        named.StlPlusProfile = k.stlPlus;
        TotalBuildProfile out;
        ASSERT_TRUE(c.GetTotalBuildProfile(named, out));
        EXPECT_EQ(bool(out.buildStrategies), k.parts) << k.pylora;
        EXPECT_EQ(bool(out.recoating), k.parts);
        EXPECT_EQ(bool(out.pylora), k.parts);
        EXPECT_EQ(bool(out.stlPlus), k.parts);
        if (out.pylora)
        {
            EXPECT_EQ(out.pylora->Version, k.version);
            EXPECT_EQ(out.pylora->ParameterFile, k.file);
            EXPECT_EQ(out.pylora->ExportStl, std::string(k.pylora) != "Y");
        }
    }
    // A "Default" named set is found by that name.
    c.Pylora.Profiles.GetProfile("Default", true);
    TotalBuildProfile out;
    ASSERT_TRUE(c.GetTotalBuildProfile(TotalBuildProfileNamed(), out));
    EXPECT_TRUE(out.pylora);

    // Separate copies.
    TotalBuildProfileNamed named;
    named.BuildStrategiesProfile = "S";
    named.RecoatingProfile = "R";
    TotalBuildProfile one, two;
    ASSERT_TRUE(c.GetTotalBuildProfile(named, one));
    ASSERT_TRUE(c.GetTotalBuildProfile(named, two));
    one.buildStrategies->scanning.GetHatching().LaserPower = 1;
    one.recoating->Ranges.clear();
    EXPECT_EQ(two.buildStrategies->scanning.GetHatching().LaserPower, 250);
    EXPECT_EQ(c.BuildStrategies.GetProfile("S")->scanning.Areas.at("Hatching").LaserPower, 250);
    EXPECT_EQ(c.Recoating.GetProfile("R")->Ranges.size(), 1u);
}

// A named pylora set without a parameter file of its own takes the default set's; composed profiles compare
// by their parts, the pylora part by its parameter file and export flag only, a missing part unequal to one.
TEST(InternalSlaCategory, ComposedProfilesCompleteThePyloraFileAndCompareByTheirParts)
{
    Category c = MakeCategory();
    c.Pylora.Profiles.GetProfile("E", true)->ParameterFile.clear();
    c.Pylora.Profiles.GetDefaultProfile().ParameterFile = "df";
    TotalBuildProfileNamed named;
    named.BuildStrategiesProfile = "S";
    named.RecoatingProfile = "R";
    named.PyloraProfile = "E";
    named.StlPlusProfile = "P";
    // The generic parts, which the generic equality requires on both sides, are the same for both.
    GenericBuildParameters::TotalBuildProfile generic;
    generic.preSlicing = std::make_shared<GenericBuildParameters::ParametersPreSlicing>();
    generic.slicing = std::make_shared<GenericBuildParameters::ParametersSlicing>();
    generic.hatching = std::make_shared<GenericBuildParameters::ParametersHatching>();
    generic.scanning = std::make_shared<GenericBuildParameters::ParametersScanning>();
    generic.scanningSupport = std::make_shared<GenericBuildParameters::ParametersScanning>();
    auto compose = [&](TotalBuildProfile& out) {
        ASSERT_TRUE(c.GetTotalBuildProfile(named, out));
        static_cast<GenericBuildParameters::TotalBuildProfile&>(out) = generic;
    };
    TotalBuildProfile one, two;
    compose(one);
    compose(two);
    ASSERT_TRUE(one.pylora);
    EXPECT_EQ(one.pylora->ParameterFile, "df");
    EXPECT_TRUE(one == two);

    two.pylora->Version = "other";
    EXPECT_TRUE(one == two) << "the version takes no part";
    two.pylora->ExportStl = !one.pylora->ExportStl;
    EXPECT_FALSE(one == two);
    compose(two);
    two.recoating->AddRange();
    EXPECT_FALSE(one == two);
    compose(two);
    two.buildStrategies->scanning.GetBorder().Width = 0.5;
    EXPECT_FALSE(one == two);
    compose(two);
    two.stlPlus.reset();
    EXPECT_FALSE(one == two);
    one.stlPlus.reset();
    EXPECT_TRUE(one == two) << "two missing parts of the family are equal";
}

TEST(InternalSlaCategory, ClearCopyAndEquality)
{
    Category const source = MakeCategory();
    Category copy(source);
    EXPECT_TRUE(copy == source);
    EXPECT_EQ(copy.Pylora.Master.Version, "m");
    EXPECT_EQ(copy.BuildStrategies.GetProfiles().size(), 1u);
    EXPECT_EQ(copy.GetRootTag(), "TrevInternalSLABuildParameterFile");

    Category differs(source);
    differs.BuildStrategies.GetProfiles().clear();
    differs.Recoating.GetDefaultProfile().AddRange();
    EXPECT_TRUE(differs == source);
    differs.StlPlus.GetProfile("Q", true);
    EXPECT_FALSE(differs == source);

    copy.Clear();
    EXPECT_EQ(copy.BuildStrategies.GetProfiles().size(), 1u);
    EXPECT_TRUE(copy.Recoating.GetProfiles().empty());
    EXPECT_TRUE(copy.Pylora.Profiles.GetProfiles().empty());
    EXPECT_TRUE(copy.StlPlus.GetProfiles().empty());
    EXPECT_TRUE(copy.GetSlicing().GetProfiles().empty());
    EXPECT_EQ(copy.Pylora.Master.Version, "m");
}

// A named profile more in the recoating, pylora, hatching or shortcut collection makes two categories
// unequal; one more pre-slicing profile does not.
TEST(InternalSlaCategory, EqualityComparesTheNamedProfilesOfItsCollections)
{
    struct Row
    {
        char const* what;
        std::function<void(Category&)> change;
        bool equal;
    };
    Row const rows[] = {
        {"recoating", [](Category& c) { c.Recoating.GetProfile("R2", true); }, false},
        {"pylora", [](Category& c) { c.Pylora.Profiles.GetProfile("Y2", true); }, false},
        {"hatching", [](Category& c) { c.GetHatching().GetProfile("H", true); }, false},
        {"shortcut", [](Category& c) { c.GetProfiles().GetProfile("T", true); }, false},
        {"pre-slicing", [](Category& c) { c.GetPreSlicing().GetProfile("P", true); }, true},
        {"pylora master", [](Category& c) { c.Pylora.Master.ParameterFile = "other.par"; }, true},
    };
    for (Row const& row : rows)
    {
        Category const source = MakeCategory();
        Category changed(source);
        row.change(changed);
        EXPECT_EQ(changed == source, row.equal) << row.what;
    }
}

TEST(InternalSlaDatabase, SetScanAreas)
{
    struct Case
    {
        std::size_t x, y;
        unsigned long areas;
    };
    Case const cases[] = {{2, 0, 3}, {0, 0, 1}, {3, 2, 12}, {1024, 1024, 1025ul * 1025ul}};
    for (Case const& c : cases)
    {
        ParameterDatabase db;
        db.Categories.GetDefaultProfile().AddScanningProfile("D", 7);
        db.Categories.GetProfile("A", true)->AddScanningProfile("s1", 0);
        db.Categories.GetProfile("B", true)->AddScanningProfile("s2", 5);
        struct ParametersScanAreas::ScanAreas areas;
        areas.SplitX.resize(c.x);
        areas.SplitY.resize(c.y);
        db.SetScanAreas(areas);
        EXPECT_EQ(db.ScanAreas.ScanAreas.SplitX.size(), c.x);
        EXPECT_EQ(db.Categories.GetProfile("A")->GetScanning().GetProfile("s1")->GetNrOfScanAreas(), c.areas);
        EXPECT_EQ(db.Categories.GetProfile("B")->GetScanning().GetProfile("s2")->GetNrOfScanAreas(), c.areas);
        EXPECT_EQ(db.Categories.GetDefaultProfile().GetScanning().GetProfile("D")->GetNrOfScanAreas(), 7u);
    }
    ParameterDatabase empty;
    struct ParametersScanAreas::ScanAreas one;
    one.SplitY.emplace_back(10, 2);
    empty.SetScanAreas(one);
    ASSERT_EQ(empty.ScanAreas.ScanAreas.SplitY.size(), 1u);
    empty.SetScanAreas(empty.ScanAreas.ScanAreas);
    EXPECT_EQ(empty.ScanAreas.ScanAreas.SplitY.size(), 1u);

    for (auto [x, y] : {std::pair<std::size_t, std::size_t>{1025, 0}, {0, 1025}, {100000, 100000}})
    {
        ParameterDatabase db;
        db.Categories.GetProfile("A", true)->AddScanningProfile("s", 2);
        struct ParametersScanAreas::ScanAreas big;
        big.SplitX.resize(x);
        big.SplitY.resize(y);
        EXPECT_THROW(db.SetScanAreas(big), std::invalid_argument);
        EXPECT_TRUE(db.ScanAreas.ScanAreas.SplitX.empty());
        EXPECT_EQ(db.Categories.GetProfile("A")->GetScanning().GetProfile("s")->GetNrOfScanAreas(), 2u);
    }
}

} // namespace
