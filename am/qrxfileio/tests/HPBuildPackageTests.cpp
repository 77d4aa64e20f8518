/*
 * Builds a small platform of sliced and unsliced parts, turns it into a print package and inspects
 * the resulting tickets and zip archive. SlicedPlatform supplies the database, a BuildPackage is
 * made from its platform, the layer thickness is set on the build ticket, and BuildPackageWrite
 * then writes the file. Python scripts run through RunPython open the archive and print what they
 * find, which is compared as text. Separate tests cover the SVG layer writer, the identity texts,
 * refused input, model names and the removal of working files.
 */
#include "am/common/properties/PersistentProperties.h"
#include "am/common/properties/PersistentProperty.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxfileio/HPBuildPackage.h"
#include "common/filesystem/TemporaryDirectory.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/sliceprimitives/M2DSlicePrimitiveUtilities.h"
#include "testsupport/Scratch.h"
#include "triangles/data/mesh/MStlBase.h"

#include <gtest/gtest.h>

#include <limits>

#include <filesystem>
#include <memory>

using namespace TrevAM;
namespace fs = std::filesystem;

namespace
{

// Asks the shell through its built-in command -v, which exits with 0 when the name can be run.
bool HaveTool(char const* name)
{
    return TrevTest::RunTool(std::string("command -v ") + name).status == 0;
}

// Stores the program as a scratch file, which avoids quoting it for the shell. The arguments do go
// through the shell, so callers put paths in single quotes. A failing script is recorded without
// ending the test, and its output is still returned for the caller's comparison.
std::string RunPython(std::string const& program, std::string const& arguments)
{
    std::string const path = TrevTest::ScratchPath("check.py");
    TrevTest::WriteBytes(path, program);
    TrevTest::CommandResult const run =
        TrevTest::RunTool(std::string(TrevTestPython3()) + " '" + path + "' " + arguments);
    EXPECT_EQ(run.status, 0) << run.output;
    return run.output;
}

/// Three slices, each a 10 mm square (the ring order of the edge-case example) with a 4 mm hole.
M2DSliceStack* SquareStack(std::int64_t offset = 0)
{
    // The caller receives a raw pointer and has to place it: the SVG test puts it in a unique_ptr,
    // the others hand it to SetSliceStack.
    auto* stack = new M2DSliceStack();
    // Lengths are in units of 10000 to the millimetre, so the slices lie at 0.1, 0.2 and 0.3 mm.
    for (long z : {1000L, 2000L, 3000L})
    {
        M2DSlice* slice = stack->AddSlicePosition(z);
        auto border = slice->GetBorderUpdate();
        M2DSliceContour* outer = border->AddNewContour();
        // The offset moves the outer ring along x and leaves the hole where it is. That is enough
        // to push coordinates to the edge of the 32-bit range or past it.
        for (auto [x, y] :
             {std::pair<std::int64_t, std::int64_t>{0, 0}, {0, 100000}, {100000, 100000}, {100000, 0}})
            outer->AppendPoint(x + offset, y);
        outer->SetClosed(true);
        // This flag decides the type written to the SVG: true gives Contour, false gives Hole.
        outer->SetOuter(true);
        M2DSliceContour* hole = border->AddNewContour();
        M2DSliceUtilities::CreateRectangle(*hole, 30000, 30000, 70000, 70000);
        hole->SetOuter(false);
    }
    return stack;
}

// Holds three instances of two unique parts: the sliced part twice, the second time moved, and a
// part without layers. Both parts are called Bracket, so file names cannot be told apart by part
// name alone.
struct SlicedPlatform
{
    SlicedPlatform()
    {
        sliced = database.AddUniquePart();
        sliced->SetName("Bracket");
        sliced->SetSliceStack(SquareStack(), true);
        // Differs on purpose from the 0.1 mm spacing of the slices, so a test can tell which
        // source the model ticket used.
        sliced->GetQRXProperties()->SetProperty<double>(HP::Properties::SliceThickness, 0.08);
        plain = database.AddUniquePart();
        plain->SetName("Bracket");
        platform = database.AddPlatform();
        platform->AddPartInstance(sliced);
        PartInstance* moved = platform->AddPartInstance(sliced);
        MMTransformMatrix position;
        // 250000 units are 25 mm, the number expected in the transformation text of the second
        // part.
        position.MakeTranslation(MMPoint3d<double>(250000, 0, 0));
        moved->SetPosition(position);
        platform->AddPartInstance(plain);
    }
    // Declared first and therefore destroyed last, after the shared pointers to its parts and
    // platform have been released.
    Database database;
    std::shared_ptr<UniquePart> sliced, plain;
    std::shared_ptr<Platform> platform;
};

} // namespace

