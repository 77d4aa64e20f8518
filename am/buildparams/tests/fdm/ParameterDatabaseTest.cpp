// The generic FDM database: composing strategies, saving and loading its document, and the outside
// checks of what it writes.

#include "DocumentChecks.h"
#include "StrategyFormatSupport.h"

#include "am/buildparams/Documents.h"
#include "am/buildparams/fdm/ParameterDatabase.h"
#include "am/buildparams/fdm/TotalStrategySax.h"

#include <gtest/gtest.h>

using namespace StrategyFormatTest;
using GenericBuildParametersFDM::ParameterDatabase;
using GenericBuildParametersFDM::TotalStrategyNamed;

namespace
{

// A database with a changed general section and default profiles, and named profiles in every group
// ("A" and "B" in the resolution group, "B" read-only and not deletable).
ParameterDatabase FilledDatabase()
{
    // The changed strategy is spread over the groups, one section to a named profile, so composing
    // "PLA", "B", "Fine" and "Raft" with the general section gives this same strategy back.
    TotalStrategy const changed = ChangedStrategy();
    ParameterDatabase db;
    db.GetGeneral() = changed.General;
    db.GetProcessAndMaterial().GetDefaultProfile() = changed.ProcessAndMaterial;
    // Lengths are whole internal units, 10000 to the millimetre: 1500 is written to a document as
    // 0.1500.
    db.GetResolution().GetDefaultProfile().ResolutionZ = 1500;
    // GetProfile with true creates the profile when the name is new. Assigning through the base
    // reference replaces the parameters alone; the flags that the profile adds to them stay as
    // they were.
    static_cast<GenericBuildParametersFDM::ParametersProcessAndMaterial&>(
        *db.GetProcessAndMaterial().GetProfile("PLA", true)) = changed.ProcessAndMaterial;
    // "A" differs from a new profile in this one value, 0.1 mm, which the outside check later
    // looks for as 0.1000.
    db.GetResolution().GetProfile("A", true)->ResolutionZ = 1000;
    auto* b = db.GetResolution().GetProfile("B", true);
    static_cast<GenericBuildParametersFDM::ParametersResolution&>(*b) = changed.Resolution;
    b->readOnly = true;
    b->canBeDeleted = false;
    static_cast<GenericBuildParametersFDM::ParametersToolpathPart&>(
        *db.GetToolpathPart().GetProfile("Fine", true)) = changed.ToolpathPart;
    static_cast<GenericBuildParametersFDM::ParametersSupportAndRaft&>(
        *db.GetSupportAndRaft().GetProfile("Raft", true)) = changed.SupportAndRaft;
    return db;
}

// Equality of the database and also of what its own equality leaves out: flags and default profiles.
void ExpectSameDatabase(ParameterDatabase const& a, ParameterDatabase const& b)
{
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.GetProcessAndMaterial().GetDefaultProfile(), b.GetProcessAndMaterial().GetDefaultProfile());
    EXPECT_EQ(a.GetResolution().GetDefaultProfile(), b.GetResolution().GetDefaultProfile());
    EXPECT_EQ(a.GetToolpathPart().GetDefaultProfile(), b.GetToolpathPart().GetDefaultProfile());
    EXPECT_EQ(a.GetSupportAndRaft().GetDefaultProfile(), b.GetSupportAndRaft().GetDefaultProfile());
    // Flags are compared in the resolution group alone, the one where FilledDatabase sets them.
    auto const& pa = a.GetResolution().GetProfiles();
    auto const& pb = b.GetResolution().GetProfiles();
    // The loop tests only ia against its end, so unequal sizes would run ib past the last profile.
    // The assertion leaves just this helper; the calling test goes on.
    ASSERT_EQ(pa.size(), pb.size());
    for (auto ia = pa.begin(), ib = pb.begin(); ia != pa.end(); ++ia, ++ib)
    {
        EXPECT_EQ(ia->second.readOnly, ib->second.readOnly) << ia->first;
        EXPECT_EQ(ia->second.canBeDeleted, ib->second.canBeDeleted) << ia->first;
    }
}

