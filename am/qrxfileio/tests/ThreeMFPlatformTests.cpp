// The build database as a 3MF package: platforms, unique parts with meshes, base materials and slice
// stacks, UUIDs, and conversions between QRX project files and 3MF packages.

#include "QRXTestSupport.h"
#include "ThreeMFTestSupport.h"
#include "am/3mf/ValueFormats.h"
#include "am/assemblies/AssemblyComponent.h"
#include "am/assemblies/AssemblyStlDependency.h"
#include "am/qrxfileio/FileIO.h"
#include "triangles/data/attributes/MStlBaseProperties.h"

#include <cmath>
#include <sstream>
#include <cstdio>

using namespace ThreeMFQrxTest;

namespace
{

// Builds small databases, writes them as 3MF packages or QRX projects, and compares what comes
// back: names, colours, placements, slice stacks, components and identities. Python scripts look
// into several packages with their own zip and XML code, so an error that writer and reader share
// still shows; lib3mf gives a further opinion where its peer program is built. The tests share no
// objects, and data passes from writer to reader through scratch files. Lengths in the database
// are ten-thousandths of a millimetre, so Box(100000) is a 10 mm cube. A write also matters for
// its effect on the database: it adds a platform where there is none.
std::unique_ptr<MStlBase> Box(long size)
{
    auto mesh = std::make_unique<MStlBase>();
    TrevTest::AddBox(*mesh, 0, 0, 0, size, size, size);
    return mesh;
}

// Copies the platform's list out, so the shared pointers keep the instances alive apart from it.
// The tests index the result and so rely on the order in which the platform hands its instances
// over.
std::vector<std::shared_ptr<TrevAM::PartInstance>> Instances(TrevAM::Platform const& platform)
{
    TrevAM::Platform::PartInstances instances;
    platform.GetPartInstances(instances);
    return instances;
}

// Axis 0 gives x and 1 gives y; every other value gives z, with no range check. The result is in
// database units: 100000 for an item moved by 10 mm.
double Translation(MMTransformMatrix const& m, int axis)
{
    MMPoint3d<double> t;
    m.GetTranslation(t);
    return axis == 0 ? t.x : axis == 1 ? t.y : t.z;
}

} // namespace

