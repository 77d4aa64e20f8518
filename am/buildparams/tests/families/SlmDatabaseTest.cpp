// The SLM family: shortcuts, their file, and the conversions to and from the metal database.
#include "FamilyTestSupport.h"

#include "am/buildparams/Documents.h"
#include "am/buildparams/metal/ParameterDatabase.h"
#include "am/buildparams/slm/ParameterDatabase.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace
{

using SLMBuildParameters::ShortCut;
using MetalDatabase = MetalBuildParameters::ParameterDatabase;
using SlmDatabase = SLMBuildParameters::ParameterDatabase;

// Both helpers pass a factory, not a handler: the lambda makes the handler with new when called
// and this code keeps no pointer to it. The lambda holds db by reference, so db must outlive the
// call. Writing uses no reference database, hence the nullptr.
bool SaveSlm(SlmDatabase& db, std::string const& path, bool archive)
{
    return GenericBuildParameters::SaveDocument(path, archive, db.RootTag, [&db] {
        return new SLMBuildParameters::ParameterDatabaseSax(&db, GenericBuildParameters::Units::Millimeter,
                                                            nullptr);
    });
}

// Reads with the same unit and root tag as SaveSlm, so a saved database can be compared with the
// loaded one without converting lengths. The optional reference supplies starting values for what
// the file leaves out.
bool LoadSlm(SlmDatabase& db, std::string const& path, SlmDatabase const* reference = nullptr)
{
    return GenericBuildParameters::LoadDocument(path, db.RootTag, [&db, reference] {
        return new SLMBuildParameters::ParameterDatabaseSax(&db, GenericBuildParameters::Units::Millimeter,
                                                            reference);
    });
}

// A metal database whose five sets hold random profiles under names from a small pool, so that some
// names are in every set and others in only some.
MetalDatabase RandomMetal(unsigned seed, std::set<std::string>& inAll)
{
    // The standard fixes the number sequence of mt19937, so a seed gives the same draws on every
    // platform and a failing seed can be replayed. Adding or moving a draw below changes all the
    // values after it.
    std::mt19937 random(seed);
    MetalDatabase db;
    std::vector<std::string> pool;
    for (int i = 0; i < 12; ++i)
        pool.push_back("N" + std::to_string(i));
    // Each set takes a name with a chance of about 2/3, so a name lands in all five with (2/3)^5,
    // about 13 percent. That is between one and two of the 12 names per seed, and a single seed
    // may well have none, which is why the caller runs many.
    std::vector<std::set<std::string>> sets(5);
    for (std::string const& name : pool)
        for (int set = 0; set < 5; ++set)
            if (random() % 3 != 0)
                sets[set].insert(name);
    // The remainder is taken before the division, so a draw ending in 37 gives 1.0 + 37 / 100.0 =
    // 1.37. The range is 1.00 to 1.99.
    for (std::string const& name : sets[0])
        db.GetPreSlicing().GetProfile(name, true)->scaling.x = 1.0 + random() % 100 / 100.0;
    for (std::string const& name : sets[1])
        db.GetSlicing().GetProfile(name, true)->beamCompensation = random() % 1000;
    for (std::string const& name : sets[2])
        db.GetHatching().GetProfile(name, true)->Borders.NumberOfBorders = random() % 5;
    for (std::string const& name : sets[3])
        db.GetScanning().GetProfile(name, true)->SetNrOfScanAreas(random() % 4);
    // This value is a full 32-bit draw instead of a small remainder, so the round trip also meets
    // large numbers.
    for (std::string const& name : sets[4])
        db.PlatformProfiles.GetProfile(name, true)->supportSorting.supportJumpThreshold = random();
    // Two defaults get known values, so the caller can check that defaults survive the conversion
    // as well as named profiles.
    db.PlatformProfiles.GetDefaultProfile().gasflow.gasflowAngle = 3;
    db.GetSlicing().GetDefaultProfile().beamCompensation = 5;
    // The caller dereferences the lookup of each collected name in all five sets without a null
    // check, so a name missing from even one set must stay out of inAll.
    for (std::string const& name : pool)
        if (std::all_of(sets.begin(), sets.end(), [&](auto const& s) { return s.count(name) != 0; }))
            inAll.insert(name);
    return db;
}

// Only names present in all sets are compared, because a shortcut always holds all five records: a
// name with gaps gets them filled from the defaults and comes back with more records than it had.
TEST(SlmDatabaseTest, MetalToSlmAndBackKeepsEveryRecordOfNamesInAllSets)
{
    for (unsigned seed = 1; seed <= 20; ++seed)
    {
        // Names the seed in each failure message, which is enough to rebuild the same database.
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::set<std::string> inAll;
        MetalDatabase const metal = RandomMetal(seed, inAll);
        SlmDatabase slm;
        ASSERT_TRUE(SLMBuildParameters::ConvertMetalToSLMDatabase(metal, slm));
        MetalDatabase back;
        ASSERT_TRUE(SLMBuildParameters::ConvertSLMToMetalDatabase(slm, back));
        for (std::string const& name : inAll)
        {
            EXPECT_TRUE(*back.GetPreSlicing().GetProfile(name) == *metal.GetPreSlicing().GetProfile(name))
                << name;
            EXPECT_TRUE(*back.GetSlicing().GetProfile(name) == *metal.GetSlicing().GetProfile(name)) << name;
            EXPECT_TRUE(*back.GetHatching().GetProfile(name) == *metal.GetHatching().GetProfile(name))
                << name;
            EXPECT_TRUE(*back.GetScanning().GetProfile(name) == *metal.GetScanning().GetProfile(name))
                << name;
            EXPECT_TRUE(*back.PlatformProfiles.GetProfile(name) == *metal.PlatformProfiles.GetProfile(name))
                << name;
            // The threshold and the beam compensation are compared again by value, so these two
            // checks don't depend on what the profiles' operator== covers.
            EXPECT_EQ(back.PlatformProfiles.GetProfile(name)->supportSorting.supportJumpThreshold,
                      metal.PlatformProfiles.GetProfile(name)->supportSorting.supportJumpThreshold);
            EXPECT_EQ(back.GetSlicing().GetProfile(name)->beamCompensation,
                      metal.GetSlicing().GetProfile(name)->beamCompensation);
        }
        // Defaults travel through the default shortcut and belong to no name, so the loop above
        // can't notice their loss.
        EXPECT_EQ(back.GetSlicing().GetDefaultProfile().beamCompensation, 5);
        EXPECT_EQ(back.PlatformProfiles.GetDefaultProfile().gasflow.gasflowAngle, 3);
    }
}

TEST(SlmDatabaseTest, ConversionEdgeCases)
{
    // Names in only some sets take the other records from the new default shortcut.
    MetalDatabase metal;
    // A exists only in the pre-slicing set and B only in the platform set, so each shortcut has
    // one record of its own and must take the rest from the defaults set below.
    metal.GetPreSlicing().GetProfile("A", true)->scaling.x = 2;
    metal.PlatformProfiles.GetProfile("B", true)->output.keepGroups = false;
    metal.GetPreSlicing().GetDefaultProfile().scaling.x = 3;
    metal.PlatformProfiles.GetDefaultProfile().gasflow.gasflowEnabled = true;
    // A total build profile only names other profiles. With no record called Total in any of the
    // five sets, it must not produce a shortcut.
    metal.GetProfiles().GetProfile("Total", true);
    SlmDatabase slm;
    // Put in before the conversion to show that converting adds to the target instead of clearing
    // it.
    slm.Shortcuts.GetProfile("Kept", true);
    ASSERT_TRUE(SLMBuildParameters::ConvertMetalToSLMDatabase(metal, slm));
    ASSERT_EQ(slm.Shortcuts.GetProfiles().size(), 3u); // A, B and the one already there
    ShortCut const& a = *slm.Shortcuts.GetProfile("A");
    ShortCut const& b = *slm.Shortcuts.GetProfile("B");
    EXPECT_EQ(a.PreSlicing.scaling.x, 2);
    // A has no platform record, so the flag comes from the metal default, while its scaling of 2
    // is its own. B is the mirror case: scaling 3 from the default, keepGroups from its own
    // record.
    EXPECT_TRUE(a.Platform.gasflow.gasflowEnabled);
    EXPECT_EQ(b.PreSlicing.scaling.x, 3);
    EXPECT_FALSE(b.Platform.output.keepGroups);
    EXPECT_EQ(slm.Shortcuts.GetProfile("Total"), nullptr);

    // A shortcut becomes a total build profile naming it everywhere, and a profile in all five sets.
    SlmDatabase x;
    x.Shortcuts.GetProfile("X", true)->Slicing.beamCompensation = 9;
    MetalDatabase target;
    // Sits in the target beforehand and must still be there after the conversion in this direction
    // too.
    target.GetSlicing().GetProfile("Other", true);
    ASSERT_TRUE(SLMBuildParameters::ConvertSLMToMetalDatabase(x, target));
    auto const* named = target.GetProfiles().GetProfile("X");
    ASSERT_NE(named, nullptr);
    // Walks pointers to the six name members. A shortcut has one scanning record, so the scanning
    // name and the support scanning name both have to point to X.
    for (std::string const* name :
         {&named->preSlicingProfileName, &named->slicingProfileName, &named->hatchingProfileName,
          &named->scanningProfileName, &named->scanningProfileSupportName, &named->platformProfileName})
        EXPECT_EQ(*name, "X");
    EXPECT_NE(target.GetPreSlicing().GetProfile("X"), nullptr);
    EXPECT_EQ(target.GetSlicing().GetProfile("X")->beamCompensation, 9);
    EXPECT_NE(target.GetHatching().GetProfile("X"), nullptr);
    EXPECT_NE(target.GetScanning().GetProfile("X"), nullptr);
    EXPECT_NE(target.PlatformProfiles.GetProfile("X"), nullptr);
    EXPECT_NE(target.GetSlicing().GetProfile("Other"), nullptr);
    MetalBuildParameters::TotalBuildProfile total;
    // Resolves the names back to records, which shows that the names written above lead to
    // profiles that exist in the target.
    ASSERT_TRUE(target.GetTotalBuildProfile("X", total));
    EXPECT_TRUE(total.platform && total.slicing && total.scanningSupport);
}

TEST(SlmDatabaseTest, EqualityIgnoresDefaultsAndFlags)
{
    SlmDatabase a;
    a.Shortcuts.GetProfile("S", true);
    // b is a separate copy, so the changes below leave a untouched and each comparison shows the
    // effect of b's change alone.
    SlmDatabase b = a;
    b.Shortcuts.GetDefaultProfile().Slicing.beamCompensation = 4;
    // The second argument creates a profile only if the name is missing. S is already there, so
    // this changes the existing shortcut.
    b.Shortcuts.GetProfile("S", true)->readOnly = true;
    EXPECT_TRUE(a == b);
    b.Shortcuts.GetProfile("S", true)->Platform.output.keepGroups = false;
    EXPECT_FALSE(a == b);
}

TEST(SlmDatabaseTest, FileRoundTripAndTypeCheck)
{
    SlmDatabase db;
    // The default gets a value of its own because database equality ignores defaults, so it has to
    // be checked separately after loading.
    db.Shortcuts.GetDefaultProfile().Platform.gasflow.gasflowAngle = 22.5;
    ShortCut& s = *db.Shortcuts.GetProfile("S", true);
    s.Slicing.beamCompensation = 1234;
    s.Scanning.SetNrOfScanAreas(2);
    s.Platform.buildOrder.buildOrder = 1;
    s.Hatching.Borders.NumberOfBorders = 3;
    for (bool archive : {false, true})
    {
        SCOPED_TRACE(archive ? "archive" : "plain");
        std::string const path = TrevTest::ScratchPath(archive ? "slm.zip" : "slm.xml");
        ASSERT_TRUE(SaveSlm(db, path, archive));
        // The outside checks run only where the tools are installed. The rest of the test doesn't
        // depend on them.
        if (FamilyTest::HaveOutsideTools())
            FamilyTest::CheckSaved(path, archive, "slm");
        // Each database type must recognise its own files and reject the other's, in plain and
        // archive form alike.
        EXPECT_TRUE(SlmDatabase::IsValidFile(path));
        EXPECT_FALSE(MetalDatabase::IsValidFile(path));
        SlmDatabase loaded;
        ASSERT_TRUE(LoadSlm(loaded, path));
        EXPECT_TRUE(loaded == db);
        EXPECT_EQ(loaded.Shortcuts.GetDefaultProfile().Platform.gasflow.gasflowAngle, 22.5);
        EXPECT_EQ(loaded.Shortcuts.GetProfile("S")->Scanning.GetNrOfScanAreas(), 2u);
        std::remove(path.c_str());
    }
    // Saved, loaded and saved again: the same bytes.
    std::string const first = TrevTest::ScratchPath("slm-1.xml");
    std::string const second = TrevTest::ScratchPath("slm-2.xml");
    SlmDatabase reread;
    ASSERT_TRUE(SaveSlm(db, first, false));
    ASSERT_TRUE(LoadSlm(reread, first));
    ASSERT_TRUE(SaveSlm(reread, second, false));
    EXPECT_EQ(TrevTest::ReadBytes(first), TrevTest::ReadBytes(second));
    std::remove(first.c_str());
    std::remove(second.c_str());

    std::string const metal = TrevTest::ScratchPath("metal.xml");
    MetalDatabase().Save(metal, false);
    EXPECT_FALSE(SlmDatabase::IsValidFile(metal));
    std::remove(metal.c_str());
    // The right root element alone is not enough: a document with nothing inside it is not valid.
    std::string const empty = FamilyTest::WriteDocument("slm-empty.xml", "SlmBuildParameterFile", "");
    EXPECT_FALSE(SlmDatabase::IsValidFile(empty));
    std::remove(empty.c_str());
}

TEST(SlmDatabaseTest, ReferenceDatabaseSeedsTheShortcutsRead)
{
    // The reference has its own default (11) and its own X (22), so the values read show which of
    // the two seeded each shortcut.
    SlmDatabase reference;
    reference.Shortcuts.GetDefaultProfile().Slicing.beamCompensation = 11;
    reference.Shortcuts.GetProfile("X", true)->Platform.output.keepGroups = false;
    reference.Shortcuts.GetProfile("X", true)->Slicing.beamCompensation = 22;
    std::string const path = FamilyTest::WriteDocument(
        "slm-reference.xml", "SlmBuildParameterFile",
        "<Shortcuts><Profile Name=\"X\"><Platform><GasflowEnabled>true</GasflowEnabled></Platform></Profile>"
        "<Profile Name=\"Y\"/></Shortcuts>");
    SlmDatabase db;
    // Not in the file or the reference, so it must be gone afterwards: loading replaces the
    // shortcuts instead of merging into them.
    db.Shortcuts.GetProfile("Old", true);
    ASSERT_TRUE(LoadSlm(db, path, &reference));
    // The file holds no default shortcut, so the reference's default is taken over.
    EXPECT_EQ(db.Shortcuts.GetDefaultProfile().Slicing.beamCompensation, 11);
    EXPECT_EQ(db.Shortcuts.GetProfile("Old"), nullptr);
    ShortCut const& x = *db.Shortcuts.GetProfile("X");
    // X starts as the reference's X and the file changes only the gasflow flag, so keepGroups and
    // the compensation of 22 stay. Y has no namesake in the reference and starts from its default,
    // which gives 11.
    EXPECT_FALSE(x.Platform.output.keepGroups);
    EXPECT_TRUE(x.Platform.gasflow.gasflowEnabled);
    EXPECT_EQ(x.Slicing.beamCompensation, 22);
    EXPECT_EQ(db.Shortcuts.GetProfile("Y")->Slicing.beamCompensation, 11);
    std::remove(path.c_str());
}

} // namespace
