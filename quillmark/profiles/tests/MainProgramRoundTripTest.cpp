// Round trips with the main program's reader and writer of the same file.
#include "ProfileTestSupport.h"

#include "am/buildparams/fabrivo/ParameterDatabase.h"
#include "quillmark/profiles/ProfileFile.h"

#include <cmath>
#include <map>

using namespace ProfileParameters;
using ProfileTest::LeafAt;
using ProfileTest::ShippedMeta;

namespace
{

// The last four bytes are one character beyond U+FFFF in UTF-8, which takes a surrogate pair in
// UTF-16. The markup characters, the quotes and the control characters have to be escaped to
// survive in an attribute.
std::string const kAwkward = "PLA <fast> & \"fine\"\tA\nB\rC \xF0\x9F\x98\x80";
// The main program's writer puts tab, line feed and carriage return into attributes as they are, which
// a reader turns into blanks; the way back is checked with the other awkward characters only.
std::string const kAwkwardBack = "PLA <fast> & \"fine\" \xF0\x9F\x98\x80";

// Accepts just these four spellings, with or without a blank at the end; other texts such as TRUE
// or 1 count as false.
bool Truthy(std::string const& text)
{
    return text == "True" || text == "true" || text == "true " || text == "True ";
}

// Every leaf of a profile under its path of names (list items numbered).
void CollectLeaves(IEntry const& entry, std::string const& path, std::map<std::string, Leaf const*>& out)
{
    // Recurses down to the leaves, so a nested leaf gets a key ending in Hopping/Enabled and the
    // second start code line one ending in CustomCodes/StartCode#1.
    if (auto const* leaf = dynamic_cast<Leaf const*>(&entry))
        out[path] = leaf;
    else if (auto const* composite = dynamic_cast<Composite const*>(&entry))
        for (auto const& child : composite->m_entries)
            CollectLeaves(*child, path + "/" + child->GetName(), out);
    else if (auto const* list = dynamic_cast<List const*>(&entry))
        for (std::size_t i = 0; i < list->m_items.size(); ++i)
            CollectLeaves(*list->m_items[i], path + "#" + std::to_string(i), out);
}

// The leaves still belong to the database, so the map is good only while the database lives. If
// two profiles of a group share a name, the later one's leaves replace those of the earlier at the
// same paths.
std::map<std::string, Leaf const*> AllLeaves(Database const& database)
{
    std::map<std::string, Leaf const*> out;
    for (auto const& group : database.m_groups)
    {
        std::string const name = group->GetMeta().m_name;
        CollectLeaves(*group->m_default, name + "/<Default>", out);
        for (auto const& profile : group->m_profiles)
            CollectLeaves(*profile, name + "/" + profile->m_name, out);
    }
    return out;
}

// Builds the defaults with changes of several kinds: a number, two list items, a named material
// profile with a nested Bool, and a support profile that keeps the name it was given.
std::unique_ptr<Database> EditedDatabase(std::string const& name = kAwkward)
{
    auto database = CreateDefaultDatabase(ShippedMeta(), "");
    Profile& machine = *database->FindGroup("MachineSettings")->m_default;
    LeafAt(machine, "JumpSpeed").m_value = "123";
    auto* start = dynamic_cast<List*>(ProfileTest::Find(
        ProfileTest::As<Composite>(*ProfileTest::Find(machine, "CustomCodes")), "StartCode"));
    dynamic_cast<Leaf&>(*start->AddDefaultItem()).m_value = "G28";
    dynamic_cast<Leaf&>(*start->AddDefaultItem()).m_value = "M104 S200";
    Profile* material = database->FindGroup("Material")->AddDefaultProfile();
    material->m_name = name;
    LeafAt(*material, "PrintSpeed").m_value = "42.5";
    LeafAt(*material, "Hopping/Enabled").m_value = "True";
    Profile* support = database->FindGroup("Support")->AddDefaultProfile();
    LeafAt(*support, "Supports/LineDistance").m_value = "2.25";
    return database;
}

TEST(MainProgramRoundTripTest, OurFileLoadsThereWithItsValues)
{
    // The untouched defaults only have to load; values are checked for the edited database.
    for (bool edited : {false, true})
    {
        auto const database = edited ? EditedDatabase() : CreateDefaultDatabase(ShippedMeta(), "");
        std::string const path = TrevTest::ScratchPath("ours.bpprof");
        ASSERT_TRUE(ExportDatabase(*database, path));
        FabrivoBuildParameters::ParameterDatabase theirs;
        ASSERT_TRUE(theirs.Load(path)) << edited;
        if (!edited)
            continue;
        EXPECT_EQ(theirs.GetMachineSettings().JumpSpeed, 123.0);
        EXPECT_EQ(theirs.GetMachineSettings().CustomCodes.StartCode,
                  (std::vector<std::string>{"G28", "M104 S200"}));
        // Finding the profile by its full name shows that our writer escapes markup, tab and line
        // breaks in a way the main program's reader turns back.
        auto const* material = theirs.GetMaterial().GetProfile(kAwkward);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->PrintSpeed, 42.5);
        EXPECT_TRUE(material->Hopping.Enabled);
        EXPECT_EQ(theirs.GetSupport().GetProfiles().size(), 1u);
    }
}

