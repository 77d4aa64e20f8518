/*
 * Checks the names that MakePartNamedBinaryFiles gives the binary files of a job. Names builds a
 * job from a list of part names, runs the call and checks the number, folder and path of every
 * file it made. It hands back only the file names, so the test compares two lists of strings per
 * case.
 */
#include "am/jobfile/buildjob/PartBinaryFiles.h"

#include <gtest/gtest.h>

using namespace TrevAM::BuildJob;

namespace
{
std::vector<std::string> Names(std::vector<std::string> const& parts, std::string const& folder = "/jobs/a")
{
    Job job;
    for (std::string const& name : parts)
        dynamic_cast<Part&>(*job.GetParts()[std::size_t(job.AddDefaultPart())]).Name = name;
    // The list starts with one file in it. The case without parts expects an empty result, so the
    // call has to replace what the list holds, not add to it.
    std::vector<boost::shared_ptr<BinaryFile>> files{boost::shared_ptr<BinaryFile>(new BinaryFile())};
    MakePartNamedBinaryFiles(
        job, folder, [] { return boost::shared_ptr<BinaryFile>(new BinaryFile()); }, files);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        EXPECT_EQ(files[i]->ID, std::int64_t(i));
        EXPECT_EQ(files[i]->XmlFile, folder);
        EXPECT_EQ(files[i]->Path, folder + "/" + files[i]->Name);
        names.push_back(files[i]->Name);
    }
    return names;
}
using V = std::vector<std::string>;
} // namespace

TEST(PartBinaryFiles, NamesAfterThePartsAndUnique)
{
    struct Case
    {
        V parts;
        V files;
    };
    // In the third case the last A cannot become A_(2), since the first part has that name, so its
    // number goes on to 3.
    Case const cases[] = {
        {{"A", "A", "", ""}, {"A.bin", "A_(2).bin", "PartBinary.bin", "PartBinary_(2).bin"}},
        {{"A", "A", "A"}, {"A.bin", "A_(2).bin", "A_(3).bin"}},
        {{"A_(2)", "A", "A"}, {"A_(2).bin", "A.bin", "A_(3).bin"}},
        // Letter case is ignored: a case-insensitive file system would make these one file.
        {{"a", "A"}, {"a.bin", "A_(2).bin"}},
        {{}, {}},
        // Names that would leave the folder or are no names.
        {{"../up", "a/b", "a\\b", ".", "..", std::string("t\nab", 4)},
         {".._up.bin", "a_b.bin", "a_b_(2).bin", "PartBinary.bin", "PartBinary_(2).bin", "t_ab.bin"}},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Names(c.parts), c.files);
    // A second run starts afresh.
    EXPECT_EQ(Names({"A", "A"}), (V{"A.bin", "A_(2).bin"}));
}
