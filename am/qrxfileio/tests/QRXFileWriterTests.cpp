#include "am/qrxdatabase/Database.h"
#include "am/qrxfileio/QRXFileWriter.h"

#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

TEST(QRXFileCompatibility, StartsAsTrevQRXAndTakesANewIdentity)
{
    TrevAM::QRXFileCompatibility compatibility;
    EXPECT_EQ(compatibility.GetProduct(), "TrevQRX_V_2_0");
    EXPECT_EQ(compatibility.GetMajor(), -1);
    EXPECT_EQ(compatibility.GetMinor(), -1);
    compatibility.IdentifyAs(TrevAM::QRXFileCompatibility::TrevQRX, 2, 0);
    EXPECT_EQ(compatibility.GetProduct(), "TrevQRX_V_2_0");
    EXPECT_EQ(compatibility.GetMajor(), 2);
    EXPECT_EQ(compatibility.GetMinor(), 0);
}

TEST(QRXFileWriter, ReportsFailureAndLeavesTheTargetAlone)
{
    TrevAM::Database database;
    database.AddPlatform();
    TrevAM::QRXFileWriter writer;
    writer.m_database = &database;

    std::string const missing = TrevTest::ScratchPath("missing.TrevQRX");
    EXPECT_FALSE(writer.WriteFile(missing));
    EXPECT_FALSE(std::filesystem::exists(missing));

    std::string const existing = TrevTest::ScratchPath("existing.TrevQRX");
    std::ofstream(existing) << "kept";
    EXPECT_FALSE(writer.WriteFile(existing));
    std::ifstream in(existing);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "kept");
}

} // namespace