// A layer file written on its own carries the Inkscape annotations unless they are switched off: the
// page box, a layer per slice, and outlines drawn green and holes red.
TEST(HPSliceSVG, InkscapeAnnotationsUnlessSwitchedOff)
{
    std::unique_ptr<M2DSliceStack> const stack(SquareStack());
    // Prints one line for the page, one for the groups and one for the shapes of the first group.
    // A missing attribute prints as None and a missing namedview as False, so the same program
    // serves both the annotated and the bare file.
    std::string const program =
        "import sys, xml.etree.ElementTree as ET\n"
        "S, I = '{http://www.w3.org/2000/svg}', '{http://www.inkscape.org/namespaces/inkscape}'\n"
        "D = '{http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd}'\n"
        "s = ET.parse(sys.argv[1]).getroot()\n"
        "view = s.find(D + 'namedview')\n"
        "print(s.get('width'), s.get('height'), s.get('viewBox'), view is not None and view.get(I + "
        "'document-units'))\n"
        "g = s.findall(S + 'g')\n"
        "print([(x.get(I + 'label'), x.get(I + 'groupmode'), x.get('id'), x.get(S + 'z_start'), x.get(S + "
        "'z_end')) "
        "for x in g])\n"
        "print([(p.get('style'), p.get(S + 'type')) for p in g[0]])\n";
    std::string const annotated = TrevTest::ScratchPath("annotated.svg");
    ASSERT_TRUE(HP::WriteSVGFile(annotated, *stack, HP::SVG_WriteOptions{}));
    // Labels and ids count from 1, while z_start and z_end hold the slice index from 0 and not the
    // height.
    EXPECT_EQ(RunPython(program, "'" + annotated + "'"),
              "200mm 300mm 0 0 200 300 mm\n"
              "[('Layer 1', 'layer', 'layer1', '0', '0'), ('Layer 2', 'layer', 'layer2', '1', '1'), "
              "('Layer 3', 'layer', 'layer3', '2', '2')]\n"
              "[('fill:none;stroke:green;stroke-opacity:1;stroke-width:0.1', 'Contour'), "
              "('fill:none;stroke:red;stroke-opacity:1;stroke-width:0.1', 'Hole')]\n");
    HP::SVG_WriteOptions plain;
    plain.inkscape = false;
    // 100.5 has an exact float value and prints unchanged, while the height 50.0 loses its
    // decimals and becomes 50mm.
    plain.pageWidth = 100.5f;
    plain.pageHeight = 50.0f;
    std::string const bare = TrevTest::ScratchPath("bare.svg");
    ASSERT_TRUE(HP::WriteSVGFile(bare, *stack, plain));
    // The z_start, z_end and type attributes stay without the annotations, since they do not
    // belong to the Inkscape namespace. View box, labels, ids and styles go.
    EXPECT_EQ(RunPython(program, "'" + bare + "'"),
              "100.5mm 50mm None False\n"
              "[(None, None, None, '0', '0'), (None, None, None, '1', '1'), (None, None, None, '2', '2')]\n"
              "[(None, 'Contour'), (None, 'Hole')]\n");
}

TEST(HPBuildPackage, IdentityTexts)
{
    struct Case
    {
        std::string in, out;
    };
    // Braces are dropped only as a matching pair around a 36-character GUID, that is 32 digits and
    // 4 hyphens. The last case has 37 characters between its braces and stays as it is, like the
    // two with mixed brackets and the plain name.
    for (Case const& c :
         {Case{"{01234567-89AB-CDEF-0123-456789ABCDEF}", "01234567-89AB-CDEF-0123-456789ABCDEF"},
          Case{"01234567-89AB-CDEF-0123-456789ABCDEF", "01234567-89AB-CDEF-0123-456789ABCDEF"},
          Case{"SomeID", "SomeID"},
          Case{"(01234567-89AB-CDEF-0123-456789ABCDEF}", "(01234567-89AB-CDEF-0123-456789ABCDEF}"},
          Case{"{01234567-89AB-CDEF-0123-456789ABCDEF)", "{01234567-89AB-CDEF-0123-456789ABCDEF)"},
          Case{"{01234567-89AB-CDEF-0123-456789ABCDEF0}", "{01234567-89AB-CDEF-0123-456789ABCDEF0}"}})
        EXPECT_EQ(HP::ConvertIDString(c.in), c.out) << c.in;
}

