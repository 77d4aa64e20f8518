// The SAX project file: writing meshes with coordinate systems, reading them back, and checks of
// the archive and XML forms with unzip, xmllint, python3's xml.etree and admesh.
#include "NativeFileSupport.h"
#include "StlTestSupport.h"

#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"
#include "triangles/io/project/TrevSaxProject.h"

#include "fileio/sax/SAXReader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>

using namespace NativeTest;
using StlTest::AdmeshFigures;
using StlTest::RunAdmesh;
using TrevSDK::Triangles::IO::MStlBaseFileUtilities;

namespace
{

std::string Fixture(std::string const& name)
{
    return std::string(TREV_TESTDATA_DIR) + "/stl/" + name;
}

// A quarter turn about z together with a shift whose three components differ, so a transposed
// matrix, a lost shift or two swapped components would show. The numbers are exact in binary,
// which lets the tests compare the matrix elements without a tolerance.
MMTransformMatrix Shifted()
{
    MMTransformMatrix m;
    m.MakeTransformation(MMPoint3d<double>(10.5, -2.0, 3.25), MMPoint3d<double>(0, 1, 0),
                         MMPoint3d<double>(-1, 0, 0), MMPoint3d<double>(0, 0, 1));
    return m;
}

// A mesh read from a project file and exported as binary STL gives admesh the figures of the same
// mesh exported straight after reading its source, and those of the source itself up to the internal
// grid (corners rounded to 1/10000 mm).
void ExpectSameAdmeshFigures(std::string const& exported, std::string const& direct,
                             std::string const& source)
{
    AdmeshFigures const got = RunAdmesh(exported);
    AdmeshFigures const same = RunAdmesh(direct);
    AdmeshFigures const original = RunAdmesh(source);
    // Without three successful runs there are no figures to compare, so the function ends here.
    ASSERT_TRUE(got.ran && same.ran && original.ran);
    EXPECT_EQ(got.facets, original.facets);
    EXPECT_EQ(got.parts, original.parts);
    EXPECT_EQ(got.openEdges, original.openEdges);
    // Equal without tolerance: both files were exported from the internal grid, and the way
    // through the project file may not change a corner.
    EXPECT_EQ(got.volume, same.volume);
    // The source was not rounded to the grid, so its volume may differ by a hundred-thousandth
    // part; a volume of 1000 allows 0.01. The corners of the box below may differ by 0.0001, one
    // step of the grid.
    EXPECT_NEAR(got.volume, original.volume, 1e-5 * std::abs(original.volume));
    for (int a = 0; a < 3; ++a)
    {
        EXPECT_EQ(got.min[a], same.min[a]);
        EXPECT_EQ(got.max[a], same.max[a]);
        EXPECT_NEAR(got.min[a], original.min[a], 1e-4);
        EXPECT_NEAR(got.max[a], original.max[a], 1e-4);
    }
}

// Takes the path and the expected number of objects. Each object needs a coordinate system of its
// own in the list, also when it was added without a transform, and "World" holds exactly one more.
// The order of elements and product names is checked along with their presence. The script opens a
// zip as well as plain XML, but the tests here give it the plain form.
std::string const TreeCheck = R"(
import sys, xml.etree.ElementTree as ET, zipfile
path = sys.argv[1]
if zipfile.is_zipfile(path):
    z = zipfile.ZipFile(path)
    xmlname = [n for n in z.namelist() if n.endswith('.xml')][0]
    root = ET.fromstring(z.read(xmlname))
else:
    root = ET.parse(path).getroot()
names = [c.tag for c in root]
assert names[:2] == ['CompatibilityInfo', 'Database'], names
db = root.find('Database')
assert [c.tag for c in db] == ['Transforms', 'Objects']
tr = db.find('Transforms')
assert [c.tag for c in tr] == ['CoordinateSystems', 'World']
assert len(tr.find('World').findall('CoordinateSystem')) == 1
systems = tr.find('CoordinateSystems').findall('CoordinateSystem')
objs = db.find('Objects').findall('Object')
assert len(systems) == len(objs) == int(sys.argv[2]), (len(systems), len(objs))
for o in objs:
    assert o.find('Stl') is not None and o.find('Stl/Mesh') is not None
ci = root.find('CompatibilityInfo')
def apps(tag):
    node = ci.find(tag)
    return [(p.findtext('ProductLine'), p.findtext('Major')) for p in node] if node is not None else []
text = ET.tostring(ci).decode()
for name in ['TrevOrvaKernel', 'TrevStl', 'ORVK', 'Pelorin', 'Brenic']:
    assert name in text, name
order = [n for n in ['TrevOrvaKernel', 'ORVK', 'Pelorin', 'Brenic'] if n in text]
assert text.index('TrevOrvaKernel') < text.index('ORVK') < text.index('Pelorin') < text.index('Brenic')
readable = [(p.findtext('ProductLine'), p.findtext('Version/Major')) for p in ci.find('ReadableBy')]
assert readable == [('TrevOrvaKernel', '1'), ('TrevStl', '1'), ('ORVK', '1'), ('Pelorin', '10'), ('Brenic', '4')], readable
print('ok')
)";

