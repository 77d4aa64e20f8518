// Damaged and hostile family files made by python3 from saved ones: every load answers false with the
// database as it was, or true; a database that loads saves and loads again to an equal one.
#include "FamilyTestSupport.h"

#include "am/buildparams/eos/ParameterDatabase.h"
#include "am/buildparams/metal/ParameterDatabase.h"
#include "am/buildparams/michelin/ParameterDatabase.h"
#include "am/buildparams/objet/ObjetBuildParameters.h"
#include "am/buildparams/slm/ParameterDatabase.h"

#include "testsupport/Sanitizers.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <sstream>

namespace
{

// The profile names here have to match across sets: "T" refers to the platform profile "Pl" by
// name, so renaming one without the other leaves "T" pointing at nothing. GetProfile with true
// hands back a pointer that is used at once, so the profile is there from that call on.
MetalBuildParameters::ParameterDatabase Metal()
{
    MetalBuildParameters::ParameterDatabase db;
    db.GetSlicing().GetProfile("S", true);
    db.AddScanningProfile("Sc", 2);
    db.PlatformProfiles.GetProfile("Pl", true)->output.keepGroups = false;
    db.GetProfiles().GetProfile("T", true)->platformProfileName = "Pl";
    return db;
}

EOSBuildParameters::ParameterDatabase Eos()
{
    EOSBuildParameters::ParameterDatabase db;
    db.GetSlicing().GetProfile("S", true);
    db.PostProcessEOS.GetProfile("P", true)->filenameExtension = ".x";
    db.ParameterSetDetailsProfiles.GetProfile("D", true)->exposureTypes = {"A"};
    // "E" is only a name: none of the profiles made here is called that, so the round trip carries
    // a reference with no target.
    db.DefaultProfiles.exposureProfileParts = "E";
    db.GetProfiles().GetProfile("T", true)->postProcessProfileParts = "P";
    return db;
}

MichelinBuildParameters::ParameterDatabase Michelin()
{
    MichelinBuildParameters::ParameterDatabase db;
    db.GetSlicing().GetProfile("S", true);
    db.HatchingStrategies.GetProfile("H", true)->hatching.Angle = 3;
    // Two instances rather than one, so the saved file holds a repeated element inside a single
    // profile.
    db.Build.GetProfile("B", true)->ScanningStrategyInstances.resize(2);
    db.ProfilesGroups.Groups.push_back({"g", "d", true});
    db.GetProfiles().GetProfile("T", true)->BuildProfile = "B";
    return db;
}

ObjetBuildParameters::ObjetParameterDatabase Objet()
{
    ObjetBuildParameters::ObjetParameterDatabase db;
    db.GetProfiles().GetProfile("T", true)->readOnly = true;
    db.GetParametersGeneral().guiUnits.mass = GenericBuildParameters::ParametersUnits::MassPound;
    return db;
}

// Equal in every set, the family's own ones included.
bool Same(MetalBuildParameters::ParameterDatabase const& a, MetalBuildParameters::ParameterDatabase const& b)
{
    // The platform profiles are compared apart, so the result does not rest on what the database's
    // own operator== covers.
    return a == b && a.PlatformProfiles == b.PlatformProfiles;
}
bool Same(EOSBuildParameters::ParameterDatabase const& a, EOSBuildParameters::ParameterDatabase const& b)
{
    return a == b && a.DefaultProfiles == b.DefaultProfiles && a.GetPreSlicing() == b.GetPreSlicing();
}
bool Same(MichelinBuildParameters::ParameterDatabase const& a,
          MichelinBuildParameters::ParameterDatabase const& b)
{
    // Of the default profiles, only the build profile name is compared on its own here.
    return a == b && a.HatchingStrategies == b.HatchingStrategies && a.Build == b.Build &&
           a.ProfilesGroups == b.ProfilesGroups &&
           a.DefaultProfiles.BuildProfile == b.DefaultProfiles.BuildProfile;
}
bool Same(ObjetBuildParameters::ObjetParameterDatabase const& a,
          ObjetBuildParameters::ObjetParameterDatabase const& b)
{
    return a == b && a.GetParametersGeneral() == b.GetParametersGeneral();
}

// The database as its file holds it: the sets of kinds the family does not use are read but never
// written, so they do not come back.
template <class Database> Database AsWritten(Database db)
{
    // The parameter is a copy, so clearing its sets leaves the caller's database alone. Each set
    // is emptied only when its option is off.
    GenericBuildParameters::Options const options = db.GetOptions();
    if (!options.slicing)
        db.GetSlicing().GetProfiles().clear();
    if (!options.hatching)
        db.GetHatching().GetProfiles().clear();
    if (!options.scanning)
        db.GetScanning().GetProfiles().clear();
    return db;
}

// Loads `path` over `before`: a failure keeps it whole; a success saves and loads again equal.
template <class Database>
bool LoadOver(Database const& before, std::string const& path, std::string const& what)
{
    // Loading works on a copy, so `before` stays untouched as the yardstick for a refused file.
    Database db = before;
    if (!db.Load(path))
    {
        EXPECT_TRUE(Same(db, before)) << what;
        return false;
    }
    // The suffix is added to the whole path, so "a.xml" gives "a.xml.again.xml" beside it and the
    // damaged file is not overwritten.
    std::string const again = path + ".again.xml";
    EXPECT_TRUE(db.Save(again, false)) << what;
    // The second load starts from the same content as the first, not from an empty database, so
    // entries of `before` that one load kept and the other dropped would show up as a difference.
    Database reloaded = before;
    EXPECT_TRUE(reloaded.Load(again)) << what;
    // Only `db` goes through AsWritten: it may hold sets read from the damaged file that Save
    // leaves out, while `reloaded` has read just what was written.
    EXPECT_TRUE(AsWritten(db) == reloaded) << what;
    std::remove(again.c_str());
    return true;
}

// Runs the script and turns the names it prints into paths under `folder`. Names are split at
// whitespace, so a name with a space would become two paths. `root`, `what` and `extra` go into
// the command unquoted and must be plain words; an empty `extra` adds no argument.
std::vector<std::string> Damage(std::string const& saved, std::string const& folder, std::string const& root,
                                std::string const& what, std::string const& extra = "")
{
    auto const made =
        TrevTest::RunTool(BuildParamsTest::Python() + " " + FamilyTest::Script("damage_family_file.py") +
                          " '" + saved + "' '" + folder + "' " + root + " " + what + " " + extra);
    EXPECT_EQ(made.status, 0) << made.output;
    std::vector<std::string> files;
    std::istringstream lines(made.output);
    for (std::string name; lines >> name;)
        files.push_back(folder + "/" + name);
    return files;
}

// Saves the filled database once, derives damaged files from it and loads each of them twice, over
// the filled database and over an empty one. Only the first load counts towards the totals.
template <class Database, class Check>
void RunDamaged(Database const& filled, char const* kind, Check isValid)
{
    std::string const saved = TrevTest::ScratchPath(std::string(kind) + ".xml");
    Database source = filled;
    // A failed ASSERT leaves this function only, so the calling test still goes on to the next
    // family.
    ASSERT_TRUE(source.Save(saved, false));
    std::string const folder = saved + ".damaged";
    std::string const root = filled.GetRootTag();
    int loaded = 0, refused = 0;
    for (char const* what : {"cuts", "flips", "nameless", "numbers", "deep"})
        for (std::string const& file : Damage(saved, folder, root, what))
        {
            // The answer is dropped: the call just has to return on damaged input, whatever it
            // decides.
            isValid(file);
            (LoadOver(filled, file, file) ? loaded : refused) += 1;
            // With nothing in the database beforehand, a refused file must leave it empty, and a
            // loaded one must round-trip without help from earlier content.
            Database fresh;
            LoadOver(fresh, file, file + " (fresh)");
            std::remove(file.c_str());
        }
    std::cout << "  " << kind << ": " << loaded << " damaged files loaded, " << refused << " refused\n";
    // Also catches a script that yields no files: both counters would stay 0 and the test would
    // fail instead of passing on nothing.
    EXPECT_GT(refused, 0);
    std::remove(saved.c_str());
}

TEST(DamagedFamilyFilesTest, EveryFamilyLoadsOrKeepsItsDatabase)
{
    if (BuildParamsTest::Python().empty())
        GTEST_SKIP() << "python3 is not available";
    RunDamaged(Metal(), "metal",
               [](std::string const& f) { MetalBuildParameters::ParameterDatabase::IsValidFile(f); });
    RunDamaged(Eos(), "eos",
               [](std::string const& f) { EOSBuildParameters::ParameterDatabase::IsValidFile(f); });
    RunDamaged(Michelin(), "michelin",
               [](std::string const& f) { MichelinBuildParameters::ParameterDatabase::IsValidFile(f); });
    // Objet gets an empty check, which fills the parameter of RunDamaged and does nothing with the
    // file.
    RunDamaged(Objet(), "objet", [](std::string const&) {});
}

// SLM goes through LoadDocument and SaveDocument with a handler instead of Load and Save members,
// so LoadOver does not fit. Each file is read into a new database, and what a refused file leaves
// there is not compared.
TEST(DamagedFamilyFilesTest, SlmFilesLoadOrFail)
{
    if (BuildParamsTest::Python().empty())
        GTEST_SKIP() << "python3 is not available";
    SLMBuildParameters::ParameterDatabase db;
    db.Shortcuts.GetProfile("S", true)->Scanning.SetNrOfScanAreas(2);
    std::string const saved = TrevTest::ScratchPath("slm.xml");
    // Yields a factory that makes a new handler at each call. It holds the database by reference,
    // so that database must outlive the load or save using it.
    auto const handler = [](SLMBuildParameters::ParameterDatabase& d) {
        return [&d] {
            return new SLMBuildParameters::ParameterDatabaseSax(&d, GenericBuildParameters::Units::Millimeter,
                                                                nullptr);
        };
    };
    ASSERT_TRUE(GenericBuildParameters::SaveDocument(saved, false, db.RootTag, handler(db)));
    int loaded = 0;
    for (char const* what : {"cuts", "flips", "numbers", "deep"})
        for (std::string const& file : Damage(saved, saved + ".damaged", db.RootTag, what))
        {
            SLMBuildParameters::ParameterDatabase::IsValidFile(file);
            SLMBuildParameters::ParameterDatabase read;
            if (GenericBuildParameters::LoadDocument(file, db.RootTag, handler(read)))
            {
                ++loaded;
                std::string const again = file + ".again.xml";
                // An ASSERT in the test body itself ends the whole test, so the remaining files
                // are not tried after a failed save.
                ASSERT_TRUE(GenericBuildParameters::SaveDocument(again, false, db.RootTag, handler(read)));
                SLMBuildParameters::ParameterDatabase reread;
                EXPECT_TRUE(GenericBuildParameters::LoadDocument(again, db.RootTag, handler(reread)));
                EXPECT_TRUE(read == reread) << file;
                std::remove(again.c_str());
            }
            std::remove(file.c_str());
        }
    std::cout << "  slm: " << loaded << " damaged files loaded\n";
    std::remove(saved.c_str());
}

// Linux gives ru_maxrss in KiB. It is a high-water mark for the whole process and does not fall
// when memory is freed.
long PeakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The growth of the peak resident set while `load` runs, against the size of `path`.
template <class Load> void ExpectResidentWithinFourTimes(std::string const& path, Load load)
{
    long const size = static_cast<long>(std::filesystem::file_size(path));
    // Taken right before the load, since only growth beyond the earlier peak counts. If the
    // process once reached 300 MiB and the load takes it to 250 MiB, the growth is 0.
    long const before = PeakResidentKiB();
    load();
    // KiB become bytes to match the file size: a growth of 300000 KiB is 307200000 bytes, which
    // passes for a file of 100000000 bytes, about 3.07 times its size.
    long const grown = (PeakResidentKiB() - before) * 1024;
    std::cout << "  " << path.substr(path.rfind('/') + 1) << ": " << size
              << " bytes, peak resident set grew by " << grown << " bytes (" << double(grown) / double(size)
              << "x)\n";
    // Under the address sanitizer the figures are still printed, but the limit is not checked.
    if (!TrevTest::kAddressSanitizer) // the sanitizer's redzones and quarantine are no part of the reader
        EXPECT_LE(grown, 4 * size);
}

TEST(DamagedFamilyFilesTest, MillionProfilesStayWithinFourTimesTheFile)
{
    if (BuildParamsTest::Python().empty())
        GTEST_SKIP() << "python3 is not available";
    std::string const folder = TrevTest::ScratchPath("many");
    // "-" stands where the saved file's path normally goes, as this input is not derived from a
    // saved database.
    std::vector<std::string> const files =
        Damage("-", folder, "MetalBuildParameterFile", "profiles", "metal");
    // Must be fatal, because files[0] is used below and an empty list has no such element.
    ASSERT_EQ(files.size(), 1u);
    MetalBuildParameters::ParameterDatabase db;
    // The database lives outside the lambda, so its content is still there for the checks that
    // follow the measurement.
    ExpectResidentWithinFourTimes(files[0], [&] { EXPECT_TRUE(db.Load(files[0])); });
    EXPECT_EQ(db.GetProfiles().GetProfiles().size(), 1000000u);
    // Looks up one entry by name to show that contents arrived and not just the count; 999999 is
    // the last index of 1000000 counted from zero.
    EXPECT_EQ(db.GetProfiles().GetProfile("p0999999")->platformProfileName, "c");
    std::remove(files[0].c_str());
}

// Here the bulk sits in one list inside a single profile, where the test above spreads it over a
// million profiles.
TEST(DamagedFamilyFilesTest, MillionExposureTypesStayWithinFourTimesTheFile)
{
    if (BuildParamsTest::Python().empty())
        GTEST_SKIP() << "python3 is not available";
    std::string const folder = TrevTest::ScratchPath("names");
    std::vector<std::string> const files = Damage("-", folder, "EOSBuildParameterFile", "names");
    ASSERT_EQ(files.size(), 1u);
    EOSBuildParameters::ParameterDatabase db;
    ExpectResidentWithinFourTimes(files[0], [&] { EXPECT_TRUE(db.Load(files[0])); });
    // The names are expected in the default profile of the set, so that is where they are counted.
    EXPECT_EQ(db.ParameterSetDetailsProfiles.GetDefaultProfile().exposureTypes.size(), 1000000u);
    std::remove(files[0].c_str());
}

} // namespace