TEST(HPBuildPackage, TicketsFollowThePlatform)
{
    SlicedPlatform build;
    HP::BuildPackage const package(build.platform.get());
    // Two instances share the sliced part and so share one model ticket; the part without layers
    // gets none.
    ASSERT_EQ(package.GetModelTickets().size(), 1u);
    HP::ModelTicket const* model = package.GetRelatedModelTicket(build.sliced.get());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(package.GetRelatedModelTicket(build.plain.get()), nullptr);
    EXPECT_DOUBLE_EQ(model->model_slice_height, 0.08);
    // A GUID text without braces has 36 characters; with them it would be 38.
    EXPECT_EQ(model->model_id.size(), 36u);
    HP::BuildTicket const& ticket = package.GetBuildTicket();
    // Build parts stand for instances and follow the platform's order, so index 1 is the moved one
    // and index 2 the part without layers.
    ASSERT_EQ(ticket.parts.size(), 3u);
    EXPECT_EQ(ticket.parts[0].model, "Models\\2D\\Bracket.svg");
    EXPECT_EQ(ticket.parts[1].model_ticket, "Models\\2D\\Bracket.xml");
    // The part without layers gets a file name of its own; it is not in the archive.
    EXPECT_EQ(ticket.parts[2].model, "Models\\2D\\Bracket.svg");
    // Sixteen numbers row by row, with the translation at the end of the first row: 250000 / 10000
    // = 25.
    EXPECT_EQ(ticket.parts[1].model_xform_2D, "1, 0, 0, 25, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1");
    EXPECT_EQ(ticket.GetRelatedPart(build.platform->GetPartInstanceList()[1].get()), &ticket.parts[1]);

    // Without the property the stack's slice thickness counts.
    build.sliced->GetQRXProperties()->RemoveProperty(HP::Properties::SliceThickness, true);
    // A second package is needed because the first already holds its slice height as a plain
    // number, 0.08.
    HP::BuildPackage const fallback(build.platform.get());
    EXPECT_DOUBLE_EQ(fallback.GetModelTickets()[0].model_slice_height,
                     static_cast<double>(build.sliced->GetSliceStack()->GetSliceThickness()) / 10000.0);
}

