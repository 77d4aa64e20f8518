// The metal family and, through it, the generic parameter database: composition, equality, loading
// and saving, platform profiles and the completion of vector-sorting orders.
#include "FamilyTestSupport.h"

#include "am/buildparams/metal/ParameterDatabase.h"
#include "am/buildparams/metal/ParameterDatabaseSax.h"
#include "am/buildparams/objet/ObjetBuildParameters.h"

#include <gtest/gtest.h>

namespace
{

using MetalBuildParameters::ParameterDatabase;
using MetalBuildParameters::ParametersPlatform;

// Every set gets one named profile, and "Total" names all of them, so a composition from it fills
// each pointer. The figures are recognisable ones, such as a beam compensation of 120 and three
// scan areas, so that tests can trace a value back to its profile.
ParameterDatabase FilledDatabase()
{
    ParameterDatabase db;
    db.GetPreSlicing().GetProfile("P", true)->scaling.x = 1.5;
    db.GetSlicing().GetProfile("S", true)->beamCompensation = 120;
    db.AddHatchingProfile("H");
    db.AddScanningProfile("Sc", 3);
    db.PlatformProfiles.GetProfile("Pl", true)->gasflow.gasflowAngle = 12.5;
    auto* named = db.GetProfiles().GetProfile("Total", true);
    named->preSlicingProfileName = "P";
    named->slicingProfileName = "S";
    named->hatchingProfileName = "H";
    named->scanningProfileName = "Sc";
    // Parts and supports name the same scanning profile, which lets a test check that one profile
    // used twice still yields two separate objects.
    named->scanningProfileSupportName = "Sc";
    named->platformProfileName = "Pl";
    return db;
}

TEST(MetalDatabaseTest, ComposesFreshCopiesAndLeavesMissingNamesEmpty)
{
    ParameterDatabase db = FilledDatabase();
    MetalBuildParameters::TotalBuildProfile total;
    ASSERT_TRUE(db.GetTotalBuildProfile("Total", total));
    ASSERT_TRUE(total.preSlicing && total.slicing && total.hatching && total.scanning &&
                total.scanningSupport && total.platform);
    EXPECT_EQ(total.scanning->GetNrOfScanAreas(), 3u);
    // Both pointers come from "Sc". If they shared one object, changing the part scanning of a
    // composed profile would silently change the support scanning too.
    EXPECT_NE(total.scanning, total.scanningSupport);
    EXPECT_EQ(total.platform->gasflow.gasflowAngle, 12.5);

    // Changing the result changes nothing of the database.
    ParameterDatabase const before = db;
    total.slicing->beamCompensation = 7;
    total.platform->output.keepGroups = false;
    total.scanning->SetNrOfScanAreas(9);
    // Database equality does not look at the platform profiles, so it proves nothing about the
    // platform change made above. The keepGroups check below covers that part.
    EXPECT_TRUE(db == before);
    EXPECT_EQ(db.GetSlicing().GetProfile("S")->beamCompensation, 120);
    EXPECT_TRUE(db.PlatformProfiles.GetProfile("Pl")->output.keepGroups);

    // Absent names, the empty one and a differently cased one empty their pointers; nothing falls
    // back to the default profiles. The other kinds are still resolved.
    struct Case
    {
        char const* what;
        // A pointer to member picks the name field to spoil, so one loop body serves all four
        // kinds and can recognise later which kind it is working on.
        std::string MetalBuildParameters::TotalBuildProfileNamed::*name;
    } const cases[] = {
        {"slicing", &MetalBuildParameters::TotalBuildProfileNamed::slicingProfileName},
        {"platform", &MetalBuildParameters::TotalBuildProfileNamed::platformProfileName},
        {"hatching", &MetalBuildParameters::TotalBuildProfileNamed::hatchingProfileName},
        {"support scanning", &MetalBuildParameters::TotalBuildProfileNamed::scanningProfileSupportName}};
    for (Case const& c : cases)
        for (char const* missing : {"", "missing", "s"})
        {
            SCOPED_TRACE(std::string(c.what) + " named '" + missing + "'");
            // A new copy of the complete selection is taken in each of the twelve rounds, four
            // kinds times three names, so exactly one name is wrong at a time. The name "s" tests
            // the letter case against "S" in the slicing round; for the other kinds it is simply
            // absent.
            MetalBuildParameters::TotalBuildProfileNamed selection = *db.GetProfiles().GetProfile("Total");
            selection.*c.name = missing;
            MetalBuildParameters::TotalBuildProfile out;
            // The call succeeds even with an unresolvable name. Callers must therefore test each
            // pointer before use and cannot rely on the return value for that.
            ASSERT_TRUE(db.GetTotalBuildProfile(selection, out));
            // Each expectation says that a pointer is empty exactly when its own name was the one
            // spoiled. In the slicing round, for example, out.slicing must be empty while
            // platform, hatching and support scanning must be filled.
            EXPECT_EQ(!out.slicing, c.name == cases[0].name);
            EXPECT_EQ(!out.platform, c.name == cases[1].name);
            EXPECT_EQ(!out.hatching, c.name == cases[2].name);
            EXPECT_EQ(!out.scanningSupport, c.name == cases[3].name);
            // These two names are never spoiled, so their pointers have to be filled in every
            // round.
            EXPECT_TRUE(out.preSlicing && out.scanning);
        }

    // An unknown total build profile: false, the output untouched.
    MetalBuildParameters::TotalBuildProfile untouched = total;
    EXPECT_FALSE(db.GetTotalBuildProfile("Nope", untouched));
    // The copy of "total" holds the same slicing pointer as the original. Finding it unchanged
    // shows that the failed call neither cleared nor replaced it, in contrast to a found selection
    // with a missing slicing name, which does empty the pointer.
    EXPECT_EQ(untouched.slicing, total.slicing);
}

TEST(MetalDatabaseTest, EqualityTakesTheComparedSetsOnly)
{
    ParameterDatabase const base = FilledDatabase();
    struct Case
    {
        char const* what;
        void (*change)(ParameterDatabase&);
        // True marks changes that equality passes over: pre-slicing, the general block and the
        // platform profiles. Code that uses the comparison to detect edits will not notice those
        // three. The "scanning areas" row resizes the existing "Sc" from three areas to four, so
        // the number of areas counts, not just the profile names.
        bool equal;
    } const cases[] = {
        {"pre-slicing", [](ParameterDatabase& d) { d.GetPreSlicing().GetProfile("Q", true); }, true},
        {"general",
         [](ParameterDatabase& d) {
             d.GetParametersGeneral().guiUnits.length = GenericBuildParameters::ParametersUnits::LengthInch;
         },
         true},
        {"platform", [](ParameterDatabase& d) { d.PlatformProfiles.GetProfile("Other", true); }, true},
        {"slicing", [](ParameterDatabase& d) { d.GetSlicing().GetProfile("T", true); }, false},
        {"hatching", [](ParameterDatabase& d) { d.AddHatchingProfile("I"); }, false},
        {"scanning areas", [](ParameterDatabase& d) { d.AddScanningProfile("Sc", 4); }, false},
        {"selection",
         [](ParameterDatabase& d) { d.GetProfiles().GetProfile("Total", true)->platformProfileName = "x"; },
         false},
    };
    for (Case const& c : cases)
    {
        // Copying the base for every row keeps an earlier change from hiding or causing the result
        // of a later one.
        ParameterDatabase changed = base;
        c.change(changed);
        EXPECT_EQ(changed == base, c.equal) << c.what;
    }

    ParametersPlatform a, b;
    b.buildEstimation.jumpSpeed = 5;
    b.buildEstimation.recoatingTime = 2;
    // Jump speed and recoating time differ, and the two platforms still count as equal. Tests that
    // need these values preserved must compare buildEstimation directly.
    EXPECT_TRUE(a == b);
    b.output.keepGroups = false;
    EXPECT_FALSE(a == b);
}

TEST(MetalDatabaseTest, AddScanningProfileResizesAnExistingProfile)
{
    ParameterDatabase db;
    // The first area receives a recognisable laser power, so the check after the resize can tell a
    // grown profile from a newly made one.
    db.AddScanningProfile("A", 2)->scanAreas[0].laserPower = 40;
    // Adding under a name already in use returns the existing profile brought to the requested
    // size. Here it goes from two areas to five, and the first keeps its power of 40.
    auto* again = db.AddScanningProfile("A", 5);
    EXPECT_EQ(again->GetNrOfScanAreas(), 5u);
    EXPECT_EQ(again->scanAreas[0].laserPower, 40);
}

TEST(MetalDatabaseTest, NewPlatformDefaults)
{
    ParametersPlatform const platform;
    EXPECT_EQ(platform.buildOrder.buildOrder, ParametersPlatform::BuildOrderParameters::Platform);
    // Support sorting is off for a new platform although its gasflow-based option is already on,
    // so the option flag alone does not say that supports are sorted.
    EXPECT_FALSE(platform.supportSorting.enableSupportSorting);
    EXPECT_TRUE(platform.supportSorting.sortSupportsGasflowBased);
}

TEST(MetalDatabaseTest, SaveAndLoadKeepEveryGroupAndChangedDefaults)
{
    ParameterDatabase db = FilledDatabase();
    db.PlatformProfiles.GetProfile("Pl", true)->buildOrder.buildOrder =
        ParametersPlatform::BuildOrderParameters::Model;
    // This is the largest 64-bit unsigned value, 2^64 - 1. Passing it through a signed integer or
    // a double on the way to or from the file would not preserve it.
    db.PlatformProfiles.GetProfile("Pl", true)->supportSorting.supportJumpThreshold = 18446744073709551615ull;
    db.PlatformProfiles.GetProfile("Pl", true)->buildEstimation.jumpSpeed = 0.1;
    // The sum is stored as 0.30000000000000004. Written with fewer digits it would read back as
    // 0.3, which is a different double, and the exact comparison below would fail.
    db.PlatformProfiles.GetProfile("Pl", true)->buildEstimation.recoatingTime = 0.1 + 0.2; // needs 17 digits
    // The default now says false while "Pl" was created earlier and still holds true. Since the
    // reader starts a named profile from the default, "Pl" comes back right only if its own value
    // is written explicitly.
    db.PlatformProfiles.GetDefaultProfile().output.keepGroups = false;
    db.GetSlicing().GetDefaultProfile().beamCompensation = 33;
    // A total build profile without any names checks that empty names survive as empty and that a
    // flag on an otherwise blank profile is stored.
    db.GetProfiles().GetProfile("Empty", true)->readOnly = true;
    for (bool archive : {false, true})
    {
        SCOPED_TRACE(archive ? "archive" : "plain");
        std::string const path = TrevTest::ScratchPath(archive ? "metal.zip" : "metal.xml");
        ASSERT_TRUE(db.Save(path, archive));
        if (FamilyTest::HaveOutsideTools())
            FamilyTest::CheckSaved(path, archive, "metal");
        EXPECT_TRUE(ParameterDatabase::IsValidFile(path));
        ParameterDatabase loaded;
        ASSERT_TRUE(loaded.Load(path));
        EXPECT_TRUE(loaded == db);
        auto const* pl = loaded.PlatformProfiles.GetProfile("Pl");
        ASSERT_NE(pl, nullptr);
        // The database comparison above leaves the platform profiles out, so "Pl" is compared on
        // its own. The two estimation values need their own checks in turn, because platform
        // equality does not include them.
        EXPECT_TRUE(*pl == *db.PlatformProfiles.GetProfile("Pl"));
        EXPECT_EQ(pl->buildEstimation.jumpSpeed, 0.1);
        EXPECT_EQ(pl->buildEstimation.recoatingTime, 0.1 + 0.2);
        EXPECT_FALSE(loaded.PlatformProfiles.GetDefaultProfile().output.keepGroups);
        EXPECT_EQ(loaded.GetSlicing().GetDefaultProfile().beamCompensation, 33);
        EXPECT_TRUE(loaded.GetProfiles().GetProfile("Empty")->readOnly);
        EXPECT_EQ(loaded.GetProfiles().GetProfile("Empty")->platformProfileName, "");
        std::remove(path.c_str());
    }
    ParameterDatabase fresh, again;
    FamilyTest::ExpectStableRoundTrip(db, again, "metal-stable");
    ParameterDatabase empty, emptyAgain;
    // A database without any changes must also be written in a form that loads, and the second
    // save must repeat the first byte for byte.
    FamilyTest::ExpectStableRoundTrip(empty, emptyAgain, "metal-empty");
}

TEST(MetalDatabaseTest, ReaderAcceptsOlderNamesAndKeepsWhatTheFileDoesNotHold)
{
    std::string const path = FamilyTest::WriteDocument(
        "metal-old.xml", "MetalBuildParameterFile",
        "<General/><BuildStrategies><Profile Name=\"T\"><PlatformProfile>A</PlatformProfile>"
        "<SlicingProfile>S</SlicingProfile></Profile><Profile><SlicingProfile>lost</SlicingProfile></Profile>"
        "<Profile Name=\"\"/></BuildStrategies>"
        "<SlicingProfiles><Profile Name=\"S\"/></SlicingProfiles>"
        "<PlatformProfiles><Default><RecoatingTime>2</RecoatingTime><Deep><KeepGroups>true</KeepGroups></"
        "Deep><KeepGroups>false</KeepGroups><GasflowEnabled>true</GasflowEnabled></Default>"
        "<Profile Name=\"A\"><BuildOrder>Model</BuildOrder><Unknown><X>1</X></Unknown></Profile>"
        "<Profile "
        "Name=\"B\"><BuildOrder>Sideways</BuildOrder><KeepGroups></KeepGroups></Profile>"
        "<Profile "
        "Name=\"C\"><KeepGroups>false</KeepGroups><Deep><KeepGroups>true</KeepGroups></Deep></Profile>"
        "</PlatformProfiles>");
    ParameterDatabase db;
    // "B" holds order 1 before the load and the file gives it an unknown order text. If the reader
    // updated the old profile in place, the 1 would survive; the expected 0 shows that "B" was
    // built anew from the default.
    db.PlatformProfiles.GetProfile("B", true)->buildOrder.buildOrder = 1;
    db.PlatformProfiles.GetProfile("Kept", true);
    ASSERT_TRUE(db.Load(path));
    // The group holds three "Profile" elements: "T", one without a name and one whose name is
    // empty. Only "T" may enter the set, because the others could not be addressed by name.
    EXPECT_EQ(db.GetProfiles().GetProfiles().size(), 1u);
    EXPECT_EQ(db.GetProfiles().GetProfile("T")->platformProfileName, "A");
    EXPECT_EQ(db.GetProfiles().GetProfile("T")->slicingProfileName, "S");
    EXPECT_NE(db.GetSlicing().GetProfile("S"), nullptr);
    // Within the default profile the true value sits inside the unknown element "Deep" and is
    // skipped; the false directly in the profile is the one that counts.
    EXPECT_FALSE(db.PlatformProfiles.GetDefaultProfile().output.keepGroups);
    // The text "Model" is stored as order 1; the default order that "B" falls back to is 0.
    EXPECT_EQ(db.PlatformProfiles.GetProfile("A")->buildOrder.buildOrder, 1);
    // "B" starts from the default read first; an unknown order text keeps the order it had there.
    EXPECT_EQ(db.PlatformProfiles.GetProfile("B")->buildOrder.buildOrder, 0);
    EXPECT_FALSE(db.PlatformProfiles.GetProfile("B")->output.keepGroups);
    // An element the platform does not know is skipped with what it holds.
    EXPECT_FALSE(db.PlatformProfiles.GetProfile("C")->output.keepGroups);
    EXPECT_EQ(db.PlatformProfiles.GetProfile("Kept"), nullptr); // the platform group replaced them
    EXPECT_TRUE(ParameterDatabase::IsValidFile(path));
    std::remove(path.c_str());

    // Without a platform group the platform profiles stay.
    std::string const bare =
        FamilyTest::WriteDocument("metal-bare.xml", "MetalBuildParameterFile", "<General/>");
    ParameterDatabase kept;
    kept.PlatformProfiles.GetProfile("Kept", true);
    ASSERT_TRUE(kept.Load(bare));
    // Keeping "Kept" here and dropping it in the load above is one rule seen from both sides: the
    // presence of a platform group in the file decides whether the old platform profiles are
    // replaced.
    EXPECT_NE(kept.PlatformProfiles.GetProfile("Kept"), nullptr);
    std::remove(bare.c_str());
}

// Each platform field travels under its own element: a profile that differs from the default in that field
// alone reads back with that field alone changed.
TEST(MetalDatabaseTest, EachPlatformFieldTravelsAlone)
{
    using Order = ParametersPlatform::BuildOrderParameters;
    struct Row
    {
        char const* field;
        // Each row changes one field away from its default. A new platform field needs a row of
        // its own, otherwise a missing or mixed-up element in writer or reader can go unnoticed.
        // The doubles 0.1 + 0.2 and 1.0 / 3.0 also need full precision to come back exactly.
        void (*set)(ParametersPlatform&);
    } const rows[] = {
        {"gasflowEnabled", [](ParametersPlatform& p) { p.gasflow.gasflowEnabled = true; }},
        {"gasflowAngle", [](ParametersPlatform& p) { p.gasflow.gasflowAngle = 12.5; }},
        {"buildOrder", [](ParametersPlatform& p) { p.buildOrder.buildOrder = Order::Model; }},
        {"supportsFirst", [](ParametersPlatform& p) { p.buildOrder.supportsFirst = false; }},
        {"alternated", [](ParametersPlatform& p) { p.buildOrder.alternated = true; }},
        {"enableSupportSorting", [](ParametersPlatform& p) { p.supportSorting.enableSupportSorting = true; }},
        {"sortSupportsGasflowBased",
         [](ParametersPlatform& p) { p.supportSorting.sortSupportsGasflowBased = false; }},
        {"sortSupportsJumpOptimized",
         [](ParametersPlatform& p) { p.supportSorting.sortSupportsJumpOptimized = true; }},
        {"supportJumpThreshold", [](ParametersPlatform& p) { p.supportSorting.supportJumpThreshold = 17; }},
        {"enableFileCompression", [](ParametersPlatform& p) { p.output.enableFileCompression = true; }},
        {"enableTrevQRX", [](ParametersPlatform& p) { p.output.enableTrevQRX = true; }},
        {"trevQRXPerPart", [](ParametersPlatform& p) { p.output.trevQRXPerPart = true; }},
        {"groupPartsSupportsOnly", [](ParametersPlatform& p) { p.output.groupPartsSupportsOnly = true; }},
        {"keepGroups", [](ParametersPlatform& p) { p.output.keepGroups = false; }},
        {"enableEstimations", [](ParametersPlatform& p) { p.buildEstimation.enableEstimations = true; }},
        {"jumpSpeed", [](ParametersPlatform& p) { p.buildEstimation.jumpSpeed = 0.1 + 0.2; }},
        {"recoatingTime", [](ParametersPlatform& p) { p.buildEstimation.recoatingTime = 1.0 / 3.0; }},
    };
    std::string const path = TrevTest::ScratchPath("metal-platform-field.xml");
    for (Row const& row : rows)
    {
        // A database made anew for each row guarantees that no field changed by an earlier row is
        // still set.
        ParameterDatabase db;
        // The reference leads into the database, so row.set changes the stored profile directly
        // and the save below picks the change up.
        ParametersPlatform& platform = *db.PlatformProfiles.GetProfile("Pl", true);
        row.set(platform);
        ParametersPlatform const expected = platform;
        ASSERT_TRUE(db.Save(path, false)) << row.field;
        ParameterDatabase back;
        ASSERT_TRUE(back.Load(path)) << row.field;
        ParametersPlatform const* read = back.PlatformProfiles.GetProfile("Pl");
        ASSERT_NE(read, nullptr) << row.field;
        EXPECT_TRUE(*read == expected) << row.field;
        // The comparison before this one ignores jump speed and recoating time. Without this
        // second check the last two rows would pass even if those values were lost.
        EXPECT_TRUE(read->buildEstimation == expected.buildEstimation) << row.field;
    }
    // A named profile of build order "Platform" under a default of "Model" keeps its own order.
    ParameterDatabase db;
    db.PlatformProfiles.GetDefaultProfile().buildOrder.buildOrder = Order::Model;
    // "Platform" is also the initial order of a new profile, so it might seem unnecessary to write
    // it. It is needed here: the reader starts "Pl" from the default, which says "Model", and
    // would keep that if the file held no order for "Pl".
    db.PlatformProfiles.GetProfile("Pl", true)->buildOrder.buildOrder = Order::Platform;
    ASSERT_TRUE(db.Save(path, false));
    ParameterDatabase back;
    ASSERT_TRUE(back.Load(path));
    EXPECT_EQ(back.PlatformProfiles.GetDefaultProfile().buildOrder.buildOrder, Order::Model);
    EXPECT_EQ(back.PlatformProfiles.GetProfile("Pl")->buildOrder.buildOrder, Order::Platform);
    std::remove(path.c_str());
}

// Every kind answers to its older group name too, and a group read a second time replaces what the first
// one gave.
TEST(MetalDatabaseTest, OlderGroupNamesAndRepeatedGroups)
{
    std::string const path = FamilyTest::WriteDocument(
        "metal-groups.xml", "MetalBuildParameterFile",
        "<General/><PreSlicingProfiles><Profile Name=\"P\"/></PreSlicingProfiles>"
        "<HatchingProfiles><Profile Name=\"H\"/></HatchingProfiles>"
        "<ScanningProfiles><Profile Name=\"Sc\"/></ScanningProfiles>"
        "<Shortcuts><Profile Name=\"first\"/></Shortcuts><Shortcuts><Profile Name=\"second\"/></Shortcuts>"
        "<Slicing><Profile Name=\"first\"/></Slicing><Slicing><Profile Name=\"second\"/></Slicing>");
    ParameterDatabase db;
    ASSERT_TRUE(db.Load(path));
    EXPECT_NE(db.GetPreSlicing().GetProfile("P"), nullptr);
    EXPECT_NE(db.GetHatching().GetProfile("H"), nullptr);
    EXPECT_NE(db.GetScanning().GetProfile("Sc"), nullptr);
    // The names are collected from the entries of a set. The generic parameter lets the same
    // lambda serve the total build profiles and the slicing set, which have different types.
    auto const names = [](auto const& set) {
        std::vector<std::string> out;
        for (auto const& entry : set.GetProfiles())
            out.push_back(entry.first);
        return out;
    };
    // If the second group were merged into the first, both "first" and "second" would be listed.
    // The result holds "second" alone, so reading a group begins by dropping the named profiles
    // already there.
    EXPECT_EQ(names(db.GetProfiles()), std::vector<std::string>{"second"});
    EXPECT_EQ(names(db.GetSlicing()), std::vector<std::string>{"second"});
    std::remove(path.c_str());
}

// Every set is written with its default profile, also one without named profiles, so that a changed
// default comes back after a save and a load.
TEST(MetalDatabaseTest, EverySetStoresItsChangedDefault)
{
    struct Case
    {
        char const* what;
        void (*changeDefault)(ParameterDatabase&);
        void (*addNamed)(ParameterDatabase&);
        // A row describes one set through three steps: change its default, add a named profile,
        // and test whether the changed default is present. Since the table covers the sets one by
        // one, a new kind of profile set should get its own row.
        bool (*changed)(ParameterDatabase const&);
    } const cases[] = {
        {"pre-slicing", [](ParameterDatabase& d) { d.GetPreSlicing().GetDefaultProfile().scaling.x = 2.5; },
         [](ParameterDatabase& d) { d.GetPreSlicing().GetProfile("P", true); },
         [](ParameterDatabase const& d) { return d.GetPreSlicing().GetDefaultProfile().scaling.x == 2.5; }},
        {"slicing", [](ParameterDatabase& d) { d.GetSlicing().GetDefaultProfile().beamCompensation = 33; },
         [](ParameterDatabase& d) { d.GetSlicing().GetProfile("S", true); },
         [](ParameterDatabase const& d) {
             return d.GetSlicing().GetDefaultProfile().beamCompensation == 33;
         }},
        {"hatching",
         [](ParameterDatabase& d) { d.GetHatching().GetDefaultProfile().Borders.NumberOfBorders = 7; },
         [](ParameterDatabase& d) { d.AddHatchingProfile("H"); },
         [](ParameterDatabase const& d) {
             return d.GetHatching().GetDefaultProfile().Borders.NumberOfBorders == 7u;
         }},
        {"scanning", [](ParameterDatabase& d) { d.GetScanning().GetDefaultProfile().SetNrOfScanAreas(4); },
         [](ParameterDatabase& d) { d.GetScanning().GetProfile("Sc", true); },
         [](ParameterDatabase const& d) {
             // The default scanning profile is changed through its number of areas, so the reader
             // has to create four areas and not just fill in values of areas that exist.
             return d.GetScanning().GetDefaultProfile().GetNrOfScanAreas() == 4u;
         }},
        {"platform",
         [](ParameterDatabase& d) { d.PlatformProfiles.GetDefaultProfile().output.keepGroups = false; },
         [](ParameterDatabase& d) { d.PlatformProfiles.GetProfile("Pl", true); },
         [](ParameterDatabase const& d) {
             return !d.PlatformProfiles.GetDefaultProfile().output.keepGroups;
         }},
        {"total build profiles",
         [](ParameterDatabase& d) { d.GetProfiles().GetDefaultProfile().platformProfileName = "Pl"; },
         [](ParameterDatabase& d) { d.GetProfiles().GetProfile("T", true); },
         [](ParameterDatabase const& d) {
             return d.GetProfiles().GetDefaultProfile().platformProfileName == "Pl";
         }},
    };
    std::string const path = TrevTest::ScratchPath("metal-defaults.xml");
    for (Case const& c : cases)
        for (bool named : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (named ? " with a named profile" : " alone"));
            ParameterDatabase db;
            c.changeDefault(db);
            if (named)
                c.addNamed(db);
            ASSERT_TRUE(db.Save(path, false));
            // Loading goes into a new database, so a changed default found there can only have
            // come from the file.
            ParameterDatabase loaded;
            ASSERT_TRUE(loaded.Load(path));
            EXPECT_TRUE(c.changed(loaded));
        }
    std::remove(path.c_str());
}