// Wraps the given text in the root element that Load accepts. The text goes in unescaped, so it
// must be well-formed XML; it may hold several groups one after another.
std::string DatabaseDocument(std::string const& resolutionGroup)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Trev:GenericFDMParameterFile "
           "xmlns:Trev=\"urn:Trevalis\">" +
           resolutionGroup + "</Trev:GenericFDMParameterFile>\n";
}

} // namespace

// A false result still leaves a complete strategy in the output: the sections that were not found
// are reset and the general section is copied.
TEST(ParameterDatabase, ComposeWithUnknownNamesGivesBuiltInDefaultsAndCopiesTheGeneralSection)
{
    ParameterDatabase const db = FilledDatabase();
    // The output starts with changed values, so a section that the call failed to reset would show
    // up in the comparison.
    TotalStrategy out = ChangedStrategy();
    // The changed general section equals the database's, so it is cleared first; otherwise the
    // test could not see that it was copied.
    out.General = {};
    EXPECT_FALSE(db.ComposeTotalBuildProfile(TotalStrategyNamed(), out));
    TotalStrategy expected;
    expected.General = db.GetGeneral();
    EXPECT_EQ(out, expected);
}

TEST(ParameterDatabase, ComposeTakesEachNamedSectionAndReportsAMissingOne)
{
    ParameterDatabase const db = FilledDatabase();
    TotalStrategy const changed = ChangedStrategy();
    TotalStrategyNamed names;
    names.ProcessAndMaterialName = "PLA";
    // "B" holds the whole changed resolution section, while "A" has only its own ResolutionZ and
    // would not give an equal strategy.
    names.ResolutionName = "B";
    names.ToolpathPartName = "Fine";
    names.SupportAndRaftName = "Raft";
    TotalStrategy out;
    EXPECT_TRUE(db.ComposeTotalBuildProfile(names, out));
    EXPECT_EQ(out, changed);

    names.ResolutionName = "b"; // names are exact
    EXPECT_FALSE(db.ComposeTotalBuildProfile(names, out));
    // The missing section becomes a default-constructed one, not the default profile of its group,
    // and nothing of the earlier successful call remains in it.
    EXPECT_EQ(out.Resolution, GenericBuildParametersFDM::ParametersResolution());
    // One missing name does not stop the others: sections that were found are still filled in
    // although the call returns false.
    EXPECT_EQ(out.ToolpathPart, changed.ToolpathPart);

    // any one of the four missing is reported
    for (std::string TotalStrategyNamed::*name :
         {&TotalStrategyNamed::ProcessAndMaterialName, &TotalStrategyNamed::ResolutionName,
          &TotalStrategyNamed::ToolpathPartName, &TotalStrategyNamed::SupportAndRaftName})
    {
        // A fresh set of valid names in each round keeps exactly one name wrong at a time.
        TotalStrategyNamed one;
        one.ProcessAndMaterialName = "PLA";
        one.ResolutionName = "B";
        one.ToolpathPartName = "Fine";
        one.SupportAndRaftName = "Raft";
        // The pointer to member selects which of the four strings is replaced in this round.
        one.*name = "missing";
        EXPECT_FALSE(db.ComposeTotalBuildProfile(one, out));
    }
}

// Loading empties every collection first: a file that holds none of them leaves none.
TEST(ParameterDatabase, LoadingAFileWithoutCollectionsLeavesNone)
{
    ParameterDatabase db = FilledDatabase();
    // Without profiles to begin with, the emptiness checked after loading would prove nothing.
    ASSERT_FALSE(db.GetSupportAndRaft().GetProfiles().empty());
    std::string const path = TrevTest::ScratchPath("bare.xml");
    TrevTest::WriteBytes(
        path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Trev:GenericFDMParameterFile xmlns:Trev=\"urn:Trevalis\"></Trev:GenericFDMParameterFile>\n");
    // A root element without content is a valid document, so Load succeeds here instead of keeping
    // the old profiles as it does after a failure.
    ASSERT_TRUE(db.Load(path));
    EXPECT_TRUE(db.GetProcessAndMaterial().GetProfiles().empty());
    EXPECT_TRUE(db.GetResolution().GetProfiles().empty());
    EXPECT_TRUE(db.GetToolpathPart().GetProfiles().empty());
    EXPECT_TRUE(db.GetSupportAndRaft().GetProfiles().empty());
    std::remove(path.c_str());
}