// An archive: a zip whose settings entry names the 32-bit scrambling level (1, little-endian) and whose
// element stream is no readable XML: the names the plain form holds are not in it. (Scrambled bytes may
// begin with any byte, '<' too.)
std::string const ScrambledArchiveCheck = R"(
import sys, struct, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
names = z.namelist()
assert 'blob_0000' in names and 'header.xml' in names, names
assert struct.unpack('<i', z.read('blob_0000')[:4])[0] == 1
stream = z.read('header.xml')
assert b'TrevOrvaKernel' not in stream and b'Pelorin' not in stream, stream[:80]
print('ok')
)";

} // namespace

// Runs the same steps for the archive and for plain XML: write three meshes, check the file with
// outside tools, read it back and compare names, transforms and geometry.
TEST(SaxProjectFile, MeshesRoundTripWithTheirTransformsInBothForms)
{
    for (bool xml : {false, true})
    {
        std::string const project = ScratchPath(xml ? "project.xml" : "project.qrx");
        std::vector<std::string> const sources{"cube_ascii.stl", "sphere_binary.stl",
                                               "openscad_example004_binary.stl"};
        // Owns the source meshes. It is declared outside the writer's block because the handles
        // given to the writer only refer to the meshes, and because they are exported again
        // further down for comparison.
        std::vector<std::unique_ptr<MStlBase>> meshes;
        {
            TrevSaxProjectWriter writer;
            for (std::size_t i = 0; i < sources.size(); ++i)
            {
                meshes.push_back(std::make_unique<MStlBase>());
                ASSERT_TRUE(MStlBaseFileUtilities::ReadStlMM(meshes.back().get(), Fixture(sources[i])))
                    << sources[i];
                meshes.back()->SetName(sources[i].c_str());
                // Just the second mesh gets a transform, so the read side also shows that a
                // transform is not carried over to its neighbours.
                if (i == 1)
                    writer.AddStl(MStlBaseHandle(meshes.back().get()), Shifted());
                else
                    writer.AddStl(MStlBaseHandle(meshes.back().get()));
            }
            ASSERT_TRUE(writer.Write(project, xml));
        }
        // unzip, xmllint and admesh are used where they are installed; without them the steps are
        // passed over and the rest of the test still runs. The python3 check below has no such
        // condition.
        if (!xml && HaveTool("unzip"))
        {
            CommandResult const r = RunTool("unzip -t '" + project + "'");
            EXPECT_EQ(r.status, 0) << r.output;
        }
        if (xml && HaveTool("xmllint"))
        {
            CommandResult const lint = RunTool("xmllint --noout '" + project + "'");
            EXPECT_EQ(lint.status, 0) << lint.output;
        }
        // The archive holds its element stream scrambled at the 32-bit level; the plain XML form shows
        // the same tree.
        CommandResult const tree = RunPython(xml ? TreeCheck : ScrambledArchiveCheck, "'" + project + "' 3");
        EXPECT_EQ(tree.status, 0) << tree.output;

        // With false as the second argument the reader hands its meshes over, so the test deletes
        // them at the end of the loop.
        TrevSaxProjectReader reader(true, false);
        ASSERT_TRUE(reader.Read(project)) << reader.GetResult();
        std::vector<MStlBaseHandle> const read = reader.GetStls();
        ASSERT_EQ(read.size(), sources.size());
        for (std::size_t i = 0; i < read.size(); ++i)
        {
            EXPECT_STREQ(read[i]->GetName(), sources[i].c_str());
            // A mesh that was added without a transform has to come back with the identity.
            MMTransformMatrix const expected = i == 1 ? Shifted() : MMTransformMatrix();
            double a[16], b[16];
            reader.GetTransformation(read[i]).ConvertToDouble16(a);
            expected.ConvertToDouble16(b);
            for (int k = 0; k < 16; ++k)
                EXPECT_EQ(a[k], b[k]) << sources[i] << " element " << k;
            if (HaveTool("admesh"))
            {
                SCOPED_TRACE(sources[i]);
                // The index keeps the exports of the three meshes apart.
                std::string const exported = ScratchPath("export" + std::to_string(i) + ".stl");
                std::string const direct = ScratchPath("direct" + std::to_string(i) + ".stl");
                ASSERT_TRUE(MStlBaseFileUtilities::WriteStlMM(read[i].GetObject(), exported));
                ASSERT_TRUE(MStlBaseFileUtilities::WriteStlMM(meshes[i].get(), direct));
                ExpectSameAdmeshFigures(exported, direct, Fixture(sources[i]));
            }
        }
        for (MStlBaseHandle const& h : read)
            delete h.GetObject();
    }
}

