// Damaged packages of the 3MF reader's tests read as a platform: the reader warns of what it left out and
// refuses placements beyond the coordinate range.

#include "ThreeMFTestSupport.h"
#include "testsupport/RowName.h"

using namespace ThreeMFQrxTest;

namespace
{

struct PlatformRow
{
    std::string what; ///< the case of the 3MF reader's make_package.py
    bool read;        ///< whether the package reads
    std::string
        message; ///< the one warning of a package that reads, a piece of the error of one that does not
};

class DamagedPlatformPackage : public ::testing::TestWithParam<PlatformRow>
{
};

} // namespace

TEST_P(DamagedPlatformPackage, WarnsOrIsRefused)
{
    PlatformRow const& row = GetParam();
    std::string const path = TrevTest::ScratchPath(row.what + ".3mf");
    auto const made =
        TrevTest::RunTool(std::string(TrevTestPython3()) +
                          " " TREV_QRX_TEST_DIR "/../../3mf/tests/make_package.py " + row.what + " " + path);
    ASSERT_EQ(made.status, 0) << made.output;
    TrevAM::Database database;
    TrevAM::FileIO::Reader3MF reader;
    ASSERT_EQ(reader.Read(path, database), row.read);
    if (row.read)
    {
        ASSERT_EQ(reader.GetWarnings().size(), 1u);
        EXPECT_EQ(reader.GetWarnings().front().text, row.message);
        return;
    }
    ASSERT_FALSE(reader.GetErrors().empty());
    EXPECT_NE(reader.GetErrors().front().text.find(row.message), std::string::npos)
        << reader.GetErrors().front().text;
}

INSTANTIATE_TEST_SUITE_P(
    Packages, DamagedPlatformPackage,
    ::testing::Values(PlatformRow{"item-names-nothing", true,
                                  "build item 3 names object 7, which the model does not define: skipped"},
                      PlatformRow{"transform-huge", false,
                                  "build item 1 places its mesh outside the coordinate range"},
                      PlatformRow{"component-transform-huge", false,
                                  "a component of object 2 places its mesh outside the coordinate range"}),
    TrevTest::RowName{});
