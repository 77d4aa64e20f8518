// A repeated entry name is told as the archive's lookups would meet it: without regard to ASCII case.

#include "common/zip/ZipEntryNames.h"
#include "ZipArchiveHelpers.h"

#include <gtest/gtest.h>

namespace
{

struct NamesRow
{
    char const* what;
    std::vector<std::string> names;
    std::string repeated; ///< what FindRepeatedEntryName answers
};

class RepeatedEntryName : public ZipTestSupport::TempFolderTest,
                          public ::testing::WithParamInterface<NamesRow>
{
};

} // namespace

// Writes the names in row order to a real archive and asks about it after reopening, so the writer
// has to accept repeated names.
TEST_P(RepeatedEntryName, IsTheSecondEntryOfOneName)
{
    NamesRow const& row = GetParam();
    std::string const path = Path("names.zip");
    std::vector<ZipTestSupport::Entry> entries;
    for (std::string const& name : row.names)
        entries.push_back({name, "data of " + name});
    ZipTestSupport::WriteArchive(path, false, entries);
    MZipArchive archive(false);
    ASSERT_TRUE(archive.OpenArchiveRead(path.c_str()));
    EXPECT_EQ(FindRepeatedEntryName(archive), row.repeated);
}

// The answer is the later entry in its own spelling: "dir/a.TXT", not "Dir/A.txt". Whole paths are
// compared, so "a.txt" and "dir/a.txt" differ. In x, y, y, x the answer is "y", because its repeat
// comes at index 2 and that of "x" at 3.
INSTANTIATE_TEST_SUITE_P(Archives, RepeatedEntryName,
                         ::testing::Values(NamesRow{"unique", {"a.txt", "dir/a.txt", "b.txt"}, ""},
                                           NamesRow{"same", {"a.txt", "b.txt", "a.txt"}, "a.txt"},
                                           NamesRow{"case", {"Dir/A.txt", "b.txt", "dir/a.TXT"}, "dir/a.TXT"},
                                           NamesRow{"first of two", {"x", "y", "y", "x"}, "y"}),
                         ZipTestSupport::CaseName<NamesRow>);

// Can share the suite name because the parameterized tests run as "Archives/RepeatedEntryName".
TEST(RepeatedEntryName, NoArchiveOpenHasNone)
{
    MZipArchive archive(false);
    EXPECT_EQ(FindRepeatedEntryName(archive), "");
}