namespace
{
// Inserts `content` as the first children of the element `open` of a written file's text.
void InsertInto(std::string& text, std::string const& open, std::string const& content)
{
    // Takes the opening tag with its brackets, as in "<Objects>", and looks for the first place it
    // occurs. An empty element is written as "<Objects/>" and has to be opened first: it becomes
    // "<Objects>", the content and "</Objects>". If the element already has children, the content
    // goes in front of them. The text has to hold the element in one of these two forms.
    std::string const selfClosed = open.substr(0, open.size() - 1) + "/>";
    if (auto pos = text.find(selfClosed); pos != std::string::npos)
        text.replace(pos, selfClosed.size(), open + content + "</" + open.substr(1));
    else
        text.insert(text.find(open) + open.size(), content);
}

// Writes an empty project and puts a coordinate system and objects of another writer into it.
bool WriteProjectWith(std::string const& path, std::string const& system, std::string const& objects)
{
    {
        // Plain XML is asked for because the content is added by editing text, which the scrambled
        // stream of an archive would not allow. The block ends the writer before the file is read
        // again.
        TrevSaxProjectWriter writer;
        if (!writer.Write(path, true))
            return false;
    }
    std::string text = ReadBytes(path);
    InsertInto(text, "<CoordinateSystems>", system);
    InsertInto(text, "<Objects>", objects);
    WriteBytes(path, text);
    return true;
}

} // namespace

TEST(SaxProjectFile, PointsLinesAndPlanesArePlacedInInternalUnits)
{
    std::string const path = ScratchPath("points.xml");
    // The points, lines and planes of another writer, with a coordinate system of id 900.
    std::string const system =
        "<CoordinateSystem><id>900</id><TransformMatrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"
        "</TransformMatrix></CoordinateSystem>";
    // The cases in order: a point with a known system, one with none, one with an unknown id, a
    // line directly under "Objects" with a child it does not know, a plane with a normal that is
    // not unit, a plane with a zero normal, and a lower-case "stl" that must not become a mesh.
    std::string const objects =
        R"(<Object><Point3D><CoordinateSystem>900</CoordinateSystem><Label>p</Label><Point>1 2 3</Point></Point3D></Object>
<Object><Point3D><Point>1 2 3</Point></Point3D></Object>
<Object><Point3D><CoordinateSystem>77</CoordinateSystem><Point>4 5 6</Point></Point3D></Object>
<Line3D><CoordinateSystem>900</CoordinateSystem><Color>red</Color><Point1>0 0 1</Point1><Point2>1 0 0</Point2></Line3D>
<Object><Plane3D><CoordinateSystem>900</CoordinateSystem><Center>0 0 1</Center><Normal>0 0 5</Normal></Plane3D></Object>
<Object><Plane3D><CoordinateSystem>900</CoordinateSystem><Normal>0 0 0</Normal></Plane3D></Object>
<Object><stl/></Object>)";
    ASSERT_TRUE(WriteProjectWith(path, system, objects));
    // The file's factor of 10000 per millimetre holds whatever the internal unit is.
    struct UnitsRestored
    {
        // The unit is one setting shared by the whole process. A destructor puts it back even when
        // an ASSERT leaves the test early, so the tests after this one do not run with 1000.
        ~UnitsRestored() { TrevSDK::Common::MInternalUnits::GetInstance()->Set(10000); }
    } restore;
    // Set to something other than 10000, so a reader that scaled by the current internal unit
    // would give 1000 for a coordinate of 1 and fail below.
    ASSERT_TRUE(TrevSDK::Common::MInternalUnits::GetInstance()->Set(1000));
    TrevSaxProjectReader reader(true, false);
    EXPECT_TRUE(reader.Read(path)) << reader.GetResult();
    auto const& points = reader.GetPoints();
    ASSERT_EQ(points.size(), 3u);
    // The point names system 900, so (1, 2, 3) is multiplied by 10000. The next point names no
    // system and keeps its numbers.
    EXPECT_EQ(points[0].Point, MMPoint3d<double>(10000, 20000, 30000));
    EXPECT_EQ(points[0].label, "p");
    EXPECT_EQ(points[1].Point, MMPoint3d<double>(1, 2, 3));
    // A reference that names no coordinate system leaves the values as read.
    EXPECT_EQ(points[2].Point, MMPoint3d<double>(4, 5, 6));
    auto const& lines = reader.GetLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Point1, MMPoint3d<double>(0, 0, 10000));
    auto const& planes = reader.GetPlanes();
    ASSERT_EQ(planes.size(), 2u);
    EXPECT_EQ(planes[0].Center, MMPoint3d<double>(0, 0, 10000));
    // A direction is not scaled by the factor: (0, 0, 5) is divided by its length 5.
    EXPECT_EQ(planes[0].Normal, MMPoint3d<double>(0, 0, 1));
    // A normal of length zero cannot be made unit; it stays zero and does not turn into a division
    // by zero.
    EXPECT_EQ(planes[1].Normal, MMPoint3d<double>(0, 0, 0));
    EXPECT_TRUE(reader.GetStls().empty());
    // A reader reads once. The second call returns false while the result stays 0, so the return
    // value has to be checked and not the result alone.
    EXPECT_FALSE(reader.Read(path));
    EXPECT_EQ(reader.GetResult(), 0);
}

