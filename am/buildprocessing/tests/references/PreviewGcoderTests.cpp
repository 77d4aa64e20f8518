// The operator's print preview read back as a QRX project shows the layer heights in which Printrun's
// gcoder finds extrusion in the G-code.

#include "PreviewHeights.h"

#include "am/qrxfileio/QRXFileReader.h"

#include <cstdio>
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

TEST(PrintPreview, ReadsBackWithTheLayerHeightsGcoderFindsInTheGcode)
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

    TrevAM::Database read;
    TrevAM::QRXFileReader reader;
    reader.m_database = &read;
    ASSERT_TRUE(reader.ReadFile(preview)) << reader.GetResult();
    std::set<std::string> const previewHeights = PreviewHeights(read);
    std::set<std::string> const gcodeHeights = GcoderHeights(gcode);
    if (gcodeHeights.empty())
        FAIL() << "Printrun's gcoder is not available (bench/references/run.sh installs printcore)";
    EXPECT_EQ(previewHeights, gcodeHeights);
}
} // namespace