TEST(ParameterDatabase, NamesCompareAllFourStrings)
{
    TotalStrategyNamed a;
    TotalStrategyNamed b;
    EXPECT_EQ(a, b);
    // One differing string is enough to make two otherwise equal sets of names unequal.
    b.SupportAndRaftName = "x";
    EXPECT_FALSE(a == b);
}

TEST(ParameterDatabase, DatabasesDifferWhenTheGeneralSectionOrAnyGroupDiffers)
{
    ParameterDatabase const base = FilledDatabase();
    struct Row
    {
        char const* what;
        // A plain function pointer, which works because the lambdas below capture nothing.
        void (*change)(ParameterDatabase&);
    };
    // "X" is not a name used by FilledDatabase, so GetProfile with true adds a profile and the
    // group grows by one.
    for (Row const row :
         {Row{"general", [](ParameterDatabase& db) { db.GetGeneral() = {}; }},
          Row{"process and material",
              [](ParameterDatabase& db) { db.GetProcessAndMaterial().GetProfile("X", true); }},
          Row{"resolution", [](ParameterDatabase& db) { db.GetResolution().GetProfile("X", true); }},
          Row{"toolpath", [](ParameterDatabase& db) { db.GetToolpathPart().GetProfile("X", true); }},
          Row{"support and raft",
              [](ParameterDatabase& db) { db.GetSupportAndRaft().GetProfile("X", true); }}})
    {
        // A new copy for each row keeps the changes from adding up; the equality checked next
        // shows that the later difference comes from this row's change alone.
        ParameterDatabase changed = base;
        EXPECT_TRUE(changed == base) << row.what;
        row.change(changed);
        EXPECT_FALSE(changed == base) << row.what;
        // Compared in both directions, since an equality that walked only the left side's profiles
        // would miss an extra one on the right.
        EXPECT_FALSE(base == changed) << row.what;
    }
}

TEST(ParameterDatabase, SavedDocumentsLoadBackAndPassTheOutsideChecks)
{
    ParameterDatabase const db = FilledDatabase();
    for (bool const archive : {false, true})
    {
        SCOPED_TRACE(archive ? "archive" : "plain");
        std::string const path = TrevTest::ScratchPath(archive ? "db.zip" : "db.xml");
        // Saving works on a copy, and what is read back is compared with the untouched db.
        ParameterDatabase saved = db;
        ASSERT_TRUE(saved.Save(path, archive));
        ParameterDatabase read;
        ASSERT_TRUE(read.Load(path));
        ExpectSameDatabase(read, db);
        if (HaveOutsideTools())
        {
            // The expected values are in millimetres with four decimals: the default profile's
            // 1500 becomes 0.1500 and the 1000 of profile "A" becomes 0.1000.
            std::string const output = CheckSavedDocument(
                path, archive,
                "GenericFDMParameterFile database mm Resolution/Default/ResolutionZ=0.1500 "
                "Resolution/Profile/ResolutionZ=0.1000 "
                "ProcessAndMaterial/Default/Material/Nozzle1/Retraction/Enabled=true "
                "ProcessAndMaterial/Default/Material/Nozzle1/Hopping/Treshold=2.5400");
            // Five named profiles: PLA, A, B, Fine and Raft. The default profiles are not counted.
            EXPECT_NE(output.find("profiles=5"), std::string::npos) << output;
        }
        std::remove(path.c_str());
    }
    // The skip comes after the loop because it leaves the test at once; by now both forms have
    // been saved, loaded back and compared.
    if (!HaveOutsideTools())
        GTEST_SKIP() << "xmllint or python3 is missing: the documents were not checked by them";
}

