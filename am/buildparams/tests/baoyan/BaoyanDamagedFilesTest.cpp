// Damaged and hostile Baoyan files made by python3 from a saved one: every load answers false with the
// database as it was, or true with a database that saves and loads again to an equal one.
#include "../families/FamilyTestSupport.h"

#include "am/buildparams/baoyan/ParameterDatabase.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace
{

using BaoyanBuildParameters::ParameterDatabase;

// Sets values in the default strategy and in two named ones, so a load that loses or alters either
// kind has something to show.
ParameterDatabase Filled()
{
    ParameterDatabase db;
    db.Strategies.GetDefaultProfile().Platform.supportParameters.Offset = 1.5;
    db.Strategies.GetProfile("fast", true)->Platform.outputParameters.GCode.raftEnabled = true;
    db.Strategies.GetProfile("fine", true)->Slicing.firstLayerHeight.FirstNumLayers = 2;
    return db;
}

// Compares the default strategy and its bed temperature explicitly, so a difference there counts
// whether or not the database's own equality covers it.
bool Same(ParameterDatabase const& a, ParameterDatabase const& b)
{
    return a == b && a.Strategies.GetDefaultProfile() == b.Strategies.GetDefaultProfile() &&
           a.Strategies.GetDefaultProfile().Platform.outputParameters.GCode.bedTemperature ==
               b.Strategies.GetDefaultProfile().Platform.outputParameters.GCode.bedTemperature;
}

std::vector<std::string> Damage(std::string const& saved, std::string const& folder, std::string const& what,
                                std::string const& count = "")
{
    // The script prints the names of the files it made, relative to the folder. An empty count
    // simply adds no argument.
    auto const made = TrevTest::RunTool(BuildParamsTest::Python() + " " +
                                        FamilyTest::Script("damage_family_file.py") + " '" + saved + "' '" +
                                        folder + "' BaoyanBuildParameterFile " + what + " baoyan " + count);
    EXPECT_EQ(made.status, 0) << made.output;
    std::vector<std::string> files;
    std::istringstream lines(made.output);
    // Names are split at white space, so the script's file names must not contain any.
    for (std::string name; lines >> name;)
        files.push_back(folder + "/" + name);
    return files;
}

TEST(BaoyanDamagedFiles, EveryLoadKeepsOrRoundTrips)
{
    if (BuildParamsTest::Python().empty())
        GTEST_SKIP() << "python3 is not available";
    ParameterDatabase const filled = Filled();
    std::string const saved = TrevTest::ScratchPath("baoyan-damage.xml");
    ASSERT_TRUE(ParameterDatabase(filled).Save(saved, false));
    int loaded = 0, refused = 0;
    for (char const* what : {"cuts", "flips", "nameless", "deep"})
        for (std::string const& file : Damage(saved, saved + ".damaged", what))
        {
            // The answer does not matter: the call only has to come back from a damaged file
            // without throwing or crashing.
            ParameterDatabase::IsValidFile(file);
            // Starts from the filled database and not an empty one, since only then does a refused
            // load that cleared or half replaced something become visible.
            ParameterDatabase db = filled;
            if (!db.Load(file))
            {
                ++refused;
                EXPECT_TRUE(Same(db, filled)) << file;
            }
            else
            {
                ++loaded;
                std::string const again = file + ".again.xml";
                EXPECT_TRUE(db.Save(again, false)) << file;
                // Starts from the defaults, so the strategies compared below can only have come
                // from the saved file.
                ParameterDatabase reloaded;
                EXPECT_TRUE(reloaded.Load(again)) << file;
                EXPECT_TRUE(Same(db, reloaded)) << file;
                std::remove(again.c_str());
            }
            std::remove(file.c_str());
        }
    std::cout << "  baoyan: " << loaded << " damaged files loaded, " << refused << " refused\n";
    // Some damage must be refused, or the first branch was never tested. This also fails if the
    // script made no files at all.
    EXPECT_GT(refused, 0);
    std::remove(saved.c_str());
}

// Every strategy carries its own G-code settings (some kilobytes), so a tenth of a million of them
// stands for a long file here.
TEST(BaoyanDamagedFiles, HundredThousandStrategiesLoad)
{
    if (BuildParamsTest::Python().empty())
        GTEST_SKIP() << "python3 is not available";
    // This run starts from no saved file, so "-" takes the place of its path.
    std::vector<std::string> const files =
        Damage("-", TrevTest::ScratchPath("baoyan-many"), "profiles", "100000");
    ASSERT_EQ(files.size(), 1u);
    ParameterDatabase db;
    ASSERT_TRUE(db.Load(files[0]));
    ASSERT_EQ(db.Strategies.GetProfiles().size(), 100000u);
    // Counting from zero, this is the last of the 100000 names, so reading it shows that the far
    // end of the file arrived with its nested settings.
    EXPECT_EQ(db.Strategies.GetProfile("p0099999")->Platform.outputParameters.GCode.bedTemperature, 70);
    std::remove(files[0].c_str());
}

} // namespace