// A coordinate system that turns by 90 degrees about z and moves by (1, 2, 3): points are placed through it,
// normals are turned (not moved) and made unit, whichever of their components is the largest.
TEST(SaxProjectFile, PointsAndNormalsGoThroughTheCoordinateSystem)
{
    std::string const path = ScratchPath("turned.xml");
    // The sixteen numbers are the matrix row by row, with the shift at the end of each of the
    // first three rows. A point (x, y, z) goes to (-y + 1, x + 2, z + 3).
    std::string const system =
        "<CoordinateSystem><id>901</id><TransformMatrix>0 -1 0 1 1 0 0 2 0 0 1 3 0 0 0 1"
        "</TransformMatrix></CoordinateSystem>";
    std::string const objects =
        R"(<Object><Point3D><CoordinateSystem>901</CoordinateSystem><Point>1 2 3</Point></Point3D></Object>
<Object><Line3D><CoordinateSystem>901</CoordinateSystem><Point1>0 0 1</Point1><Point2>1 0 0</Point2></Line3D></Object>
<Object><Plane3D><CoordinateSystem>901</CoordinateSystem><Center>0 0 1</Center><Normal>3 0 4</Normal></Plane3D></Object>
<Object><Plane3D><CoordinateSystem>901</CoordinateSystem><Normal>4 3 0</Normal></Plane3D></Object>
<Object><Plane3D><CoordinateSystem>901</CoordinateSystem><Normal>0 4 3</Normal></Plane3D></Object>
<Object><Stl><Label>part</Label></Stl></Object>)";
    ASSERT_TRUE(WriteProjectWith(path, system, objects));
    TrevSaxProjectReader reader(true, false);
    EXPECT_TRUE(reader.Read(path)) << reader.GetResult();
    ASSERT_EQ(reader.GetPoints().size(), 1u);
    // (1, 2, 3) goes to (-2 + 1, 1 + 2, 3 + 3) = (-1, 3, 6), and then times 10000. The shift is in
    // millimetres like the point, so the factor applies to both.
    EXPECT_EQ(reader.GetPoints()[0].Point, MMPoint3d<double>(-10000, 30000, 60000));
    ASSERT_EQ(reader.GetLines().size(), 1u);
    EXPECT_EQ(reader.GetLines()[0].Point1, MMPoint3d<double>(10000, 20000, 40000));
    // Both ends are placed separately: (1, 0, 0) goes to (1, 3, 3), while the first end (0, 0, 1)
    // goes to (1, 2, 4).
    EXPECT_EQ(reader.GetLines()[0].Point2, MMPoint3d<double>(10000, 30000, 30000));
    auto const& planes = reader.GetPlanes();
    ASSERT_EQ(planes.size(), 3u);
    EXPECT_EQ(planes[0].Center, MMPoint3d<double>(10000, 20000, 40000));
    // Each input has length 5. (3, 0, 4) becomes (0.6, 0, 0.8), and the turn to (-y, x, z) gives
    // (0, 0.6, 0.8). The largest component of the inputs is z, then x, then y. Had the shift been
    // applied to them, none of these values would come out.
    MMPoint3d<double> const normals[3] = {{0, 0.6, 0.8}, {-0.6, 0.8, 0}, {-0.8, 0, 0.6}};
    for (int i = 0; i < 3; ++i)
    {
        // 0.6 and 0.8 are not exact in binary, so the comparison allows the last few bits to
        // differ.
        EXPECT_DOUBLE_EQ(planes[i].Normal.x, normals[i].x) << i;
        EXPECT_DOUBLE_EQ(planes[i].Normal.y, normals[i].y) << i;
        EXPECT_DOUBLE_EQ(planes[i].Normal.z, normals[i].z) << i;
    }
    auto const& meshes = reader.GetStls();
    // An "Stl" element that has a label but no "Mesh" child still gives a mesh object with that
    // name.
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_STREQ(meshes[0].GetObject()->GetName(), "part");
    for (auto const& h : meshes)
        delete h.GetObject();
}