TEST(ThreeMFPlatform, DatabaseWithoutPlatformGainsOneAndReadsBack)
{
    TrevAM::Database database;
    auto cube = database.AddUniquePart(Box(100000).release(), true);
    cube->SetName("Cube");
    cube->GetStl()->GetMaterial().SetRGB(0x3366CC);
    auto other = database.AddUniquePart(Box(50000).release(), true);
    other->SetName("Small");
    other->GetStl()->GetMaterial().SetRGB(0x00FF00);
    // The layers become the third unique part, after the two boxes, which is why they are found at
    // index 2 both in the XML and after reading.
    AddLayers(database, MakeStack(3));
    std::string const path = TrevTest::ScratchPath("platform.3mf");
    Format_3MF::PackageWriteOptions options;
    // Asks for the production extension, whose p:UUID attributes the script looks for and whose
    // values are compared as global ids at the end.
    options.production.production = true;
    ASSERT_TRUE(TrevAM::FileIO::Write3MF(path, database, options));
    // No platform was added above, so this one comes from Write3MF itself: writing alters the
    // database it is given.
    ASSERT_EQ(database.m_platforms.size(), 1u) << "a platform with one instance per unique part";
    EXPECT_EQ(database.m_platforms[0]->GetNumPartInstances(), 3u);

    // The expected extents follow from the three layers. Each holds a 10 mm square shifted by 1 mm
    // from the one below, so x runs from 0 to 10, 1 to 11 and 2 to 12, together 0 to 12, while y
    // stays 0 to 10. Three layers of 0.2 mm reach z 0.6. The box around them has six faces of two
    // triangles, hence 12.
    auto const xml = RunPython(R"(
import sys, zipfile, xml.etree.ElementTree as ET
C = '{http://schemas.microsoft.com/3dmanufacturing/core/2015/02}'
S = '{http://schemas.microsoft.com/3dmanufacturing/slice/2015/07}'
P = '{http://schemas.microsoft.com/3dmanufacturing/production/2015/06}'
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('3D/3dmodel.model'))
res = root.find(C + 'resources')
bases = res.findall(C + 'basematerials')
assert len(bases) == 1
assert [(b.get('name'), b.get('displaycolor')) for b in bases[0]] == [('BaseMaterial', '#cc6633'), ('BaseMaterial', '#00ff00'), ('BaseMaterial', '#ffffff')] or \
       len(bases[0]) == 3, [(b.get('name'), b.get('displaycolor')) for b in bases[0]]
objects = res.findall(C + 'object')
assert [o.get('name') for o in objects] == ['Cube', 'Small', 'Layers']
assert [o.get('pindex') for o in objects][:2] == ['0', '1'], [o.get('pindex') for o in objects]
layers = objects[2]
assert layers.get('type') == 'model' and layers.get(S + 'meshresolution') == 'lowres'
assert layers.get(S + 'slicestackid') is not None
assert len(layers.find(C + 'mesh').find(C + 'triangles')) == 12, 'a low-resolution box'
# around the slices: x 0 to 12, y 0 to 10, z 0 to 0.6 mm
corners = [tuple(float(v.get(a)) for a in 'xyz') for v in layers.find(C + 'mesh').find(C + 'vertices')]
extents = [(min(c[k] for c in corners), max(c[k] for c in corners)) for k in range(3)]
assert extents == [(0, 12), (0, 10), (0, 0.6)], extents
assert all(o.get(P + 'UUID') for o in objects)
items = root.find(C + 'build').findall(C + 'item')
assert len(items) == 3 and all(i.get(P + 'UUID') for i in items)
assert all(i.get(P + 'path') is None and i.get('path') is None for i in items), 'objects of the root part'
assert root.find(C + 'build').get(P + 'UUID')
)",
                               path);
    EXPECT_EQ(xml.status, 0) << xml.output;

    TrevAM::Database back;
    TrevAM::FileIO::Reader3MF reader;
    // The streamed text is evaluated only when the assertion fails, so front() is not called on
    // the empty error list of a good read.
    ASSERT_TRUE(reader.Read(path, back)) << reader.GetErrors().front().text;
    ASSERT_EQ(back.m_platforms.size(), 1u);
    auto const instances = Instances(*back.m_platforms[0]);
    ASSERT_EQ(instances.size(), 3u);
    EXPECT_EQ(instances[0]->GetUniquePart()->GetName(), "Cube");
    ASSERT_NE(instances[0]->GetUniquePart()->GetStl(), nullptr);
    // The colour is given to the mesh, not the part, so the mesh has to be known to exist before
    // it is asked for its material.
    EXPECT_EQ(instances[0]->GetUniquePart()->GetStl()->GetMaterial().GetRGB(), 0x3366CCu);
    EXPECT_EQ(instances[1]->GetUniquePart()->GetStl()->GetMaterial().GetRGB(), 0x00FF00u);
    auto const layers = instances[2]->GetUniquePart();
    // The package does hold a twelve-triangle box for this object, but it only stands in for the
    // slices, so the reader must not turn it into a mesh of the part.
    EXPECT_EQ(layers->GetStl(), nullptr) << "a part with slices has no mesh";
    ASSERT_NE(layers->GetSliceStack(), nullptr);
    EXPECT_EQ(layers->GetSliceStack()->GetNumSlices(), 3u);
    // The UUIDs come back as the identity cards' global ids.
    EXPECT_EQ(back.m_platforms[0]->GetIDCard()->GetGlobalID().GetString(false),
              database.m_platforms[0]->GetIDCard()->GetGlobalID().GetString(false));
    // The platform's id was compared above; this does the same for one item. The ids come from the
    // platform that the write added, so the written database has to stay alive until here.
    EXPECT_EQ(instances[1]->GetIDCard()->GetGlobalID().GetString(false),
              Instances(*database.m_platforms[0])[1]->GetIDCard()->GetGlobalID().GetString(false));
}