// Loading starts by removing the named profiles of the generic sets; the platform profiles stay
// unless the file holds a platform group.
TEST(MetalDatabaseTest, LoadEmptiesTheGenericNamedSetsAndKeepsThePlatformProfiles)
{
    std::string const path =
        FamilyTest::WriteDocument("metal-general.xml", "MetalBuildParameterFile", "<General/>");
    ParameterDatabase db = FilledDatabase();
    db.GetPreSlicing().GetDefaultProfile().scaling.x = 3.5;
    ASSERT_TRUE(db.Load(path));
    EXPECT_TRUE(db.GetPreSlicing().GetProfiles().empty());
    EXPECT_TRUE(db.GetSlicing().GetProfiles().empty());
    EXPECT_TRUE(db.GetHatching().GetProfiles().empty());
    EXPECT_TRUE(db.GetScanning().GetProfiles().empty());
    EXPECT_TRUE(db.GetProfiles().GetProfiles().empty());
    // Only the named profiles are removed by a load. The changed default of 3.5 stays, because the
    // file has no pre-slicing group that could replace it.
    EXPECT_EQ(db.GetPreSlicing().GetDefaultProfile().scaling.x, 3.5);
    ASSERT_NE(db.PlatformProfiles.GetProfile("Pl"), nullptr);
    // The angle is checked as well as the presence, so a platform profile that was dropped and
    // created again with default values would not pass.
    EXPECT_EQ(db.PlatformProfiles.GetProfile("Pl")->gasflow.gasflowAngle, 12.5);
    std::remove(path.c_str());
}

