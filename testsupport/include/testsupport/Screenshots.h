#pragma once

// Where the view tests leave their pictures, so that a person can look at what the checks saw.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace TrevTest
{

/// The folder of the screenshots: TREV_SCREENSHOT_DIR, or "screenshots" in the test's build folder. It is made
/// when missing.
inline std::string ScreenshotFolder()
{
    char const* folder = std::getenv("TREV_SCREENSHOT_DIR");
    std::filesystem::path const path = folder != nullptr && *folder != '\0'
                                           ? std::filesystem::path(folder)
                                           : std::filesystem::path(TREV_TEST_BINARY_DIR) / "screenshots";
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    return path.string();
}

/// A PNG path named after the running test and `name`, such as "Suite.Test.name.png".
inline std::string ScreenshotPath(std::string const& name)
{
    auto const* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string stem = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "test";
    for (char& c : stem)
        if (c == '/')
            c = '_';
    return ScreenshotFolder() + "/" + stem + "." + name + ".png";
}

} // namespace TrevTest