TEST(MainProgramRoundTripTest, TheirSaveReadsBackHereWithTheSameValues)
{
    // Values go from our writer to the main program's reader, then from its writer to our reader,
    // and are compared with where they started.
    auto const database = EditedDatabase(kAwkwardBack);
    std::string const ours = TrevTest::ScratchPath("ours.bpprof");
    ASSERT_TRUE(ExportDatabase(*database, ours));
    FabrivoBuildParameters::ParameterDatabase theirs;
    ASSERT_TRUE(theirs.Load(ours));
    std::string const saved = TrevTest::ScratchPath("theirs.bpprof");
    ASSERT_TRUE(theirs.Save(saved, false));
    auto const back = ParseDatabase(ShippedMeta(), saved);
    ASSERT_NE(back->FindGroup("Material"), nullptr);
    EXPECT_NE(back->FindGroup("Material")->FindProfile(kAwkwardBack), nullptr);

    auto const before = AllLeaves(*database);
    auto const after = AllLeaves(*back);
    int compared = 0;
    // Leaves pair up by path, and one with no partner in the first database is passed over. The
    // count at the end keeps the test from passing with hardly any pairs.
    for (auto const& [path, leaf] : after)
    {
        auto const found = before.find(path);
        if (found == before.end())
            continue;
        ++compared;
        std::string const& mine = found->second->m_value;
        std::string const& read = leaf->m_value;
        switch (leaf->GetMeta().m_type.Get())
        {
        case MetaParameters::LeafType::Bool:
            // Only the truth of the text has to match, since the two sides may spell it
            // differently.
            EXPECT_EQ(Truthy(read), Truthy(mine)) << path;
            EXPECT_NE(read, "true ") << path << ": the main program's spelling is folded";
            break;
        case MetaParameters::LeafType::Int:
        case MetaParameters::LeafType::Double:
            // The tolerance is relative above 1 and fixed below it: 1e-6 for a value of 0.5, but
            // 0.0002 for 200.
            EXPECT_NEAR(std::stod(read), std::stod(mine), 1e-6 * std::max(1.0, std::fabs(std::stod(mine))))
                << path;
            break;
        case MetaParameters::LeafType::Option: {
            // The main program keeps options it knows; a default outside the list ("Mode") is not one.
            auto const& options = dynamic_cast<MetaParameters::LeafOptions const&>(leaf->GetMeta()).m_options;
            // A default such as Repeat, with the options Random, RepeatAfter and SharpestAngle,
            // fails this condition, so its value is not compared.
            if (std::find(options.begin(), options.end(), mine) != options.end())
            {
                EXPECT_EQ(read, mine) << path;
            }
            break;
        }
        default:
            EXPECT_EQ(read, mine) << path;
        }
    }
    EXPECT_GT(compared, 140);
}

} // namespace