TEST(MetalDatabaseTest, FailedLoadLeavesTheDatabaseAsItWas)
{
    ParameterDatabase const before = FilledDatabase();
    struct Case
    {
        char const* what;
        // The files are written while the table is being initialised, so all of them exist before
        // the first load. The exception is the first row, whose path is never created.
        std::string path;
    } const cases[] = {
        {"missing file", TrevTest::ScratchPath("no-such-file.xml")},
        {"malformed",
         FamilyTest::WriteDocument("metal-bad.xml", "MetalBuildParameterFile", "<General><Slicing>")},
        {"another family", FamilyTest::WriteDocument("metal-eos.xml", "EOSBuildParameterFile", "<General/>")},
        {"not a number",
         FamilyTest::WriteDocument("metal-nan.xml", "MetalBuildParameterFile",
                                   "<Shortcuts/><Platform><Profile Name=\"X\"><SupportJumpThreshold>-1"
                                   "</SupportJumpThreshold></Profile></Platform>")},
    };
    for (Case const& c : cases)
    {
        // Each load works on its own copy, so damage done by one failing file could not be
        // mistaken for that of the next.
        ParameterDatabase db = before;
        EXPECT_FALSE(db.Load(c.path)) << c.what;
        // In the last row an empty "Shortcuts" group precedes the bad value. Had the load changed
        // the database as it read, "Total" would already be gone when the -1 was refused, and this
        // comparison would show it. The new content may only be taken over once the whole file has
        // been read.
        EXPECT_TRUE(db == before) << c.what;
        // The platform profiles lie outside the equality above, so two checks are made by hand:
        // the old "Pl" must still be there, and the half-read "X" must not have appeared.
        EXPECT_NE(db.PlatformProfiles.GetProfile("Pl"), nullptr) << c.what;
        EXPECT_EQ(db.PlatformProfiles.GetProfile("X"), nullptr) << c.what;
        // The type test refuses all four, also the file that has the right root and fails only on
        // a number that is negative where an unsigned one is expected.
        EXPECT_FALSE(ParameterDatabase::IsValidFile(c.path)) << c.what;
        // For the missing file this call fails, which does no harm because its result is not used.
        std::remove(c.path.c_str());
    }
}

