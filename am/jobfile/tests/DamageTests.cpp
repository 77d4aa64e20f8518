// Damaged jobs, as a table: each read runs in a child under an address-space limit and must answer false
// with a reason, leaving every file as it was.

#include "JobFileTestSupport.h"

#include <functional>

using namespace JobFileTest;

namespace
{
struct Written
{
    std::string folder;
    std::string path;
    std::unique_ptr<Job> job;
};

// A job of two parts and two layers: a polygon in part 0, chains in part 1.
Written WriteJob(std::string const& folder)
{
    M2DSliceStack stack;
    for (long z : {100L, 200L})
    {
        M2DSlice& s = *stack.AddSlicePosition(z);
        AddContour(s, Square(1000, 1000, 500), 0);
        // The first two vectors meet at (10, 0) and form one chain of 3 points; the third starts
        // apart and forms a chain of 2. With a count before each and a closing 0, the geometry
        // takes 4 + 24 + 4 + 16 + 4 = 52 bytes.
        AddVectors(s, {{0, 0, 10, 0}, {10, 0, 10, 10}, {30, 30, 40, 40}}, 1);
    }
    Written w{folder, folder + "/job.xml", std::make_unique<ChainJob>()};
    w.job->AddDefaultPart();
    w.job->AddDefaultPart();
    std::string error;
    EXPECT_TRUE(CreateJobFileAndBinaries(*w.job, stack, w.path, true, &error)) << error;
    return w;
}

// Replaces one occurrence and leaves the rest. ASSERT_NE leaves only this function, so when the
// text is missing the file stays undamaged and the calling test runs on, already marked as failed.
void ReplaceFirst(std::string const& file, std::string const& from, std::string const& to)
{
    std::string text = TrevTest::ReadBytes(file);
    std::size_t const at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    TrevTest::WriteBytes(file, text);
}

// Offset of the chains block's record in part 1's file, from the job that was written.
std::int64_t ChainsPos(Written const& w)
{
    return w.job->GetLayers().Layers[0]->DataBlocks[1].BinaryRef.Pos;
}

void PatchU32(std::string const& file, std::int64_t offset, std::uint32_t value)
{
    std::string bytes = TrevTest::ReadBytes(file);
    Put(bytes, std::size_t(offset), value);
    TrevTest::WriteBytes(file, bytes);
}

struct DamageRow
{
    char const* name;
    std::function<void(Written const&)> damage;
    char const* reason; // part of the error text
};

class JobDamage : public ::testing::TestWithParam<DamageRow>
{
};

// Reads the job completely; 0 when it failed with the expected reason.
int ReadInChild(std::string const& path, std::string const& reason)
{
    // The result goes back to the parent as a status, since a failed expectation in the child
    // would not reach it: 0 is the expected failure, 1 a read that succeeded, 2 another reason, 3
    // no reason at all.
    auto job = std::make_unique<Job>();
    JobFromFile source(path, std::move(job));
    std::string error;
    bool ok = source._Initialize();
    M2DSliceStack stack;
    if (ok)
        ok = source.ConvertToSliceStack(stack);
    error = source.GetError();
    if (ok)
        return 1;
    // Has to come before the search: an empty reason is found in any text, even an empty one, so
    // the row that expects no particular wording would otherwise accept a failure without an
    // explanation.
    if (error.empty())
        return 3;
    if (error.find(reason) == std::string::npos)
    {
        std::fprintf(stderr, "reason: %s\n", error.c_str());
        return 2;
    }
    return 0;
}

// Names, sizes, times and contents of every file under `root`.
std::string Snapshot(std::string const& root)
{
    return TrevTest::RunTool("cd '" + root +
                             "' && ls -lR --time-style=full-iso . && find . -type f -exec md5sum {} + | sort")
        .output;
}
} // namespace

TEST_P(JobDamage, FailsWithAReasonAndTouchesNoFile)
{
    std::string const root = JobFolder("damage");
    std::string const folder = root + "/job";
    ASSERT_EQ(TrevTest::RunTool("mkdir -p '" + folder + "'").status, 0);
    Written const w = WriteJob(folder);
    // A file beside the folder, with a valid header: a name escaping the folder would reach it.
    TrevTest::WriteBytes(root + "/x", TrevTest::ReadBytes(folder + "/SomeBinary_0.bin"));
    // The damage is done before the first snapshot, so a difference between the two snapshots
    // comes from the read and not from the damage.
    GetParam().damage(w);
    std::string const before = Snapshot(root);
    // 1 GiB is ample for this tiny job but not for a buffer sized from a damaged count: 0xFFFFFFFF
    // points of 8 bytes would need about 32 GiB. AddressSanitizer reserves far more address space
    // than that for itself, so its builds pass 0.
    rlim_t const limit = TrevTest::kAddressSanitizer ? 0 : rlim_t(1) << 30;
    int const status =
        TrevTest::RunInLimitedChild(RLIMIT_AS, limit, [&] { return ReadInChild(w.path, GetParam().reason); });
    EXPECT_EQ(status, 0) << GetParam().name;
    EXPECT_EQ(Snapshot(root), before);
}

