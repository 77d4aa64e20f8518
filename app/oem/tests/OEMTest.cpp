#include "app/oem/OEM.h"

#include <gtest/gtest.h>

TEST(OEMTest, UserDataFolderNameIsTheEditions)
{
    EXPECT_EQ(OEM::_GetUserDataFolderName(), "NordaxBuilder");
}

TEST(OEMTest, UnknownModelsHaveNoFeed)
{
    for (char const* model : {"", "unknown printer", "NORDAX"})
        EXPECT_EQ(OEM::_GetVersionUpdateURL(model), "") << model;
}