TEST(MetalDatabaseTest, LoadCompletesVectorSortingOrders)
{
    using M2DSliceStackPostProcess::MSortingOrder;
    MSortingOrder const complete = MetalBuildParameters::ParameterDatabaseSax::_CreateVectorTypeList();
    // The rest of the test indexes up to 9, so it must stop here if the list is shorter.
    ASSERT_EQ(complete.size(), 10u);
    EXPECT_EQ(complete[1].GetTypeID(), 1);
    EXPECT_TRUE(complete[1].GetFlag(e2DSliceVectorTypeFlagIsSupport));
    EXPECT_EQ(complete[9].GetTypeID(), 9);

    // Short orders get what they lack appended in the list's order; a full one is left alone.
    MSortingOrder partial{complete[5], complete[0]};
    // Starting from entries 5 and 0, completion must give 5, 0, 1, 2, 3, 4, 6, 7, 8, 9: the given
    // order stays in front and no entry is repeated. That is why index 2 holds entry 1 and index 9
    // holds entry 9.
    MetalBuildParameters::ParameterDatabaseSax::_CompleteVectorTypeOrder(partial, complete);
    ASSERT_EQ(partial.size(), 10u);
    EXPECT_TRUE(partial[0] == complete[5] && partial[1] == complete[0] && partial[2] == complete[1] &&
                partial[9] == complete[9]);
    // Eleven copies of one entry are longer than the complete list but lack most of its types. The
    // size must stay 11, so nothing is appended to an order that is already this long.
    MSortingOrder full(11, complete[0]);
    MetalBuildParameters::ParameterDatabaseSax::_CompleteVectorTypeOrder(full, complete);
    EXPECT_EQ(full.size(), 11u);

    ParameterDatabase db;
    db.AddHatchingProfile("H")->VectorSorting.Order = {complete[3]};
    // The default profile has no order at all, the extreme case of a short one; after loading it
    // must hold the complete ten as well.
    db.GetHatching().GetDefaultProfile().VectorSorting.Order.clear();
    std::string const path = TrevTest::ScratchPath("metal-orders.xml");
    ASSERT_TRUE(db.Save(path, false));
    ParameterDatabase loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(loaded.GetHatching().GetProfile("H")->VectorSorting.Order.size(), 10u);
    // The one entry that was saved has to remain in first place, with the other nine following it.
    // Completion must not put the list back into its standard order.
    EXPECT_TRUE(loaded.GetHatching().GetProfile("H")->VectorSorting.Order[0] == complete[3]);
    EXPECT_EQ(loaded.GetHatching().GetDefaultProfile().VectorSorting.Order.size(), 10u);
    std::remove(path.c_str());
}

