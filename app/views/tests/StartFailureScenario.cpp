// The real program started where it cannot make its user data folder: it says why and ends with -1
// instead of aborting, and no window is shown.
#include "ProgramDriver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace ViewsTest
{
namespace
{

TEST(StartFailureScenario, AUserDataFolderThatCannotBeMadeEndsTheStartWithItsReason)
{
    bool shown = false;
    testing::internal::CaptureStderr();
    int const result = RunProgram([&](ProgramDriver&) { shown = true; }, {}, [](std::string const& dataFolder) {
        // A file where the program's folder would go.
        std::ofstream(dataFolder + "/Trevalis") << "not a folder\n";
    });
    std::string const said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(shown);
    EXPECT_NE(said.find("Error: couldn't start TrevBuilder: Could not create the user data folder"), std::string::npos)
        << said;
}

} // namespace
} // namespace ViewsTest
