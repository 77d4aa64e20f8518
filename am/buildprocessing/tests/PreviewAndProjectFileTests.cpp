// The operator's print preview read back as a QRX project, and a platform saved as a QRX project and
// reopened giving the same G-code.

#include "BuildProcessingTestSupport.h"

#include "am/qrxfileio/FileIO.h"
#include "am/qrxfileio/QRXFileReader.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "testsupport/WithoutDates.h"

#include <cstdio>
#include <iomanip>
#include <set>
#include <sstream>

namespace
{

using namespace BuildProcessingTest;

/// The heights (mm, four decimals) of the layers in which Printrun's gcoder finds extrusion; empty
/// when gcoder is missing.
std::set<std::string> GcoderHeights(std::string const& path)
{
    std::string const script = std::string(BUILDPROCESSING_TEST_DIR) + "/scripts/check_operator_gcode.py";
    auto const result = TrevTest::RunTool(std::string(TrevTestPython3()) + " '" + script + "' '" + path +
                                          "' --box 0,200,0,200,0,200 --heights");
    std::set<std::string> heights;
    if (result.status == 2)
        return heights;
    EXPECT_EQ(result.status, 0) << result.output;
    auto const at = result.output.find("heights=");
    if (at == std::string::npos)
        return heights;
    std::istringstream in(result.output.substr(at + 8));
    std::string z;
    while (std::getline(in, z, ','))
        if (auto const end = z.find_first_of(" \n"); end != 0)
            heights.insert(z.substr(0, end));
    return heights;
}

/// The heights of every layer of every slice stack the database's platforms show.
std::set<std::string> PreviewHeights(TrevAM::Database const& database)
{
    double const perMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    std::set<std::string> heights;
    for (auto const& platform : database.m_platforms)
        for (auto const& instance : platform->GetPartInstanceList())
        {
            M2DSliceStack const* stack = instance->GetUniquePart()->GetSliceStack();
            if (stack == nullptr)
                continue;
            for (unsigned long i = 0; i < stack->GetNumSlices(); ++i)
            {
                std::ostringstream z;
                z << std::fixed << std::setprecision(4) << double(stack->GetSliceZPosition(i)) / perMm;
                heights.insert(z.str());
            }
        }
    return heights;
}

using TrevTest::WithoutDates;

std::string RunJob(Build& build, std::string const& name)
{
    auto record = std::make_shared<Record>();
    std::string const gcode = TrevTest::ScratchPath(name);
    auto op = build.Operator(record, gcode);
    EXPECT_NO_THROW(op->Operate()) << (record->errors.empty() ? "" : record->errors[0]);
    std::string const text = TrevTest::ReadBytes(gcode);
    std::remove(gcode.c_str());
    return WithoutDates(text);
}

TEST(PrintPreview, ReadsBackWithTheLayerHeightsOfTheGcode)
{
    Build build;
    build.Slicing().ExportTrevQRXSlices = true;
    build.AddBoxPart("cube", 90, 90, 0, 110, 110, 4);
    build.AddBoxPart("tower", 40, 40, 0, 50, 50, 6);
    auto record = std::make_shared<Record>();
    std::string const gcode = TrevTest::ScratchPath("previewed.gcode");
    std::string const preview = TrevTest::ScratchPath("preview.TrevQRX");
    std::remove(preview.c_str());
    auto op = build.Operator(record, gcode);
    op->SetOutputTrevQRXSlicesFilePath(preview);
    ASSERT_NO_THROW(op->Operate()) << (record->errors.empty() ? "" : record->errors[0]);
    EXPECT_EQ(TrevTest::RunTool("unzip -tq '" + preview + "'").status, 0);

    TrevAM::Database read;
    TrevAM::QRXFileReader reader;
    reader.m_database = &read;
    ASSERT_TRUE(reader.ReadFile(preview)) << reader.GetResult();
    ASSERT_EQ(read.m_platforms.size(), 1u);
    ASSERT_GE(read.m_platforms[0]->GetNumPartInstances(), 1u);
    EXPECT_EQ(read.m_platforms[0]->GetPartInstanceList()[0]->GetName(), "PartsAndSupport");
    for (auto const& instance : read.m_platforms[0]->GetPartInstanceList())
        EXPECT_EQ(instance->GetUniquePart()->GetStl(), nullptr) << instance->GetName();
    std::set<std::string> const previewHeights = PreviewHeights(read);
    EXPECT_EQ(previewHeights.size(), 30u); // 6 mm in 0.2 mm layers
    std::set<std::string> const gcodeHeights = GcoderHeights(gcode);
    if (gcodeHeights.empty())
        GTEST_SKIP() << "Printrun's gcoder is not available";
    EXPECT_EQ(previewHeights, gcodeHeights);
}

TEST(ProjectFile, APlatformSavedAndReopenedGivesTheSameGcode)
{
    Build saved;
    saved.AddBoxPart("cube", 90, 90, 0, 110, 110, 4);
    TrevAM::PartInstance* turned = saved.AddBoxPart("bar", 30, 40, 0, 60, 50, 3);
    turned->Rotate(0, 0, 30, MMPoint3dIntegerTypes<long>(Mm(45), Mm(45), 0));
    std::string const qrx = TrevTest::ScratchPath("job.TrevQRX");
    ASSERT_TRUE(TrevAM::FileIO::WriteTrevQRX(qrx, saved.database));

    Build reopened;
    reopened.database.m_platforms.clear();
    std::int32_t result = -1;
    ASSERT_TRUE(TrevAM::FileIO::ReadTrevQRX(qrx, reopened.database, &result)) << result;
    ASSERT_EQ(reopened.database.m_platforms.size(), 1u);
    reopened.platform = reopened.database.m_platforms[0];
    ASSERT_EQ(reopened.platform->GetNumPartInstances(), 2u);

    std::string const first = RunJob(saved, "saved.gcode");
    std::string const second = RunJob(reopened, "reopened.gcode");
    EXPECT_GT(first.size(), 1000u);
    EXPECT_TRUE(first == second) << "the reopened project gives other G-code";
    std::remove(qrx.c_str());
}

} // namespace