// Two separate cases: a file that ends in the middle of its elements, and a handler used without a
// project reader.
TEST(SaxProjectFile, DamagedFileGivesResultOneAndUnattachedHandlerDeclines)
{
    std::string const path = ScratchPath("damaged.xml");
    // The stream is a temporary and closes at the end of the statement, so the file is complete on
    // disk before it is read.
    std::ofstream(path) << "<Project><Database><Objects>";
    TrevSaxProjectReader reader(true, false);
    EXPECT_FALSE(reader.Read(path));
    EXPECT_EQ(reader.GetResult(), 1);

    // A handler attached to no project reader declines its element.
    MSaxProjectObjectHandlerPoint loose;
    EXPECT_EQ(loose.GetReader(), nullptr);
    // A minimal receiver for the SAX reader. It accepts the root element itself, passes the other
    // elements it is asked about to the handler, and counts those the handler turns down.
    struct Root : ISAXPersist
    {
        MSaxProjectObjectHandlerPoint const* handler = nullptr;
        int declined = 0;
        bool Write(MSAXWriter&) const override { return true; }
        bool HandleTag(std::string const& tag, MSAXReader& reader) override
        {
            // No parent tag means that this is the root element "Project". It has to be accepted
            // so that the reader goes on to its children.
            if (reader.GetParentTag(1).empty())
                return true;
            bool const taken = handler->HandleTag(tag, reader);
            declined += taken ? 0 : 1;
            return taken;
        }
    } root;
    root.handler = &loose;
    std::string const points = ScratchPath("loose.xml");
    std::ofstream(points) << "<Project><Point3D><Point>1 2 3</Point></Point3D></Project>";
    TrevSAX::SAXReader sax(nullptr);
    sax.Parse(points.c_str(), &root);
    // The one refusal is "Point3D". The "Point" inside it does not add a second one.
    EXPECT_EQ(root.declined, 1);
}

// An empty project has to be well-formed too, and a target that cannot be written has to make
// Write return false.
TEST(SaxProjectFile, EmptyWriterAndUnwritableTarget)
{
    std::string const path = ScratchPath("empty.xml");
    TrevSaxProjectWriter writer;
    ASSERT_TRUE(writer.Write(path, true));
    // The lists of systems and objects are empty but present, and the world system is written even
    // without objects.
    CommandResult const r = RunPython(R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
tr = root.find('Database/Transforms')
assert len(tr.find('CoordinateSystems')) == 0 and len(tr.find('World')) == 1
assert len(root.find('Database/Objects')) == 0
print('ok')
)",
                                      path);
    EXPECT_EQ(r.status, 0) << r.output;
    TrevSaxProjectWriter other;
    // The folder in this path does not exist, so no file can be created there.
    EXPECT_FALSE(other.Write("/nonexistent-folder/x.qrx", false));
    // The file cannot take the place of a folder when it is closed: Write is false, the folder stays.
    std::string const folder = ScratchPath("folder.qrx");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // Both forms are tried against the same folder, with a new writer each time. The folder is
    // looked at once, after both attempts.
    for (bool xml : {false, true})
        EXPECT_FALSE(TrevSaxProjectWriter().Write(folder, xml)) << xml;
    struct stat info
    {
    };
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    ::rmdir(folder.c_str());
}

// The writer can name a product the reader does not know. The file is well-formed, and the reader
// reports 3 for it, unlike the 1 of a damaged file.
TEST(SaxProjectFile, FileOfAnUnknownProductReadsAsIncompatible)
{
    std::string const path = ScratchPath("foreign.xml");
    {
        TrevSaxProjectWriter writer;
        // Set before Write, which puts the name into the file.
        writer.SetProductName("Unheard");
        ASSERT_TRUE(writer.Write(path, true));
    }
    TrevSaxProjectReader reader(true, false);
    EXPECT_FALSE(reader.Read(path));
    EXPECT_EQ(reader.GetResult(), 3);
}