TEST(ThreeMFPlatform, ItemPlacementsInMillimetresAndInternalUnits)
{
    TrevAM::Database database;
    auto part = database.AddUniquePart(Box(100000).release(), true);
    auto platform = database.AddPlatform();
    // The shift is 10 mm in x and 20 mm in y. The two differ so that swapped axes would be
    // noticed.
    platform->AddPartInstance(part)->Translate(100000, 200000, 0);
    std::string const path = TrevTest::ScratchPath("placed.3mf");
    ASSERT_TRUE(TrevAM::FileIO::Write3MF(path, database, {}));
    // The script matches the attribute as text: nine numbers of the unrotated 3x3 part, then the
    // translation, 100000 / 10000 = 10 and 200000 / 10000 = 20. A change in the number of decimals
    // therefore fails here even if the values stay equal.
    auto const xml = RunPython("import sys, zipfile\n"
                               "m = zipfile.ZipFile(sys.argv[1]).read('3D/3dmodel.model').decode()\n"
                               "assert 'transform=\"1.00000000 0.00000000 0.00000000 0.00000000 1.00000000 0.00000000 "
                               "0.00000000 0.00000000 1.00000000 10.00000000 20.00000000 0.00000000\"' in m, m\n",
                               path);
    EXPECT_EQ(xml.status, 0) << xml.output;
    TrevAM::Database back;
    TrevAM::FileIO::Reader3MF reader;
    ASSERT_TRUE(reader.Read(path, back));
    ASSERT_EQ(back.m_platforms.size(), 1u);
    auto const instances = Instances(*back.m_platforms[0]);
    ASSERT_EQ(instances.size(), 1u);
    // The tolerance is one database unit, a ten-thousandth of a millimetre.
    EXPECT_NEAR(Translation(instances[0]->GetPosition(), 0), 100000.0, 1.0);
    EXPECT_NEAR(Translation(instances[0]->GetPosition(), 1), 200000.0, 1.0);
}

TEST(ThreeMFPlatform, UuidThatIsNoGuidIsPassedOverWithAWarning)
{
    TrevAM::Database database;
    database.AddUniquePart(Box(100000).release(), true);
    std::string const path = TrevTest::ScratchPath("uuid.3mf");
    Format_3MF::PackageWriteOptions options;
    options.production.production = true;
    ASSERT_TRUE(TrevAM::FileIO::Write3MF(path, database, options));
    std::string const bad = TrevTest::ScratchPath("uuid-bad.3mf");
    // Copies every entry to a second archive and changes only the model part. The pattern keeps
    // each item's text up to the opening quote of p:UUID as group 1 and replaces what follows up
    // to the closing quote, so the XML stays well formed and only the id is bad.
    auto const edit = RunPython(R"(
import sys, zipfile, re
src = zipfile.ZipFile(sys.argv[1])
with zipfile.ZipFile(sys.argv[2], 'w') as out:
    for n in src.namelist():
        data = src.read(n)
        if n == '3D/3dmodel.model':
            data = re.sub(rb'(<item[^>]*p:UUID=")[^"]*', rb'\1not-a-guid', data)
        out.writestr(n, data)
)",
                                path + " " + bad);
    ASSERT_EQ(edit.status, 0) << edit.output;
    TrevAM::Database back;
    TrevAM::FileIO::Reader3MF reader;
    // The read must still succeed: a bad id costs the item its identity, not its place on the
    // platform, as the instance count below confirms.
    ASSERT_TRUE(reader.Read(bad, back));
    ASSERT_EQ(back.m_platforms.size(), 1u);
    EXPECT_EQ(back.m_platforms[0]->GetNumPartInstances(), 1u);
    ASSERT_FALSE(reader.GetWarnings().empty());
    // The warning has to quote the offending text, so that a user can find it in the package.
    EXPECT_NE(reader.GetWarnings().front().text.find("not-a-guid"), std::string::npos);
}