TEST(ObjetDatabaseTest, StoresGeneralBlockAndSelectionFlagsOnly)
{
    ObjetBuildParameters::ObjetParameterDatabase db;
    db.GetParametersGeneral().guiUnits.mass = GenericBuildParameters::ParametersUnits::MassPound;
    // The hatching and slicing profiles are there to be left out: this family does not write them,
    // and the loaded database must have neither.
    db.AddHatchingProfile("H");
    db.GetSlicing().GetProfile("S", true);
    auto* named = db.GetProfiles().GetProfile("T", true);
    named->readOnly = true;
    named->canBeDeleted = false;
    named->slicingProfileName = "S";
    std::string const path = TrevTest::ScratchPath("objet.xml");
    ASSERT_TRUE(db.Save(path, false));
    if (FamilyTest::HaveOutsideTools())
        FamilyTest::CheckSaved(path, false, "objet");
    ObjetBuildParameters::ObjetParameterDatabase loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(loaded.GetParametersGeneral().guiUnits.mass,
              GenericBuildParameters::ParametersUnits::MassPound);
    EXPECT_TRUE(loaded.GetHatching().GetProfiles().empty());
    EXPECT_TRUE(loaded.GetSlicing().GetProfiles().empty());
    auto const* read = loaded.GetProfiles().GetProfile("T");
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->readOnly);
    EXPECT_FALSE(read->canBeDeleted);
    // The selection's flags are stored but its slicing name is not, so "S" is lost on the way
    // through the file even though the profile "T" itself returns.
    EXPECT_EQ(read->slicingProfileName, "");
    std::remove(path.c_str());
    ObjetBuildParameters::ObjetParameterDatabase again;
    // The original still holds "H" and "S" while the reloaded database does not. Their files can
    // be identical only because neither set is written.
    FamilyTest::ExpectStableRoundTrip(db, again, "objet-stable");

    // A slicing group is read although it is never written; a selection with every kind off still
    // resolves a name it finds, and composes to empty pointers otherwise.
    std::string const withSlicing = FamilyTest::WriteDocument(
        "objet-slicing.xml", "ObjetBuildParameterFile",
        "<Profiles><Profile Name=\"T\"><SlicingProfile>S</SlicingProfile></Profile></Profiles>"
        "<Slicing><Profile Name=\"S\"/><Profile Name=\"\"/></Slicing>");
    ASSERT_TRUE(loaded.Load(withSlicing));
    EXPECT_NE(loaded.GetSlicing().GetProfile("S"), nullptr);
    // The slicing group also contains a profile with an empty name, which is skipped, so one
    // profile remains.
    EXPECT_EQ(loaded.GetSlicing().GetProfiles().size(), 1u);
    ObjetBuildParameters::TotalBuildProfile total;
    ASSERT_TRUE(loaded.GetTotalBuildProfile("T", total));
    // The file names "S" in profile "T" and the slicing set does contain "S", yet the pointer is
    // empty: with this kind switched off, the name is not read from the selection.
    EXPECT_FALSE(total.slicing);
    ObjetBuildParameters::TotalBuildProfileNamed own;
    // Setting the name in code goes around the reader. Composition itself does not ask whether the
    // kind is switched on, so it finds "S" and fills the pointer.
    own.slicingProfileName = "S";
    ASSERT_TRUE(loaded.GetTotalBuildProfile(own, total));
    EXPECT_TRUE(total.slicing);
    std::remove(withSlicing.c_str());
}

} // namespace