TEST(SaxProjectFile, FilesOfTheBackwardCompatibleProductsReadFromTheirVersionOn)
{
    // A writer names its product at version 1.0.0.0; the reader takes "Brenic" files from 1.0.0.0 on
    // and "Pelorin" files only from 10.0.0.0 on.
    struct Row
    {
        char const* product;
        bool readable;
    };
    for (Row const& row : {Row{"Brenic", true}, Row{"ORVK", true}, Row{"Pelorin", false}})
    {
        std::string const path = ScratchPath(std::string(row.product) + ".xml");
        {
            TrevSaxProjectWriter writer;
            writer.SetProductName(row.product);
            ASSERT_TRUE(writer.Write(path, true));
        }
        TrevSaxProjectReader reader(true, false);
        EXPECT_EQ(row.readable, reader.Read(path)) << row.product;
        // 3 is the same result as for an unknown product, so the result does not tell a version
        // that is too old from a name that is not known.
        EXPECT_EQ(row.readable ? 0 : 3, reader.GetResult()) << row.product;
    }
}

namespace
{
// Counts the elements of its kind and makes no object of them.
struct CountingHandler : ISaxProjectObjectHandler
{
    explicit CountingHandler(std::string tag) : ISaxProjectObjectHandler(std::move(tag)) {}
    // Mutable because _CreateObject is const and still has to count.
    mutable int taken = 0;

protected:
    // Returning true reports the element as taken although nothing was made of it, so the built-in
    // handler is not asked afterwards.
    bool _CreateObject(MSAXReader&) const override
    {
        ++taken;
        return true;
    }
};

// Compares all sixteen elements exactly, without a tolerance. That fits the matrices used here,
// whose numbers are exact in binary.
bool SameMatrix(MMTransformMatrix const& a, MMTransformMatrix const& b)
{
    double x[16], y[16];
    a.ConvertToDouble16(x);
    b.ConvertToDouble16(y);
    return std::equal(x, x + 16, y);
}

// One right-angled triangle with two sides of 10000 units, the smallest content a mesh object can
// be checked with. The caller owns the mesh and has to delete it.
MStlBase* SmallMesh()
{
    auto* mesh = new MStlBase;
    MStlPoint* a = mesh->AddPoint(0, 0, 0, false);
    MStlPoint* b = mesh->AddPoint(10000, 0, 0, false);
    MStlPoint* c = mesh->AddPoint(0, 10000, 0, false);
    mesh->AddTriangle(a, b, c, nullptr);
    return mesh;
}
} // namespace

namespace
{
// An object of another library's kind whose content cannot be written (a mesh whose blob fails).
struct UnwritableObject : ISaxProjectObject
{
    // The object calls itself valid, so what fails is writing its content, at a point where the
    // save is already under way.
    UnwritableObject() : ISaxProjectObject("Unwritable", nullptr) {}
    bool IsValid() const override { return true; }
    bool WriteContent(MSAXWriter&) const override { return false; }
};
} // namespace

// A save that fails inside the objects leaves the project that the target held, in both forms, and a
// point, line or plane read from another file writes its element without content.
TEST(SaxProjectFile, AFailedObjectKeepsTheEarlierFileAndReadOnlyKindsWriteEmptyElements)
{
    // Each form first gets a good file, then a save to the same path that fails. The bytes are
    // compared and the file is read once more.
    for (bool xml : {false, true})
    {
        std::string const path = ScratchPath(xml ? "kept.xml" : "kept.qrx");
        {
            TrevSaxProjectWriter writer;
            MSaxProjectObjectPoint point;
            MSaxProjectObjectLine line;
            MSaxProjectObjectPlane plane;
            // The casts give the list one element type; three pointers to different classes would
            // not form a list for the loop.
            for (ISaxProjectObject const* object : {static_cast<ISaxProjectObject const*>(&point),
                                                    static_cast<ISaxProjectObject const*>(&line),
                                                    static_cast<ISaxProjectObject const*>(&plane)})
                writer.AddObject(object, false);
            ASSERT_TRUE(writer.Write(path, xml));
        }
        // Taken before the failing save, as the state the target has to keep.
        std::string const earlier = ReadBytes(path);
        if (xml)
        {
            CommandResult const r = RunPython(R"(
import sys, xml.etree.ElementTree as ET
objects = ET.parse(sys.argv[1]).getroot().findall('Database/Objects/Object')
assert [[c.tag for c in o] for o in objects] == [['Point3D'], ['Line3D'], ['Plane3D']], objects
assert all(len(o[0]) == 0 and not (o[0].text or '').strip() for o in objects)
print('ok')
)",
                                              path);
            EXPECT_EQ(r.status, 0) << r.output;
        }
        std::unique_ptr<MStlBase> mesh(SmallMesh());
        UnwritableObject unwritable;
        TrevSaxProjectWriter writer;
        // A mesh that can be written goes in first, so the failure comes after an object that
        // worked, and a file cut off there would differ from the earlier one.
        writer.AddStl(MStlBaseHandle(mesh.get()));
        writer.AddObject(&unwritable, false);
        EXPECT_FALSE(writer.Write(path, xml)) << xml;
        // Compared inside EXPECT_TRUE, so a failure prints the message and not the bytes of two
        // files.
        EXPECT_TRUE(ReadBytes(path) == earlier) << "the failed save changed the target, xml " << xml;
        TrevSaxProjectReader reader(true, false);
        ASSERT_TRUE(reader.Read(path)) << reader.GetResult();
        // Elements without content still count when read: one point, one line and one plane come
        // back. The mesh of the failed save is not among them.
        EXPECT_EQ(reader.GetPoints().size(), 1u);
        EXPECT_EQ(reader.GetLines().size(), 1u);
        EXPECT_EQ(reader.GetPlanes().size(), 1u);
        EXPECT_TRUE(reader.GetStls().empty());
    }
}