INSTANTIATE_TEST_SUITE_P(
    JobFile, JobDamage,
    ::testing::Values(
        DamageRow{"BinaryCutInsideTheHeader",
                  [](Written const& w) {
                      TrevTest::WriteBytes(w.folder + "/SomeBinary_1.bin",
                                           TrevTest::ReadBytes(w.folder + "/SomeBinary_1.bin").substr(0, 30));
                  },
                  "header tag"},
        DamageRow{"BinaryCutInsideTheBlocks",
                  [](Written const& w) {
                      // Keeps 20 bytes of the record: its 8-byte head, the 9-byte type tag and 3
                      // bytes of the next tag, while the size in the head still promises the full
                      // record.
                      std::string const bytes = TrevTest::ReadBytes(w.folder + "/SomeBinary_1.bin");
                      TrevTest::WriteBytes(w.folder + "/SomeBinary_1.bin",
                                           bytes.substr(0, std::size_t(ChainsPos(w)) + 20));
                  },
                  "does not fit"},
        DamageRow{"TagLongerThanItsParent",
                  [](Written const& w) {
                      // 8 bytes of record head, 45 of leading tags (9 + 3 * 12) and the 4-byte id
                      // of the geometry tag lead to its size field. The record's content is 105
                      // bytes, so a tag of 4000 cannot lie inside it.
                      PatchU32(w.folder + "/SomeBinary_1.bin", ChainsPos(w) + 8 + 45 + 4, 4000);
                  },
                  "does not fit into its parent"},
        DamageRow{"ChainCountOfAllOnes",
                  [](Written const& w) {
                      // 4 bytes further than the size field stands the first word of the geometry,
                      // the count 3 of the first chain.
                      PatchU32(w.folder + "/SomeBinary_1.bin", ChainsPos(w) + 8 + 45 + 8, 0xFFFFFFFFu);
                  },
                  "chain count"},
        DamageRow{"ChainsWithoutTheirEndMark",
                  [](Written const& w) {
                      // The last count (0) becomes a chain of 0 points: the tag ends without a 0.
                      std::int64_t const tagSize = ChainsPos(w) + 8 + 45 + 4;
                      std::string const bytes = TrevTest::ReadBytes(w.folder + "/SomeBinary_1.bin");
                      std::uint32_t const size = At<std::uint32_t>(bytes, std::size_t(tagSize));
                      PatchU32(w.folder + "/SomeBinary_1.bin", tagSize + 4 + size - 4, 1);
                  },
                  "chain count"},
        DamageRow{"NonFiniteCoordinate",
                  [](Written const& w) {
                      // A polygon is stored without a count, so the offset that holds a chain
                      // count in part 1's file is the first x here; the value is the bit pattern
                      // of a float infinity.
                      PatchU32(w.folder + "/SomeBinary_0.bin",
                               w.job->GetLayers().Layers[0]->DataBlocks[0].BinaryRef.Pos + 8 + 45 + 8,
                               0x7f800000u);
                  },
                  "not finite"},
        DamageRow{"PosPastTheEnd", [](Written const& w) { ReplaceFirst(w.path, "<Pos>", "<Pos>99999"); },
                  "outside the file"},
        DamageRow{"PosOnAnotherTag",
                  [](Written const& w) {
                      std::string const pos = "<Pos>" + std::to_string(ChainsPos(w)) + "</Pos>";
                      // 8 bytes on, just behind the record's head, stands its first inner tag: a
                      // readable tag, but not one that opens a data block.
                      ReplaceFirst(w.path, pos, "<Pos>" + std::to_string(ChainsPos(w) + 8) + "</Pos>");
                  },
                  "no data block"},
        DamageRow{"FileIDNinetyNine",
                  [](Written const& w) { ReplaceFirst(w.path, "<FileID>0</FileID>", "<FileID>99</FileID>"); },
                  "binary file 99"},
        DamageRow{"NameClimbingOut",
                  [](Written const& w) { ReplaceFirst(w.path, "SomeBinary_0.bin", "../x"); },
                  "plain file name"},
        DamageRow{"NameDotDot", [](Written const& w) { ReplaceFirst(w.path, "SomeBinary_0.bin", ".."); },
                  "plain file name"},
        DamageRow{"NameDot", [](Written const& w) { ReplaceFirst(w.path, "SomeBinary_0.bin", "."); },
                  "plain file name"},
        DamageRow{"PosMinusTwo",
                  [](Written const& w) {
                      // A block whose write failed holds position -1, so the row uses -2, a
                      // negative value without that meaning.
                      std::string const pos = "<Pos>" + std::to_string(ChainsPos(w)) + "</Pos>";
                      ReplaceFirst(w.path, pos, "<Pos>-2</Pos>");
                  },
                  "out of range"},
        DamageRow{"AbsoluteName",
                  [](Written const& w) { ReplaceFirst(w.path, "SomeBinary_0.bin", w.folder + "/../x"); },
                  "plain file name"},
        DamageRow{"MissingBinary",
                  [](Written const& w) { ReplaceFirst(w.path, "SomeBinary_0.bin", "gone.bin"); },
                  "Unable to open binary file"},
        DamageRow{"LengthBeyondTheStoredForm",
                  [](Written const& w) { ReplaceFirst(w.path, "<Z>", "<Z>9999999"); }, "32-bit"},
        DamageRow{"NumberThatIsNoNumber",
                  [](Written const& w) { ReplaceFirst(w.path, "<FileID>0", "<FileID>zero"); }, "no integer"},
        DamageRow{"DescriptionCutMidElement",
                  [](Written const& w) {
                      // The opening tag is 11 characters long, so the cut falls 4 characters
                      // behind it, inside the element. The empty reason accepts any wording, as
                      // long as there is some.
                      std::string const text = TrevTest::ReadBytes(w.path);
                      TrevTest::WriteBytes(w.path, text.substr(0, text.find("<DataBlock>") + 15));
                  },
                  ""}),
    [](auto const& info) { return std::string(info.param.name); });
