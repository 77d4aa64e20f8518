// Damaged slice stacks that python3 builds: reading fails with a message.

#include "ThreeMFTestSupport.h"
#include "testsupport/RowName.h"

using namespace ThreeMFQrxTest;

namespace
{

// Drives one parameterised check from a table: each row names a package for make_slice_3mf.py to
// build, and the reader must refuse it with an error that holds the row's text. The builder's exit
// status is checked before the read, and the search looks at the first recorded error alone.
struct HostileRow
{
    std::string what;    ///< the case of make_slice_3mf.py
    std::string message; ///< a piece of the reader's error
};

class HostileSlices : public ::testing::TestWithParam<HostileRow>
{
};

} // namespace

TEST_P(HostileSlices, ReadFailsWithMessage)
{
    std::string const path = TrevTest::ScratchPath(GetParam().what + ".3mf");
    auto const made = MakeSlice3mf(GetParam().what, path);
    // A builder that failed could leave nothing to read, and Read would then return false for the
    // wrong reason.
    ASSERT_EQ(made.status, 0) << made.output;
    TrevAM::Database database;
    TrevAM::FileIO::Reader3MF reader;
    EXPECT_FALSE(reader.Read(path, database));
    // Guards the front() calls below, which are undefined on an empty list.
    ASSERT_FALSE(reader.GetErrors().empty());
    EXPECT_NE(reader.GetErrors().front().text.find(GetParam().message), std::string::npos)
        << reader.GetErrors().front().text;
}

INSTANTIATE_TEST_SUITE_P(Packages, HostileSlices,
                         ::testing::Values(HostileRow{"ztop-down", "not above"}, HostileRow{"ztop-equal", "not above"},
                                           HostileRow{"sliceref-self", "names the part it sits in"},
                                           HostileRow{"sliceref-chain", "refers on to others"},
                                           HostileRow{"binary-past-end", "past the end"},
                                           HostileRow{"coordinate-huge", "outside the coordinate range"},
                                           HostileRow{"ztop-text", "is not a number"}),
                         TrevTest::RowName{});