TEST(SaxProjectFile, ReaderKeepsOrHandsOverItsMeshesAndObjectsWithoutMeshAreNotWritten)
{
    std::string const path = ScratchPath("ownership.xml");
    {
        std::unique_ptr<MStlBase> mesh(SmallMesh());
        mesh->SetName("small");
        TrevSaxProjectWriter writer;
        writer.AddStl(MStlBaseHandle()); // refers to no mesh: skipped
        writer.AddStl(MStlBaseHandle(mesh.get()), Shifted());
        ASSERT_TRUE(writer.Write(path, true));
    }
    // The second argument of the reader decides who owns the meshes, and the same file is read
    // with both values.
    for (bool keep : {false, true})
    {
        // Declared outside the reader's block, so that it can be asked about the mesh after the
        // reader is gone.
        MStlBaseHandle kept;
        {
            TrevSaxProjectReader reader(true, keep);
            ASSERT_TRUE(reader.Read(path)) << reader.GetResult();
            std::vector<std::shared_ptr<MSaxProjectObjectStl>> objects;
            reader.GetObjects(objects);
            ASSERT_EQ(objects.size(), 1u) << keep;
            // The object's own transform is the identity; the placement is its coordinate system's.
            MMTransformMatrix const identity;
            ASSERT_NE(objects[0]->GetCoordinateSystem(), nullptr);
            // The object may have no transform at all or one that is the identity; both mean the
            // same here.
            if (objects[0]->GetTransform() != nullptr)
                EXPECT_TRUE(SameMatrix(*objects[0]->GetTransform(), identity));
            std::vector<MStlBaseHandle> const& meshes = reader.GetStls();
            // One mesh and not two: the handle without a mesh left no object in the file.
            ASSERT_EQ(meshes.size(), 1u);
            EXPECT_STREQ(meshes[0]->GetName(), "small");
            EXPECT_EQ(meshes[0]->GetNumTriangles(), 1u);
            EXPECT_TRUE(SameMatrix(reader.GetTransformation(meshes[0]), Shifted()));
            // A mesh the file does not hold is placed by the world system.
            std::unique_ptr<MStlBase> stranger(SmallMesh());
            EXPECT_TRUE(SameMatrix(reader.GetTransformation(MStlBaseHandle(stranger.get())), identity));
            kept = meshes[0];
        }
        // With keep false the mesh outlives its reader and the test has to delete it. With keep
        // true the mesh goes with the reader, and the handle notices and becomes invalid.
        EXPECT_EQ(kept.IsValid(), !keep) << keep;
        delete kept.GetObject();
    }
}