TEST(HPBuildPackage, TheArchiveHoldsTicketsLayersAndThumbnails)
{
    SlicedPlatform build;
    HP::BuildPackage package(build.platform.get());
    package.GetBuildTicket().layer_thickness = 0.08;
    std::string const archive = TrevTest::ScratchPath("build.zip");
    ASSERT_TRUE(HP::BuildPackageWrite(&package, {archive}).Write());
    // Neither the partial file nor the folder TempArchive may be left beside a finished archive.
    EXPECT_FALSE(fs::exists(archive + ".partial"));
    EXPECT_FALSE(fs::exists(fs::path(archive).parent_path() / "TempArchive"));

    std::string const folder = TrevTest::ScratchPath("unpacked");
    // The script creates this folder with os.makedirs, which raises an error when it already
    // exists.
    fs::remove_all(folder);
    // Four backslashes here become two in the Python source and one in the entry name, as in
    // Models\2D/Bracket.svg. The script also unpacks the entries itself, turning both kinds of
    // separator into underscores, so the later checks find flat names such as
    // Models_2D_Bracket.svg. In the expected text the entry list is printed in Python's escaped
    // form with a doubled backslash, while the model path is printed plainly with single ones. The
    // None in front comes from testzip and means that no entry failed its checksum.
    EXPECT_EQ(
        RunPython(
            "import sys, zipfile, os, xml.etree.ElementTree as ET\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "print(z.testzip(), z.namelist(), z.getinfo('Thumbnails\\\\2D/Bracket.jpg').file_size)\n"
            "b = ET.fromstring(z.read('Build/Build.xml'))\n"
            "print(b.tag, b.get('unit'), b.findtext('layer_thickness'), b.findtext('materials/material'),"
            " len(b.findall('parts/part')), b.find('parts/part').findtext('model'))\n"
            "m = ET.fromstring(z.read('Models\\\\2D/Bracket.xml'))\n"
            "print(m.tag, m.findtext('model_format'), m.findtext('model_slice_height'))\n"
            "s = ET.fromstring(z.read('Models\\\\2D/Bracket.svg'))\n"
            "ns = {'s': 'http://www.w3.org/2000/svg'}\n"
            "g = s.findall('s:g', ns)\n"
            "z_ = '{http://www.w3.org/2000/svg}z_start'\n"
            "print(s.get('width'), len(g), [x.get(z_) for x in g],"
            " [(p.get('{http://www.w3.org/2000/svg}type'), p.get('points')) for p in g[0]])\n"
            "os.makedirs(sys.argv[2])\n"
            "for n in z.namelist():\n"
            "    open(os.path.join(sys.argv[2], n.replace('\\\\', '_').replace('/', '_')), "
            "'wb').write(z.read(n))\n",
            "'" + archive + "' '" + folder + "'"),
        "None ['Build/Build.xml', 'Models\\\\2D/Bracket.svg', 'Models\\\\2D/Bracket.xml', "
        "'Thumbnails\\\\2D/Bracket.jpg'] 0\n"
        "build mm 0.080000 HP_PA12 3 Models\\2D\\Bracket.svg\n"
        "model image/hp3d+svg 0.08000000\n"
        "200mm 3 ['0', '1', '2'] [('Contour', '0,0 0,10 10,10 10,0'), ('Hole', '3,3 3,7 7,7 7,3')]\n");
    for (char const* file : {"Build_Build.xml", "Models_2D_Bracket.xml", "Models_2D_Bracket.svg"})
    {
        TrevTest::CommandResult const lint =
            TrevTest::RunTool("xmllint --noout '" + folder + "/" + file + "'");
        EXPECT_EQ(lint.status, 0) << file << lint.output;
    }
    std::string const svg = folder + "/Models_2D_Bracket.svg";
    // Rendering is an extra check for machines that have the tool; the skip at the end reports its
    // absence.
    if (HaveTool("rsvg-convert"))
    {
        TrevTest::CommandResult const render =
            TrevTest::RunTool("rsvg-convert -o '" + folder + "/layers.png' '" + svg + "'");
        EXPECT_EQ(render.status, 0) << render.output;
    }
    // The shapely check runs only where that module is installed. It recomputes the area per layer
    // from the written points: 10 x 10 for the outline less 4 x 4 for the hole gives 84.
    if (RunPython("import importlib.util; print(importlib.util.find_spec('shapely') is not None)\n", "") ==
        "True\n")
        EXPECT_EQ(
            RunPython(
                "import sys, xml.etree.ElementTree as ET\n"
                "from shapely.geometry import Polygon\n"
                "s = ET.parse(sys.argv[1]).getroot()\n"
                "for g in s.findall('{http://www.w3.org/2000/svg}g'):\n"
                "    area = 0.0\n"
                "    for p in g:\n"
                "        poly = Polygon([tuple(map(float, q.split(','))) for q in p.get('points').split()])\n"
                "        area += poly.area if p.get('{http://www.w3.org/2000/svg}type') == 'Contour' else "
                "-poly.area\n"
                "    print('%.4f' % area)\n",
                "'" + svg + "'"),
            "84.0000\n84.0000\n84.0000\n");
    // GTEST_SKIP returns from the test, so it has to come last; placed earlier it would cut off
    // the checks above.
    if (!HaveTool("rsvg-convert"))
        GTEST_SKIP() << "rsvg-convert is missing: the layers were not rendered";
}

TEST(HPBuildPackage, PlatformsWithoutLayersGiveOnlyTheBuildTicket)
{
    SlicedPlatform build;
    // Takes the layers away again, so no part of the platform has a model, layer file or thumbnail
    // to contribute.
    build.sliced->SetSliceStack(nullptr, false);
    HP::BuildPackage package(build.platform.get());
    package.GetBuildTicket().layer_thickness = 0.1;
    std::string const archive = TrevTest::ScratchPath("build.zip");
    ASSERT_TRUE(HP::BuildPackageWrite(&package, {archive}).Write());
    EXPECT_EQ(RunPython("import sys, zipfile\nprint(zipfile.ZipFile(sys.argv[1]).namelist())\n",
                        "'" + archive + "'"),
              "['Build/Build.xml']\n");
}

