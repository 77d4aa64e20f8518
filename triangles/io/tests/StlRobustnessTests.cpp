/*
 * Feeds damaged bytes of four STL fixtures through the reader into a recording target, 150 rounds
 * per file, and checks that the return value agrees with the error text and that the triangle
 * count stays plausible; whether a round succeeds is left open.
 */
#include "StlTestSupport.h"

#include "triangles/io/MStlFileReader.h"

#include <random>

using namespace StlTest;

// Damaged copies of the fixtures (bytes changed, cut short, or words swapped for keywords) are read
// without a crash: either they read, or the read fails with an error message.
TEST(StlRobustness, DamagedFilesReadOrFailCleanly)
{
    // The fixed seed makes a failing name and round repeatable, but all rounds draw from this one
    // sequence, so an added fixture or draw changes the damage in the rounds after it.
    std::mt19937 random(20261219);
    char const* const keywords[] = {"facet", "endfacet", "solid", "endsolid", "outer",
                                    "loop",  "vertex",   "nan",   "1e999"};
    for (char const* name :
         {"cube_ascii.stl", "cube_admesh_binary.stl", "colored_binary.stl", "two_shells.stl"})
    {
        std::string const original = ReadAll(Fixture(name));
        ASSERT_FALSE(original.empty()) << name;
        for (int round = 0; round < 150; ++round)
        {
            std::string bytes = original;
            switch (round % 3)
            {
            case 0:
                for (int n = 0; n < 4; ++n)
                    bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
                break;
            case 1:
                bytes.resize(random() % bytes.size());
                break;
            default:
                bytes.insert(random() % bytes.size(), std::string(" ") + keywords[random() % 9] + " ");
                break;
            }
            std::istringstream in(bytes);
            MStlFileReader reader(MStlReadOptions(10000.0, round % 2 == 0,
                                                  MStlReadOptions::eCenterWhenOverflow, MMPoint3d<double>()));
            reader.SetInputStream(&in);
            auto target = std::make_shared<RecordingTarget>();
            reader.SetTarget(target);
            bool const ok = reader.Read(nullptr);
            EXPECT_EQ(ok, reader.GetResults().error.empty()) << name << " round " << round;
            // A binary triangle takes 50 bytes, so 684 bytes allow at most 14 triangles here,
            // whatever count a damaged header announces.
            EXPECT_LE(target->raw.size(), original.size() / 50 + 1) << name << " round " << round;
        }
    }
}