// Four elements are put into an empty project: a point inside an unknown element, a point, a line
// that two added handlers and the built-in one could take, and a plane without an "Object" around
// it.
TEST(SaxProjectFile, AddedHandlersAreAskedFirstAndUnknownElementsAreSkippedWithTheirContent)
{
    std::string const path = ScratchPath("handlers.xml");
    {
        TrevSaxProjectWriter writer;
        ASSERT_TRUE(writer.Write(path, true));
    }
    std::string text = ReadBytes(path);
    InsertInto(text, "<Objects>",
               "<Object><Unknown><Point3D><Point>1 2 3</Point></Point3D></Unknown></Object>"
               "<Object><Point3D><Label>after</Label><Point>4 5 6</Point></Point3D></Object>"
               "<Object><Line3D><Point1>0 0 1</Point1><Point2>1 0 0</Point2></Line3D></Object>"
               "<Plane3D><Center>0 0 1</Center><Normal>0 0 1</Normal></Plane3D>");
    WriteBytes(path, text);

    // Both wait for the same tag, so the counts show which of them was asked.
    CountingHandler earlier("Line3D");
    CountingHandler later("Line3D");
    TrevSaxProjectReader reader(true, false);
    // The handler added last is asked first. It takes the line, so the one added before it stays
    // at 0.
    reader.AddHandler(&earlier);
    reader.AddHandler(&later);
    ASSERT_TRUE(reader.Read(path)) << reader.GetResult();
    EXPECT_EQ(later.taken, 1);
    EXPECT_EQ(earlier.taken, 0);
    EXPECT_TRUE(reader.GetLines().empty()); // the built-in handler was not asked
    auto const& points = reader.GetPoints();
    // The point inside "Unknown" must not appear. If the reader skipped just the unknown tag and
    // not its content, there would be two points here.
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].label, "after");
    // The point names no coordinate system, so its numbers are not scaled.
    EXPECT_EQ(points[0].Point, MMPoint3d<double>(4, 5, 6));
    EXPECT_EQ(reader.GetPlanes().size(), 1u); // directly under "Objects"
}

// First looks at what is written for a mesh without a name, then adds empty elements to that file
// by hand and reads it.
TEST(SaxProjectFile, UnnamedMeshWritesNoLabelAndAnEmptyLabelGivesTheEmptyName)
{
    std::string const path = ScratchPath("labels.xml");
    {
        std::unique_ptr<MStlBase> mesh(SmallMesh());
        // The name of a new mesh is an empty string and not null; the writer leaves out the label
        // for it.
        ASSERT_STREQ(mesh->GetName(), "");
        TrevSaxProjectWriter writer;
        writer.AddStl(MStlBaseHandle(mesh.get()));
        ASSERT_TRUE(writer.Write(path, true));
    }
    CommandResult const check = RunPython(R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
stl = root.find('Database/Objects/Object/Stl')
print(','.join(c.tag for c in stl))
)",
                                          path);
    ASSERT_EQ(check.status, 0) << check.output;
    // The script prints the children of "Stl" in file order, and a "Label" would be listed among
    // them. The newline comes from print.
    EXPECT_EQ(check.output, "CoordinateSystem,Mesh\n");

    std::string text = ReadBytes(path);
    // Makes the case the writer does not produce: a label that is present but has no text.
    InsertInto(text, "<Stl>", "<Label></Label>");
    // A plane's "Color" child is not its own: it is skipped, the plane is read all the same.
    InsertInto(
        text, "<Objects>",
        "<Object><Plane3D><Label>flat</Label><Color>red</Color><Center>1 2 3</Center></Plane3D></Object>"
        "<Object><Point3D><Label>kept</Label><Label></Label><Point>1 1 1</Point><Point></Point></Point3D>"
        "</Object>");
    WriteBytes(path, text);
    TrevSaxProjectReader reader(true, false);
    ASSERT_TRUE(reader.Read(path)) << reader.GetResult() << " " << reader.GetError();
    ASSERT_EQ(reader.GetStls().size(), 1u);
    // The reader was made with false, so the mesh belongs to the caller, and the pointer here
    // deletes it.
    std::unique_ptr<MStlBase> read(reader.GetStls()[0].GetObject());
    ASSERT_NE(read->GetName(), nullptr);
    EXPECT_STREQ(read->GetName(), "");
    EXPECT_EQ(read->GetNumTriangles(), 1u);
    ASSERT_EQ(reader.GetPlanes().size(), 1u);
    EXPECT_EQ(reader.GetPlanes()[0].label, "flat");
    EXPECT_EQ(reader.GetPlanes()[0].Center, MMPoint3d<double>(1, 2, 3));
    // Empty text leaves the point's label and value as they were.
    ASSERT_EQ(reader.GetPoints().size(), 1u);
    // The second "Label" and the second "Point" are empty and come after the filled ones. If empty
    // text were stored, the label would be empty here and the value would not be (1, 1, 1).
    EXPECT_EQ(reader.GetPoints()[0].label, "kept");
    EXPECT_EQ(reader.GetPoints()[0].Point, MMPoint3d<double>(1, 1, 1));
}
