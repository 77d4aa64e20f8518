// The mark of a part too large for the printer: set while the part exceeds the selected platform, in the
// placement's words, and gone once the part is scaled to fit or a larger printer is chosen.
#include "OperationsFixture.h"

#include "app/operations/OperationStlImport.h"
#include "app/operations/OversizedPartMarks.h"

#include <gtest/gtest.h>

namespace
{

struct Marks : OperationsTest::OperationsFixture
{
    std::shared_ptr<Part> ImportCube()
    {
        StlImporter importer(parts, operations, logger, false);
        importer.ImportStl(OperationsTest::Fixture("cube_ascii.stl"));
        RunAll();
        return parts.GetAllParts().back();
    }
    /// The 10 mm cube scaled to `x` by `y` by `z` mm.
    static void Size(Part& part, double x, double y, double z)
    {
        MMTransformMatrix scale;
        scale.MakeScale3D(x / 10.0, y / 10.0, z / 10.0);
        part.SetTransformToWorld(scale);
    }
};

TEST_F(Marks, APartTooLargeIsMarkedWhileItExceedsThePlatform)
{
    OversizedPartMarks marks(parts);
    std::shared_ptr<Part> const part = ImportCube();
    EXPECT_EQ(part->GetOversize(), "") << "no printer chosen yet";
    PlatformInfo const printer{{0, 240, 0, 245, 0, 235}};
    marks.SetPlatform(printer);
    EXPECT_EQ(part->GetOversize(), "") << "a 10 mm cube fits";

    struct Row
    {
        char const* what;
        double x, y, z;
        char const* mark;
    };
    Row const rows[] = {
        {"too tall", 240, 239, 280, "280 mm tall, 45 mm more than the printer's 235 mm"},
        {"scaled to fit", 192, 191.2, 224, ""},
        {"too wide and deep", 300, 400, 10,
         "300 mm wide, 60 mm more than the printer's 240 mm; 400 mm deep, 155 mm more than the printer's 245 "
         "mm"},
        {"exactly the volume", 240, 245, 235, ""},
    };
    for (Row const& row : rows)
    {
        Size(*part, row.x, row.y, row.z);
        EXPECT_EQ(part->GetOversize(), row.mark) << row.what;
    }

    // The platform changes: a larger printer takes the mark away, a smaller one brings it back, no printer
    // marks nothing.
    Size(*part, 240, 239, 280);
    marks.SetPlatform(PlatformInfo{{0, 300, 0, 300, 0, 300}});
    EXPECT_EQ(part->GetOversize(), "");
    marks.SetPlatform(printer);
    EXPECT_EQ(part->GetOversize(), "280 mm tall, 45 mm more than the printer's 235 mm");
    marks.SetPlatform(PlatformInfo{});
    EXPECT_EQ(part->GetOversize(), "");

    // A part added later is marked at once.
    marks.SetPlatform(PlatformInfo{{0, 5, 0, 5, 0, 5}});
    std::shared_ptr<Part> const added = ImportCube();
    EXPECT_EQ(added->GetOversize(),
              "10 mm wide, 5 mm more than the printer's 5 mm; 10 mm deep, 5 mm more than the printer's 5 mm; "
              "10 mm tall, 5 mm more than the printer's 5 mm");
}

} // namespace