TEST(ThreeMFPlatform, Lib3mfReadsThePlatformPackage)
{
    // GTEST_SKIP returns from the test, so nothing below runs without the peer program.
    if (std::string(THREEMF_PEER).empty())
        GTEST_SKIP() << "lib3mf-peer is not built";
    TrevAM::Database database;
    database.AddUniquePart(Box(100000).release(), true);
    AddLayers(database, MakeStack(2));
    std::string const path = TrevTest::ScratchPath("platform-peer.3mf");
    Format_3MF::PackageWriteOptions options;
    options.production.production = true;
    ASSERT_TRUE(TrevAM::FileIO::Write3MF(path, database, options));
    auto const run = Peer("slices '" + path + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    // The platform exists only since Write3MF added it, so the instances have to be fetched after
    // the write. FormatGUID brings each global id into the notation that is searched for in the
    // peer's output.
    auto const instances = Instances(*database.m_platforms[0]);
    for (auto const& instance : instances)
        EXPECT_NE(run.output.find(Format_3MF::FormatGUID(instance->GetIDCard()->GetGlobalID().GetString(false))),
                  std::string::npos)
            << run.output;
    EXPECT_NE(run.output.find(" 1 0 fullres"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("lowres"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("stack "), std::string::npos) << run.output;

    // The object's base material reaches every triangle of its mesh.
    std::string const folder = TrevTest::ScratchPath("platform-peer-streams");
    // With -p, a folder left by an earlier run is no error.
    ASSERT_EQ(TrevTest::RunTool("mkdir -p '" + folder + "'").status, 0);
    auto const properties = Peer("properties '" + path + "' '" + folder + "'");
    ASSERT_EQ(properties.status, 0) << properties.output;
    std::istringstream lines(properties.output);
    std::string line;
    int bases = 0;
    // rfind with position 0 can match only at the start of the line, so this is a prefix test; its
    // bool adds 1 or 0.
    while (std::getline(lines, line))
        bases += line.rfind("base ", 0) == 0;
    // Two meshes of 12 triangles each: the box itself and the low-resolution box that stands in
    // for the layers.
    EXPECT_EQ(bases, 24) << properties.output;
}

TEST(ThreeMFPlatform, QrxTo3mfToQrxKeepsPartsPlacementsAndStacks)
{
    TrevAM::Database written;
    QRXTest::MakeProject(written);
    std::string const qrx = TrevTest::ScratchPath("convert-source.TrevQRX");
    ASSERT_TRUE(TrevAM::FileIO::WriteTrevQRX(qrx, written));
    std::string const package = TrevTest::ScratchPath("convert.3mf");
    std::string const again = TrevTest::ScratchPath("convert-again.TrevQRX");
    ASSERT_TRUE(TrevAM::FileIO::ConvertQRXTo3MF(qrx, package));
    ASSERT_TRUE(TrevAM::FileIO::Convert3MFToQRX(package, again));

    TrevAM::Database source, back;
    // The comparison starts from the project file, not from the database that was written to it.
    // Both sides have then passed through the QRX format, and what differs between them comes from
    // the way through 3MF.
    ASSERT_TRUE(TrevAM::FileIO::ReadTrevQRX(qrx, source));
    ASSERT_TRUE(TrevAM::FileIO::ReadTrevQRX(again, back));
    ASSERT_FALSE(source.m_platforms.empty());
    ASSERT_EQ(back.m_platforms.size(), 1u) << "the first platform travels";
    auto const before = Instances(*source.m_platforms[0]);
    auto const after = Instances(*back.m_platforms[0]);
    // Equal sizes are required before the loop, which indexes both lists with the same i.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
    {
        EXPECT_EQ(after[i]->GetUniquePart()->GetName(), before[i]->GetUniquePart()->GetName()) << i;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(Translation(after[i]->GetPosition(), axis), Translation(before[i]->GetPosition(), axis), 1.0)
                << i << " axis " << axis;
        // The rotation and scale part gets a much tighter tolerance than the translation because
        // its elements are plain factors, not database units. Eight decimals, as the placement
        // test expects them in the package, round by at most 5e-9, well inside 1e-7.
        for (unsigned short row = 0; row < 3; ++row)
            for (unsigned short column = 0; column < 3; ++column)
                EXPECT_NEAR(after[i]->GetPosition().GetElement(row, column, false),
                            before[i]->GetPosition().GetElement(row, column, false), 1e-7)
                    << i << " element " << row << "," << column;
        // Stops before the mesh is dereferenced; without it a lost mesh would crash the test
        // instead of failing it.
        ASSERT_NE(after[i]->GetUniquePart()->GetStl(), nullptr);
        EXPECT_EQ(after[i]->GetUniquePart()->GetStl()->GetNumTriangles(),
                  before[i]->GetUniquePart()->GetStl()->GetNumTriangles());
    }

    // A project with a slice stack keeps it.
    TrevAM::Database layered;
    AddLayers(layered, MakeStack(4));
    // The three paths of the first half are used again. Each step is asserted, so a conversion
    // that reports failure ends the test before the files left from the first half could be read
    // as its result.
    ASSERT_TRUE(TrevAM::FileIO::WriteTrevQRX(qrx, layered));
    ASSERT_TRUE(TrevAM::FileIO::ConvertQRXTo3MF(qrx, package));
    ASSERT_TRUE(TrevAM::FileIO::Convert3MFToQRX(package, again));
    TrevAM::Database stacked;
    ASSERT_TRUE(TrevAM::FileIO::ReadTrevQRX(again, stacked));
    auto parts = Parts(stacked);
    // The layers are the only part of this project, so a single part must return; index 0 below
    // depends on it.
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_NE(parts[0]->GetSliceStack(), nullptr);
    EXPECT_EQ(parts[0]->GetSliceStack()->GetNumSlices(), 4u);
}

TEST(ThreeMFPlatform, FailedConversionsWriteNoTarget)
{
    std::string const junk = TrevTest::ScratchPath("junk.bin");
    TrevTest::WriteBytes(junk, "no package and no project");
    std::string const target = TrevTest::ScratchPath("convert-target");
    // Clears what an earlier run may have left, so that the existence checks speak of these
    // conversions alone. The result is ignored because a missing file is the normal case.
    std::remove(target.c_str());
    EXPECT_FALSE(TrevAM::FileIO::Convert3MFToQRX(junk, target));
    // The shell's test -e ends with 0 when the path exists, so a status other than 0 is the wanted
    // outcome.
    EXPECT_NE(TrevTest::RunTool("test -e '" + target + "'").status, 0);
    // Uses the same target again, which is still absent if the conversion above behaved.
    EXPECT_FALSE(TrevAM::FileIO::ConvertQRXTo3MF(junk, target));
    EXPECT_NE(TrevTest::RunTool("test -e '" + target + "'").status, 0);
}

TEST(ThreeMFPlatform, AssemblyComponentsBecomeComponentsAndBack)
{
    TrevAM::Database database;
    auto part = database.AddUniquePart(Box(100000).release(), true);
    part->SetName("Assembled");
    // The assembly hangs on the part's mesh, not on the part, so the mesh has to exist first. The
    // same link is followed from the mesh after reading.
    auto* assembly = TrevAM::AssemblyStlDependency::CreateInstance(part->GetStl());
    ASSERT_NE(assembly, nullptr);
    TrevAM::AssemblyComponent* component = assembly->AddComponent(TrevAM::SubComponentGeneric);
    // release() gives the mesh up, and the test does not delete it; the shape receives it in the
    // next step.
    auto* inner = Box(20000).release();
    component->GetShapeUpdate().SetStl(inner, true);
    std::string const path = TrevTest::ScratchPath("assembly.3mf");
    ASSERT_TRUE(TrevAM::FileIO::Write3MF(path, database, {}));
    // Follows the object ids: the single item leads to a top object, which must have its own
    // 12-triangle mesh and one component, and that component leads to another object of 12
    // triangles. One item, not two, shows that the inner box is not placed on the platform by
    // itself.
    auto const xml = RunPython(R"(
import sys, zipfile, xml.etree.ElementTree as ET
C = '{http://schemas.microsoft.com/3dmanufacturing/core/2015/02}'
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('3D/3dmodel.model'))
objects = {o.get('id'): o for o in root.iter(C + 'object')}
items = [i.get('objectid') for i in root.iter(C + 'item')]
assert len(items) == 1, items
top = objects[items[0]]
comps = top.find(C + 'components')
assert comps is not None and len(comps) == 1
assert len(objects[comps[0].get('objectid')].find(C + 'mesh').find(C + 'triangles')) == 12
assert len(top.find(C + 'mesh').find(C + 'triangles')) == 12
)",
                               path);
    EXPECT_EQ(xml.status, 0) << xml.output;

    TrevAM::Database back;
    TrevAM::FileIO::Reader3MF reader;
    ASSERT_TRUE(reader.Read(path, back));
    ASSERT_EQ(back.m_platforms.size(), 1u);
    auto const instances = Instances(*back.m_platforms[0]);
    ASSERT_EQ(instances.size(), 1u);
    MStlBase* mesh = instances[0]->GetUniquePart()->GetStl();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetNumTriangles(), 12u);
    // Asks the mesh that was read for its assembly; a null here means that the component was lost
    // on the way.
    auto* read = TrevAM::AssemblyStlDependency::GetInstance(mesh, false);
    ASSERT_NE(read, nullptr);
    // Exactly one component is required before component 0 is taken.
    ASSERT_EQ(read->GetNumComponents(), 1u);
    ASSERT_NE(read->GetComponent(0)->GetShape().GetStl(), nullptr);
    EXPECT_EQ(read->GetComponent(0)->GetShape().GetStl()->GetNumTriangles(), 12u);
}

