// Damaged internal SLA and Arcam files made by python3 from saved ones: every load answers false with
// the database as it was, or true, and then the database saves and loads again to an equal one.
#include "../families/FamilyTestSupport.h"

#include "am/buildparams/arcam/ArcamBuildParameters.h"
#include "am/buildparams/internalsla/ParameterDatabase.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace
{

// Has the script write the damaged forms of `saved` into `folder` and returns their paths. The
// script prints the names, which are split at white space, so a name may not contain a blank.
std::vector<std::string> Damage(std::string const& saved, std::string const& folder, std::string const& root,
                                std::string const& what)
{
    auto const made =
        TrevTest::RunTool(BuildParamsTest::Python() + " " + FamilyTest::Script("damage_family_file.py") + " '" +
                          saved + "' '" + folder + "' " + root + " " + what);
    // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used in
    // a function that returns a vector. If the script fails, the names printed so far are still
    // used.
    EXPECT_EQ(made.status, 0) << made.output;
    std::vector<std::string> files;
    std::istringstream lines(made.output);
    for (std::string name; lines >> name;)
        files.push_back(folder + "/" + name);
    return files;
}

// Loads every damaged form of `filled`'s file over a copy of it; `same` compares two databases,
// `save` writes one.
template <class Database, class Same, class Save>
void RunDamaged(Database const& filled, std::string const& root, char const* kind, Same same, Save save)
{
    std::string const saved = TrevTest::ScratchPath(std::string(kind) + ".xml");
    // Saving takes the database by non-const reference, so it works on a copy and `filled` stays
    // the fixed point for all later comparisons.
    Database source = filled;
    ASSERT_TRUE(save(source, saved));
    int loaded = 0, refused = 0;
    for (char const* what : {"cuts", "flips", "numbers", "deep"})
        for (std::string const& file : Damage(saved, saved + ".damaged", root, what))
        {
            // The answer is ignored, as a damaged file may pass or fail the type test; the call
            // just has to return on such input.
            Database::IsValidFile(file);
            // A new copy for each file. After a refused load it must still equal `filled`, so a
            // load that wrote some values before it met the damage would be caught.
            Database db = filled;
            if (!db.Load(file))
            {
                EXPECT_TRUE(same(db, filled)) << file;
                ++refused;
            }
            else
            {
                ++loaded;
                std::string const again = file + ".again.xml";
                EXPECT_TRUE(save(db, again)) << file;
                // Starts from `filled` like `db` did, so whatever a load leaves untouched is the
                // same in both and cannot cause a difference.
                Database reloaded = filled;
                EXPECT_TRUE(reloaded.Load(again)) << file;
                EXPECT_TRUE(same(db, reloaded)) << file;
                std::remove(again.c_str());
            }
            std::remove(file.c_str());
        }
    std::cout << "  " << kind << ": " << loaded << " damaged files loaded, " << refused << " refused\n";
    // Without at least one refusal the branch that checks the unchanged database would never have
    // run. The number of files that load is printed but not required.
    EXPECT_GT(refused, 0);
    std::remove(saved.c_str());
}

TEST(DamagedSlaAndArcamFiles, LoadOrKeepTheDatabase)
{
    if (BuildParamsTest::Python().empty())
        GTEST_SKIP() << "python3 is not available";

    using Sla = TrevInternalSLABuildParameters::ParameterDatabase;
    Sla sla;
    sla.General.options.ResolutionSli = 7;
    sla.ScanAreas.ScanAreas.SplitX = {{125000, 5000}};
    auto& category = *sla.Categories.GetProfile("C", true);
    category.BuildStrategies.GetProfile("S", true)->scanning.GetBorder().Width = 0.25;
    category.Recoating.GetProfile("R", true)->AddRange().EndHeight = 1.5f;
    category.Pylora.Profiles.GetProfile("P", true)->Version = "v";
    // Loading copies named build strategies into the hatching profiles. Done beforehand here, so
    // that the filled database equals what its own file reads as.
    category.MirrorStrategiesIntoHatching();
    RunDamaged(
        sla, "TrevInternalSLABuildParameterFile", "sla",
        [](Sla const& a, Sla const& b) {
            // Of the options and scan areas just one number and one list length are compared; the
            // categories are compared in full.
            return a.Categories == b.Categories && a.General.options.ResolutionSli == b.General.options.ResolutionSli &&
                   a.ScanAreas.ScanAreas.SplitX.size() == b.ScanAreas.ScanAreas.SplitX.size();
        },
        [](Sla& db, std::string const& path) { return db.Save(path); });

    using Arcam = ArcamBuildParameters::ParameterDatabase;
    Arcam arcam;
    arcam.GetParametersGeneral()->rootPath = "themes";
    arcam.startPlateThemes.GetProfile("S", true)->width = 100;
    auto& c = *arcam.categories.GetProfile("C", true);
    c.preSlicingProfiles.GetProfile("P", true);
    c.preset->themes = {"a", "b"};
    c.processThemes.GetProfile("a", true)->content.SetContentBase64("aGVsbG8=");
    RunDamaged(
        arcam, "ArcamBuildParameterFile", "arcam",
        [](Arcam const& a, Arcam const& b) {
            // The general parameters are compared by content between the databases. The last line
            // compares the handles themselves: the default category of `a` must still refer to the
            // same object as its database after a load, not to an equal copy.
            return a == b && *a.GetParametersGeneral() == *b.GetParametersGeneral() &&
                   a.categories.GetDefaultProfile().GetParametersGeneral() == a.GetParametersGeneral();
        },
        [](Arcam& db, std::string const& path) { return db.Save(path, false); });
}

} // namespace
