/*
 * Checks what an STL write and the read after it tell a progress delegate. RecordingDelegate opens
 * an entry at each start and fills in the last one at the finish, so a single delegate handed to
 * both calls ends up with the write first and the read second.
 */
#include "StlTestSupport.h"

#include "common/progress/IProgressDelegate.h"
#include "triangles/io/MStlBaseFileUtilities.h"
#include "triangles/io/MStlReadOptions.h"

using namespace StlTest;
using TrevSDK::Triangles::IO::MStlBaseFileUtilities;

namespace
{

// Records the scope, maximum and final value of every progress started on it.
class RecordingDelegate : public TrevSDK::Common::IProgressDelegate
{
public:
    struct Entry
    {
        std::string scope;
        unsigned long long maximum = 0;
        unsigned long long final = 0;
        bool cancellable = true;
    };
    void OnProgressStart(TrevSDK::Common::IProgressInfo const& info) override
    {
        entries.push_back({info.GetProgressId(), info.GetMaxValue(), 0, info.CanBeCancelled()});
    }
    void OnProgressUpdate(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressFinish(TrevSDK::Common::IProgressInfo const& info) override
    {
        // The value goes to the newest entry, which is right as long as one progress finishes
        // before the next starts. A finish without a start is ignored.
        if (!entries.empty())
            entries.back().final = info.GetValue();
    }
    // Never asks for a stop, so both operations run to their end.
    bool IsProgressCancelled() const override { return false; }
    std::shared_ptr<IProgressDelegate> OnProgressNesting(TrevSDK::Common::IProgressInfo const&) override
    {
        return nullptr;
    }
    void OnProgressNotify(std::string const&, boost::any const&) override {}

    std::vector<Entry> entries;
};

} // namespace

TEST(StlProgress, ReadAndWriteReportUnderTheirScopes)
{
    TempFolder folder;
    std::string const path = folder.File("progress.stl");
    auto delegate = std::make_shared<RecordingDelegate>();
    // The write comes first because it makes the file that the read opens.
    ASSERT_TRUE(MStlBaseFileUtilities::WriteStl(std::make_shared<MemorySource>(Cube(0, 0, 0, 10000)),
                                                MStlFileWriterSolidInfo(), path,
                                                MStlWriteOptions(1e-4, true, false, false), delegate));
    ASSERT_TRUE(MStlBaseFileUtilities::ReadStl(
        std::make_shared<RecordingTarget>(), path,
        MStlReadOptions(10000.0, false, MStlReadOptions::eKeepCoordinates, MMPoint3d<double>()), delegate));
    ASSERT_EQ(2u, delegate->entries.size());
    EXPECT_EQ("TrevSDK.Triangles.Data.MStlFileWriter.WriteStlBase", delegate->entries[0].scope);
    // Progress is counted in triangles, 12 for the cube, and has to end at its maximum.
    EXPECT_EQ(12u, delegate->entries[0].maximum);
    EXPECT_EQ(12u, delegate->entries[0].final);
    EXPECT_FALSE(delegate->entries[0].cancellable);
    EXPECT_EQ("TrevSDK.Triangles.Data.MStlFileReader._ReadAllTriangles", delegate->entries[1].scope);
    EXPECT_EQ(12u, delegate->entries[1].maximum);
    EXPECT_EQ(12u, delegate->entries[1].final);
}
