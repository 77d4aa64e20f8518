#pragma once
// The user data folder of the application context that a test makes through the Qt side.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace CoreQtTest
{

inline std::string TestDataFolder()
{
    char const* scratch = std::getenv("TEST_TMPDIR");
    std::string folder = std::string(scratch != nullptr && *scratch != '\0' ? scratch : "/tmp") + "/context-data";
    if (auto const* info = ::testing::UnitTest::GetInstance()->current_test_info())
        folder += std::string(".") + info->test_suite_name() + "." + info->name();
    return folder;
}

} // namespace CoreQtTest