TEST(ParameterDatabase, LoadReplacesTheNamedProfilesByThoseOfTheFile)
{
    std::string const path = TrevTest::ScratchPath("db.xml");
    // "B" has no content of its own and a blank after "true" in its flag, which must still be read
    // as true.
    TrevTest::WriteBytes(
        path, DatabaseDocument("<Resolution><Default><ResolutionZ>0.3000</ResolutionZ></Default>"
                               "<Profile Name=\"A\" ReadOnly=\"true\"><ResolutionZ>0.1000</ResolutionZ>"
                               "</Profile><Profile Name=\"B\" ReadOnly=\"true \"/></Resolution>"));
    ParameterDatabase db = FilledDatabase();
    ASSERT_TRUE(db.Load(path));
    auto const& profiles = db.GetResolution().GetProfiles();
    // FilledDatabase has an "A" and a "B" as well, so the count alone does not show a replacement;
    // the 3000 in "B" does, as it held 2540 before.
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles.at("A").ResolutionZ, 1000);
    EXPECT_TRUE(profiles.at("A").readOnly);
    EXPECT_TRUE(profiles.at("B").readOnly);
    EXPECT_EQ(profiles.at("B").ResolutionZ, 3000); // starts from the default read before it
    EXPECT_EQ(db.GetResolution().GetDefaultProfile().ResolutionZ, 3000);
    // Reset before reading: the other groups and the general section are emptied...
    EXPECT_TRUE(db.GetProcessAndMaterial().GetProfiles().empty());
    EXPECT_TRUE(db.GetToolpathPart().GetProfiles().empty());
    // The file has no general section, so the one held before gives way to the built-in values.
    EXPECT_EQ(db.GetGeneral(), GenericBuildParametersFDM::ParametersGeneral());
    // ...while their default profiles keep their values.
    EXPECT_EQ(db.GetProcessAndMaterial().GetDefaultProfile(), ChangedStrategy().ProcessAndMaterial);
    std::remove(path.c_str());
}

// Load is all or nothing: when it returns false, the named profiles, their flags, the default
// profiles and the general section are those from before the call.
TEST(ParameterDatabase, AFailedLoadKeepsWhatTheDatabaseHeld)
{
    ParameterDatabase const before = FilledDatabase();
    std::string const broken = TrevTest::ScratchPath("broken.xml");
    // Well-formed up to the cut: the reader has already filled the resolution group when it fails.
    TrevTest::WriteBytes(broken,
                         "<Trev:GenericFDMParameterFile xmlns:Trev=\"urn:Trevalis\"><Resolution><Profile "
                         "Name=\"X\"><ResolutionZ>0.5000</ResolutionZ></Profile></Resolution><Tool");
    // The first path is never written, so opening it fails; the second file breaks off in the
    // middle of a tag.
    for (std::string const& path : {TrevTest::ScratchPath("missing.xml"), broken})
    {
        SCOPED_TRACE(path);
        ParameterDatabase db = before;
        EXPECT_FALSE(db.Load(path));
        // Profile "X" was read completely before the cut, yet it must not appear in the database.
        ExpectSameDatabase(db, before);
    }
    std::remove(broken.c_str());

    // Another kind of document, or a value that is not a number, fails before anything is replaced.
    std::string const resolution = "<Resolution><Profile Name=\"X\"><ResolutionZ>";
    std::string const resolutionEnd = "</ResolutionZ></Profile></Resolution>";
    std::string const other = TrevTest::ScratchPath("other.xml");
    // Two documents have the wrong root, one of them with the expected name nested inside it. The
    // other four have the right root but an unusable number; 1e999 has the form of a number but
    // lies beyond the range of a double.
    for (std::string const& bytes :
         {std::string("<Trev:FabrivoBuildParameterFile xmlns:Trev=\"urn:Trevalis\"><Resolution/>"
                      "</Trev:FabrivoBuildParameterFile>"),
          std::string("<Project><GenericFDMParameterFile/></Project>"),
          DatabaseDocument(resolution + "nan" + resolutionEnd), DatabaseDocument(resolution + "inf" + resolutionEnd),
          DatabaseDocument(resolution + "1e999" + resolutionEnd),
          DatabaseDocument(resolution + "abc" + resolutionEnd)})
    {
        SCOPED_TRACE(bytes);
        TrevTest::WriteBytes(other, bytes);
        ParameterDatabase db = before;
        EXPECT_FALSE(db.Load(other));
        ExpectSameDatabase(db, before);
    }
    std::remove(other.c_str());
}