TEST(HPBuildPackage, UnfitPackagesWriteNoArchive)
{
    struct Case
    {
        char const* what;
        double thickness;
        std::int64_t offset;
    };
    // The first three cases vary the thickness with a fitting outline. The last has a valid
    // thickness, but its x values start at 3000000000, above the 32-bit maximum of 2147483647.
    for (Case const& c :
         {Case{"no layer thickness", 0.0, 0}, Case{"negative thickness", -0.1, 0},
          Case{"thickness not finite", NAN, 0}, Case{"coordinate beyond 32 bits", 0.1, 3000000000LL}})
    {
        SlicedPlatform build;
        build.sliced->SetSliceStack(SquareStack(c.offset), true);
        HP::BuildPackage package(build.platform.get());
        package.GetBuildTicket().layer_thickness = c.thickness;
        std::string const archive = TrevTest::ScratchPath("build.zip");
        EXPECT_FALSE(HP::BuildPackageWrite(&package, {archive}).Write()) << c.what;
        EXPECT_FALSE(fs::exists(archive)) << c.what;
        // A refused write has to clear up its unfinished file too, not just withhold the final
        // name.
        EXPECT_FALSE(fs::exists(archive + ".partial")) << c.what;
    }
    // The 32-bit range itself fits, down to its lowest value.
    SlicedPlatform build;
    // The outline then runs from -2147483648 to -2147383648 in x, both still within 32 bits.
    build.sliced->SetSliceStack(SquareStack(std::numeric_limits<std::int32_t>::min()), true);
    HP::BuildPackage package(build.platform.get());
    package.GetBuildTicket().layer_thickness = 0.1;
    std::string const archive = TrevTest::ScratchPath("build-at-limit.zip");
    EXPECT_TRUE(HP::BuildPackageWrite(&package, {archive}).Write());
    EXPECT_TRUE(fs::exists(archive));
}

TEST(HPBuildPackage, ModelNamesBecomeSafeAndUnique)
{
    SlicedPlatform build;
    build.plain->SetSliceStack(SquareStack(), true);
    // Differs from Bracket only in case, which would collide on a file system that ignores case.
    // The part keeps its own spelling and gains a suffix: bracket_1.
    build.plain->SetName("bracket");
    auto evil = build.database.AddUniquePart();
    // Only the last piece of this name may reach the archive, so the entry becomes x.svg inside
    // the models folder.
    evil->SetName("../../etc/x");
    evil->SetSliceStack(SquareStack(), true);
    build.platform->AddPartInstance(evil);
    HP::BuildPackage package(build.platform.get());
    package.GetBuildTicket().layer_thickness = 0.1;
    std::string const archive = TrevTest::ScratchPath("build.zip");
    ASSERT_TRUE(HP::BuildPackageWrite(&package, {archive}).Write());
    EXPECT_EQ(RunPython("import sys, zipfile\nprint([n for n in zipfile.ZipFile(sys.argv[1]).namelist() if "
                        "n.endswith('.svg')])\n",
                        "'" + archive + "'"),
              "['Models\\\\2D/Bracket.svg', 'Models\\\\2D/bracket_1.svg', 'Models\\\\2D/x.svg']\n");
    // The ticket has to name the same files as the archive entries, suffix included. Indexes 0 and
    // 1 are the two instances of the first part, so the renamed part is at 2 and the added one at
    // 3.
    EXPECT_EQ(package.GetBuildTicket().parts[2].model, "Models\\2D\\bracket_1.svg");
    EXPECT_EQ(package.GetBuildTicket().parts[3].model, "Models\\2D\\x.svg");
}

// The package is made in a working folder of the temporary folder, which goes once the archive is written.
TEST(HPBuildPackage, TheWorkingFolderGoesWithTheWrite)
{
    auto const entries = [] {
        TrevSDK::FileIO::FileSystem::TemporaryDirectory const temporary;
        std::size_t n = 0;
        // Counts direct children without descending, which is enough to notice a folder left
        // behind.
        for ([[maybe_unused]] auto const& entry : fs::directory_iterator(temporary.GetPath()))
            ++n;
        return n;
    };
    SlicedPlatform build;
    HP::BuildPackage package(build.platform.get());
    package.GetBuildTicket().layer_thickness = 0.1;
    // Taken after the package is made, so the comparison covers the write alone.
    std::size_t const before = entries();
    std::string const archive = TrevTest::ScratchPath("working.zip");
    ASSERT_TRUE(HP::BuildPackageWrite(&package, {archive}).Write());
    EXPECT_TRUE(fs::exists(archive));
    EXPECT_EQ(entries(), before);
}