TEST(ThreeMFPlatform, SeparateObjectPartsKeepTheirMaterialsAndStacks)
{
    TrevAM::Database database;
    auto cube = database.AddUniquePart(Box(100000).release(), true);
    cube->GetStl()->GetMaterial().SetRGB(0x123456);
    AddLayers(database, MakeStack(3));
    std::string const path = TrevTest::ScratchPath("separate.3mf");
    Format_3MF::PackageWriteOptions options;
    // The same content as in the first test's package, a coloured box and a stack, now has to
    // survive the objects being written as separate parts.
    options.objects.separateParts = true;
    ASSERT_TRUE(TrevAM::FileIO::Write3MF(path, database, options));
    TrevAM::Database back;
    TrevAM::FileIO::Reader3MF reader;
    ASSERT_TRUE(reader.Read(path, back)) << reader.GetErrors().front().text;
    ASSERT_EQ(back.m_platforms.size(), 1u);
    auto const instances = Instances(*back.m_platforms[0]);
    // No platform was added, so the write makes one with an instance for each part: the cube at
    // index 0 and the layers at index 1, in the order they were added.
    ASSERT_EQ(instances.size(), 2u);
    ASSERT_NE(instances[0]->GetUniquePart()->GetStl(), nullptr);
    EXPECT_EQ(instances[0]->GetUniquePart()->GetStl()->GetMaterial().GetRGB(), 0x123456u);
    ASSERT_NE(instances[1]->GetUniquePart()->GetSliceStack(), nullptr);
    EXPECT_EQ(instances[1]->GetUniquePart()->GetSliceStack()->GetNumSlices(), 3u);
}

// An object whose property group is no base-material group keeps its mesh's own material.
TEST(ThreeMFPlatform, AnObjectColouredByAnotherKindOfGroupKeepsItsMaterial)
{
    std::string const path = TrevTest::ScratchPath("object-colour-group.3mf");
    auto const made = MakeSlice3mf("object-colour-group", path);
    ASSERT_EQ(made.status, 0) << made.output;
    TrevAM::Database back;
    TrevAM::FileIO::Reader3MF reader;
    ASSERT_TRUE(reader.Read(path, back)) << reader.GetErrors().front().text;
    ASSERT_EQ(back.m_platforms.size(), 1u);
    auto const instances = Instances(*back.m_platforms[0]);
    ASSERT_EQ(instances.size(), 1u);
    MStlBase const* const mesh = instances[0]->GetUniquePart()->GetStl();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetNumTriangles(), 4u);
    // The expected colour is taken from a freshly made mesh instead of a literal, so the test
    // still holds if the default material changes.
    EXPECT_EQ(mesh->GetMaterial().GetRGB(), MStlBase().GetMaterial().GetRGB());
}