TEST(ParameterDatabase, ARepeatedProfileGroupIsSkipped)
{
    std::string const path = TrevTest::ScratchPath("db.xml");
    std::string const group =
        "<ProcessAndMaterial><Profile Name=\"P\"><Material><Nozzle1><Retraction>"
        "<Value>1.0000</Value></Retraction></Nozzle1></Material></Profile></ProcessAndMaterial>";
    // The second group is well-formed and names another profile, so skipping it is visible: "P"
    // stays and "Q" never appears. The repetition is not an error, and Load still returns true.
    TrevTest::WriteBytes(
        path, DatabaseDocument(group + "<ProcessAndMaterial><Profile Name=\"Q\"/></ProcessAndMaterial>"));
    ParameterDatabase db;
    ASSERT_TRUE(db.Load(path));
    auto const& profiles = db.GetProcessAndMaterial().GetProfiles();
    ASSERT_EQ(profiles.size(), 1u);
    // The element Nozzle1 is index 0 of the array.
    auto const& retraction = profiles.at("P").Material.Nozzle.at(0).Retraction;
    EXPECT_EQ(retraction.Value, 10000);
    // The document gives no PrimeValue; it takes over the retraction value, 1.0000 mm or 10000
    // units.
    EXPECT_EQ(retraction.PrimeValue, 10000); // primed after loading, in the profile still held
    std::remove(path.c_str());
}

TEST(StrategyDocument, FDMParametersDocumentsInMillimetresPlainAndArchive)
{
    TotalStrategy const strategy = ChangedStrategy();
    for (bool const archive : {false, true})
    {
        SCOPED_TRACE(archive ? "archive" : "plain");
        std::string const path = TrevTest::ScratchPath(archive ? "strategy.zip" : "strategy.xml");
        // The handler gets a pointer to a copy, so that strategy itself stays the reference for
        // the comparison after reading.
        TotalStrategy written = strategy;
        // One handler class serves both directions: a lambda creates it around the strategy to be
        // written here and around the one to be filled below. Both calls name the same root
        // element and the same unit, so lengths come back unscaled.
        ASSERT_TRUE(GenericBuildParameters::SaveDocument(path, archive, "FDMParameters", [&written] {
            return new GenericBuildParametersFDM::TotalStrategySax(&written, Units::Millimeter);
        }));
        TotalStrategy read;
        ASSERT_TRUE(GenericBuildParameters::LoadDocument(path, "FDMParameters", [&read] {
            return new GenericBuildParametersFDM::TotalStrategySax(&read, Units::Millimeter);
        }));
        EXPECT_EQ(read, strategy);
        // Lengths appear in millimetres, but the infill's LineDistance is a percentage of the wire
        // width and is written as it stands, 250.5000.
        if (HaveOutsideTools())
            CheckSavedDocument(path, archive,
                               "FDMParameters strategy mm Resolution/ResolutionZ=0.2540 "
                               "SupportRaft/AdhesionStrategy=Brim ToolpathPart/Volume/LineDistance=250.5000 "
                               "GeneralFDM/GCode/UseCustomHeader=true");
        std::remove(path.c_str());
    }
    if (!HaveOutsideTools())
        GTEST_SKIP() << "xmllint or python3 is missing: the documents were not checked by them";
}
