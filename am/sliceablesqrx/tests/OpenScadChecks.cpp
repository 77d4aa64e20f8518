// Assemblies checked against OpenSCAD's CSG of the same meshes: its cut of the solid at a height goes
// out as SVG, and shapely (neither written here) measures it against our slice of the assembly.

#include "SliceablesTestSupport.h"

#include "am/assemblies/Assembly.h"
#include "am/assemblies/AssemblyComponent.h"
#include "am/assemblies/AssemblyStlDependency.h"
#include "am/assemblies/LabelUtilities.h"
#include "am/common/objects/PropertyNames.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/sliceablesqrx/SliceableAssembly.h"
#include "testsupport/Command.h"
#include "triangles/io/MStlBaseFileUtilities.h"
#include "triangles/primitives/ConesAndCylinders.h"
#include "triangles/primitives/Spheres.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace TrevAM;
using namespace SliceablesTest;
using Mode = AssemblyComponentBuildMode;
namespace Primitives = TrevSDK::Triangles::Primitives;

namespace
{
// Uses the directory named by TEST_TMPDIR if set, else the system's temporary one. Creating a
// folder that already exists is not an error, so this can be called for each file. Names are not
// made unique here: the same name gives the same path, and a later write replaces the earlier
// file.
std::string Scratch(std::string const& name)
{
    char const* dir = std::getenv("TEST_TMPDIR");
    std::filesystem::path const base = dir != nullptr ? dir : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(base / "openscad");
    return (base / "openscad" / name).string();
}

// Label meshes: a box from (x, 2 mm) to (x + 2 mm, 8 mm), 12 mm tall, x in millimetres from the text.
class BoxLabels : public LabelUtilities::ITextToStlOperator
{
public:
    // The text counts whole millimetres: "9" becomes a box from x = 90000 to 110000. At 12 mm it
    // is taller than the 10 mm cube, so a cut at any height within the cube also meets the label.
    bool Operate(std::string const& text, Label const&, MStlBase& mesh) override
    {
        long const x = std::stol(text) * 10000;
        AddBox(mesh, x, 20000, 0, x + 20000, 80000, 120000);
        return true;
    }
};

// One fixture: what is added to the part with the 10 mm main cube, the CSG of the same meshes, and
// the heights (mm) at which both are cut.
struct CsgCase
{
    // Shown on failure and also hashed into the scratch file names, so each case needs its own
    // wording to keep its files apart.
    char const* what;
    // Builds the sub-tree into the part; names every mesh it adds as a file, to be imported by the CSG.
    std::function<void(AssemblyStlDependency&, std::function<std::string(MStlBase const&)> const&)> build;
    // The CSG over "main" (the main cube's file) and the files the builder returned, in order.
    std::function<std::string(std::string const& main, std::vector<std::string> const& files)> csg;
    // The scad, svg and script files are written again for each height, while the meshes are saved
    // once per case.
    std::vector<double> heights;
    bool areas = false;   // measure the core areas instead of the border
    int component = -1;   // with perComponent: measure that component's target; -1: one target
};

// The returned component is already part of the parent's tree, so it can be filled afterwards and
// can itself be the parent of a further call, as in the nested sphere case.
AssemblyComponent* AddSub(AssemblyComponent& parent, Mode::eModeToMain mode)
{
    AssemblyComponent* sub = parent.GetSubComponentsUpdate().AddComponent(SubComponentGeneric);
    sub->GetBuildModeUpdate().SetModeToMain(mode);
    return sub;
}

// Runs from 1 mm below the cube to 1 mm above it. Its end faces therefore do not coincide with the
// cube's faces, and it passes right through at every height cut.
void Cylinder(MStlBase& mesh, double x, double y, double r)
{
    Primitives::CreateCylinder(mesh, MMPoint3d<double>(x, y, -1), MMPoint3d<double>(x, y, 11), r, 0.01, 0.0);
}

// The closing semicolon makes this a complete statement, so several imports can be joined as text
// inside the braces of a union, difference or intersection.
std::string Import(std::string const& file)
{
    return "import(\"" + file + "\");";
}

class OpenScadTable : public testing::TestWithParam<CsgCase>
{
};

// Each case is computed along two paths from the same meshes: OpenSCAD combines the saved files
// and cuts the solid, while our slicer cuts the component tree directly. Area, number of contours
// and number of holes must then agree at each height.
TEST_P(OpenScadTable, ShapelyAgreesWithOurSlices)
{
    // Both tool checks come before the text creator is installed, so a skipped case leaves no
    // global state behind.
    if (!TrevTest::HaveTool("openscad"))
        GTEST_SKIP() << "openscad is not installed";
    if (std::system((std::string(TREV_PYTHON3) + " -c 'import shapely' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "python3-shapely is not installed";
    CsgCase const& c = GetParam();
    LabelUtilities::SetTextCreator(std::make_shared<BoxLabels>());

    MStlBase main;
    AddBox(main, 0, 0, 0, 100000, 100000, 100000);
    AssemblyStlDependency* assembly = AssemblyStlDependency::CreateInstance(&main);
    // The hash turns the free text of the case into a short number that is valid in a file name.
    std::string const stem = std::string("case") + std::to_string(std::hash<std::string>()(c.what) % 100000);
    std::vector<std::string> files;
    // Files are numbered and stored in the order of saving, and the CSG text refers to them by
    // that position, so a builder must save its meshes in the order its formula expects. The check
    // is an EXPECT because a fatal gtest assertion returns without a value, which a lambda that
    // returns the path cannot do.
    auto const save = [&](MStlBase const& mesh) {
        std::string const path = Scratch(stem + "-" + std::to_string(files.size()) + ".stl");
        EXPECT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::WriteStlMM(&mesh, path));
        files.push_back(path);
        return path;
    };
    std::string const mainFile = Scratch(stem + "-main.stl");
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::WriteStlMM(&main, mainFile));
    // Must run before the loop below: it completes the component tree and also fills the file list
    // that the CSG text indexes.
    c.build(*assembly, save);
    // A component index of zero or more switches the options to one target per component; -1 keeps
    // everything in a single slice.
    SliceableAssembly const sliceable(assembly, nullptr, ITrevAMSliceable::Options(c.component >= 0));

    for (double z : c.heights)
    {
        std::string const scad = Scratch(stem + ".scad");
        std::string const svg = Scratch(stem + ".svg");
        // The projection cuts at z = 0, so the solid is moved down by the wanted height: 2.5
        // becomes a shift of -2.5. The stream is a temporary and closes at the end of the
        // statement, so the file is complete before OpenSCAD reads it.
        std::ofstream(scad) << "projection(cut = true) translate([0, 0, " << -z << "]) {" << c.csg(mainFile, files)
                            << "}\n";
        ASSERT_EQ(TrevTest::RunCommand("openscad -o '" + svg + "' '" + scad + "' >/dev/null 2>&1"), 0) << c.what;
        std::string const script = Scratch(stem + "-measure.py");
        // Each closed ring of the SVG paths becomes a polygon, and the rings are combined by
        // symmetric difference. A ring inside another thus turns into a hole, whatever its
        // direction: a 10 mm square around a circle of radius 3 gives one outer, one hole and
        // about 71.7 mm². A drawing without rings prints zeros.
        std::ofstream(script)
            << "import re,sys\n"
               "from shapely.geometry import Polygon\n"
               "d=' '.join(re.findall(r'd=\"([^\"]*)\"', open(sys.argv[1]).read()))\n"
               "area=None\n"
               "for ring in re.findall(r'M([^z]*)z', d):\n"
               "    pts=[tuple(map(float,p.split(','))) for p in re.findall(r'-?[\\d.e-]+,-?[\\d.e-]+', ring)]\n"
               "    p=Polygon(pts).buffer(0)\n"
               "    area=p if area is None else area.symmetric_difference(p)\n"
               "geoms=[] if area is None else (list(area.geoms) if hasattr(area,'geoms') else [area])\n"
               "print(len(geoms), sum(len(g.interiors) for g in geoms), '%.6f' % (0 if area is None else area.area))\n";
        std::string const out = TrevTest::CommandOutput(std::string(TREV_PYTHON3) + " '" + script + "' '" + svg + "'");
        int outers = 0, holes = 0;
        double area = 0;
        // All three numbers must be read; if the script fails, its output does not parse and is
        // shown in the message.
        ASSERT_EQ(std::sscanf(out.c_str(), "%d %d %lf", &outers, &holes, &area), 3) << out;

        // Heights are in millimetres here and in internal units for the slicer: 2.5 becomes 25000.
        // The cast drops any fraction.
        DirectSlice direct(static_cast<std::int64_t>(z * 10000));
        // Created at its final size, because the context later stores the addresses of the
        // elements; growing the vector after that would leave those pointers dangling. It is empty
        // when a single target is used.
        std::vector<M2DSlice> perComponent(c.component >= 0 ? sliceable.GetNumPreferredTargets() : 0,
                                           M2DSlice(direct.context.zArea));
        // Two stacks match the per-component cases, which both have the main cube and one
        // sub-component. A case with more components needs more stacks here.
        M2DSliceStack stacks[2];
        ISliceable::ContextSliceStack stackContext;
        stackContext.targets = {&stacks[0], &stacks[1]};
        if (c.component >= 0)
        {
            // Stack begin numbers the components, which tags their geometry for the split.
            sliceable.CreateSliceStackBegin(stackContext);
            // The single target is cleared so that the slices in the target list receive the
            // result, in component order.
            direct.context.target = nullptr;
            for (M2DSlice& target : perComponent)
                direct.context.targets.push_back(&target);
        }
        ASSERT_TRUE(sliceable.SliceContext(direct.context));
        // The end call closes what the begin call opened, so the slicing has to happen between
        // them.
        if (c.component >= 0)
            sliceable.CreateSliceStackEnd(stackContext);
        // Access through at() throws if the case names a component for which there is no target.
        M2DSlice const& measured = c.component >= 0 ? perComponent.at(c.component) : direct.slice;
        M2DSliceContourLayer const& border = c.areas ? measured.GetAreas() : measured.GetBorder();
        double perimeter = 0;
        int ourHoles = 0; // outer contours run clockwise, holes counter-clockwise
        for (M2DSliceContour const* k = border.GetFirstContour(); k != nullptr; k = k->GetNextContour())
        {
            M2DSliceContourPoint const* p = k->GetFirstPoint();
            double twice = 0;
            // Bounded by the point count, not by a null check: the last point's next must lead
            // back to the first, which gives the closing edge to both sums.
            for (std::uint64_t i = 0; i < k->GetNumPoints(); ++i, p = p->next)
            {
                perimeter += std::hypot(double(p->next->x - p->x), double(p->next->y - p->y)) / 10000;
                // Twice the signed area by the shoelace formula. It is positive for a
                // counter-clockwise contour, so a positive sum marks a hole.
                twice += double(p->x) * double(p->next->y) - double(p->next->x) * double(p->y);
            }
            ourHoles += twice > 0 ? 1 : 0;
        }
        // The allowed difference grows with the outline: it equals a shift of the border by 0.001
        // mm along its whole length. For a plain 10 mm square that is 40 * 0.001 = 0.04 mm².
        // Curved outlines need this, as both sides work with facets.
        EXPECT_NEAR(EnclosedArea(border) / 1e8, area, perimeter * 0.001) << c.what << " at z " << z;
        char figures[160];
        std::snprintf(figures, sizeof figures, "ours %.6f shapely %.6f tolerance %.6f contours %llu/%d", EnclosedArea(border) / 1e8,
                      area, perimeter * 0.001, static_cast<unsigned long long>(border.GetNumContours()), outers + holes);
        // The height is multiplied by 100 to keep a decimal point out of the property name: 2.5 is
        // recorded as z250.
        RecordProperty("z" + std::to_string(static_cast<int>(z * 100)), figures);
        EXPECT_EQ(border.GetNumContours(), static_cast<std::uint64_t>(outers + holes)) << c.what << " at z " << z;
        // Catches a contour that runs the wrong way round, which the total count above would not
        // notice.
        EXPECT_EQ(ourHoles, holes) << c.what << " at z " << z;
    }
    LabelUtilities::SetTextCreator(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Assemblies, OpenScadTable,
    testing::Values(
        CsgCase{"a cylinder subtracted",
                [](AssemblyStlDependency& a, auto const& save) {
                    AssemblyComponent* sub = AddSub(a.GetMainComponentUpdate(), Mode::eSubtract);
                    // Radius 3 around the middle of the cube, so the section keeps its square
                    // outline and gains one hole: 100 - 9π, about 71.7 mm².
                    Cylinder(*sub->GetShapeUpdate().GetStl(), 5, 5, 3);
                    save(*sub->GetShape().GetStl());
                },
                [](std::string const& main, std::vector<std::string> const& f) {
                    return "difference(){" + Import(main) + Import(f[0]) + "}";
                },
                {2.5, 5.05}},
        CsgCase{"a sphere united",
                [](AssemblyStlDependency& a, auto const& save) {
                    AssemblyComponent* sub = AddSub(a.GetMainComponentUpdate(), Mode::eUnite);
                    // The centre lies on the face x = 10, so about half of each circular section
                    // sticks out of the cube. At 5.05 this adds roughly 25.1 mm²; at 3.05 and 8.55
                    // the circles are smaller.
                    Primitives::CreateSphere(*sub->GetShapeUpdate().GetStl(), MMPoint3d<double>(10, 5, 5), 4, 0.01);
                    save(*sub->GetShape().GetStl());
                },
                [](std::string const& main, std::vector<std::string> const& f) {
                    return "union(){" + Import(main) + Import(f[0]) + "}";
                },
                {3.05, 5.05, 8.55}},
        CsgCase{"a cylinder intersected",
                [](AssemblyStlDependency& a, auto const& save) {
                    AssemblyComponent* sub = AddSub(a.GetMainComponentUpdate(), Mode::eIntersect);
                    // Centred on a vertical edge of the cube, so only a quarter of the circle lies
                    // inside: 36π / 4, about 28.3 mm².
                    Cylinder(*sub->GetShapeUpdate().GetStl(), 10, 10, 6);
                    save(*sub->GetShape().GetStl());
                },
                [](std::string const& main, std::vector<std::string> const& f) {
                    return "intersection(){" + Import(main) + Import(f[0]) + "}";
                },
                {5.05}},
        CsgCase{"a cube with a subtracted sphere, united",
                [](AssemblyStlDependency& a, auto const& save) {
                    AssemblyComponent* sub = AddSub(a.GetMainComponentUpdate(), Mode::eUnite);
                    AddBox(*sub->GetShapeUpdate().GetStl(), 80000, 20000, 0, 160000, 80000, 100000);
                    // The sphere hangs below the added box, not below the main component, and the
                    // formula nests the difference in the same way. It spans x 11 to 15 within the
                    // box's 8 to 16, so it leaves a closed hole outside the main cube.
                    AssemblyComponent* inner = AddSub(*sub, Mode::eSubtract);
                    Primitives::CreateSphere(*inner->GetShapeUpdate().GetStl(), MMPoint3d<double>(13, 5, 5), 2, 0.01);
                    // The box has to be saved first: the formula subtracts the second file from
                    // the first.
                    save(*sub->GetShape().GetStl());
                    save(*inner->GetShape().GetStl());
                },
                [](std::string const& main, std::vector<std::string> const& f) {
                    return "union(){" + Import(main) + "difference(){" + Import(f[0]) + Import(f[1]) + "}}";
                },
                {4.05, 5.55}},
        CsgCase{"a raised and an engraved label",
                [](AssemblyStlDependency& a, auto const& save) {
                    AssemblyComponent& root = a.GetMainComponentUpdate();
                    // The raised box covers x 9 to 11, so 1 mm by 6 mm sticks out and adds 6 mm².
                    // The engraved one covers 2 to 4 and takes out 12 mm² as a hole. The section
                    // is then 94 mm² with two contours.
                    for (auto [x, mode] : {std::pair{9L, LabelParameters::Raised}, std::pair{2L, LabelParameters::Engraved}})
                    {
                        Label* label = root.GetLabelsUpdate().AddLabel(nullptr);
                        label->GetParametersUpdate().m_template = std::to_string(x);
                        label->GetParametersUpdate().m_mode3D = mode;
                        MStlBase box;
                        // Repeats the box that BoxLabels builds for this text, because the label's
                        // mesh only comes into being later. The two must be changed together, or
                        // the comparison no longer uses the same shapes.
                        AddBox(box, x * 10000, 20000, 0, x * 10000 + 20000, 80000, 120000);
                        save(box);
                    }
                },
                [](std::string const& main, std::vector<std::string> const& f) {
                    return "difference(){union(){" + Import(main) + Import(f[0]) + "}" + Import(f[1]) + "}";
                },
                {5.05}},
        CsgCase{"the core areas of a core part are the cut of its solid",
                [](AssemblyStlDependency& a, auto const& save) {
                    AssemblyComponent* core = AddSub(a.GetMainComponentUpdate(), Mode::eMerge);
                    Cylinder(*core->GetShapeUpdate().GetStl(), 5, 5, 2.5);
                    // The core flag is why this case measures the area layer instead of the
                    // border. The formula leaves the main cube out, so the expected result is the
                    // cylinder alone: 2.5²π, about 19.6 mm².
                    core->GetQRXProperties()->SetProperty<bool>(ComponentPropertyNames::IsCore, true);
                    save(*core->GetShape().GetStl());
                },
                [](std::string const&, std::vector<std::string> const& f) { return Import(f[0]); },
                {5.05},
                true},
        CsgCase{"per component: the subtracting cylinder's own stack",
                [](AssemblyStlDependency& a, auto const& save) {
                    AssemblyComponent* sub = AddSub(a.GetMainComponentUpdate(), Mode::eMerge);
                    // The cylinder spans x 12 to 18, clear of the cube that ends at 10. Target 1
                    // must hold this circle of about 28.3 mm² and nothing of the cube.
                    Cylinder(*sub->GetShapeUpdate().GetStl(), 15, 5, 3);
                    save(*sub->GetShape().GetStl());
                },
                [](std::string const&, std::vector<std::string> const& f) { return Import(f[0]); },
                {5.05},
                false,
                1},
        CsgCase{"per component: the main cube's own stack",
                [](AssemblyStlDependency& a, auto const& save) {
                    AssemblyComponent* sub = AddSub(a.GetMainComponentUpdate(), Mode::eMerge);
                    // The same tree as in the case before, now read at target 0: the cube's 100
                    // mm² without the cylinder. Together the two cases show that the geometry is
                    // split and not copied to both targets.
                    Cylinder(*sub->GetShapeUpdate().GetStl(), 15, 5, 3);
                    save(*sub->GetShape().GetStl());
                },
                [](std::string const& main, std::vector<std::string> const&) { return Import(main); },
                {5.05},
                false,
                0}));
} // namespace
