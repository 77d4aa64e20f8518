// Packages exchanged with 3MF implementations nobody here wrote: lib3mf (through the lib3mf-peer tool)
// and PrusaSlicer (the packages of testdata/3mf/, made by its make_fixtures.sh).

#include "ThreeMFTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>

using namespace ThreeMFTest;

namespace
{

using Corner = std::array<double, 3>;
using Triangle = std::array<Corner, 3>;
/// A 3MF transform in its text order: m00 m01 m02 m10 m11 m12 m20 m21 m22 m30 m31 m32.
using Transform = std::array<double, 12>;

Transform const kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// A point is a row vector here: each group of three figures in m is the image of one axis, and
// m[9] to m[11] are the offset, added last. With identity axes and offset 40, -7.25, 2, the point
// (1, 2, 3) goes to (41, -5.25, 5).
Corner Apply(Transform const& m, Corner const& p)
{
    return {p[0] * m[0] + p[1] * m[3] + p[2] * m[6] + m[9], p[0] * m[1] + p[1] * m[4] + p[2] * m[7] + m[10],
            p[0] * m[2] + p[1] * m[5] + p[2] * m[8] + m[11]};
}

/// What lib3mf-peer dump printed.
struct PeerObject
{
    // The numbering the python script's TYPES table prints: 0 other, 1 model, 2 support.
    int type = 0;
    std::string uuid;
    // In the object's own coordinates, before any component or item transform.
    std::vector<Corner> vertices;
    // Zero-based indices into vertices, kept in the order of the dump.
    std::vector<std::array<int, 3>> triangles;
    struct Component
    {
        // Key into PeerModel::objects.
        int object = 0;
        std::string uuid;
        Transform transform{};
    };
    std::vector<Component> components;
};
struct PeerItem
{
    int object = 0;
    std::string uuid;
    Transform transform{};
};
struct PeerModel
{
    // Stays -1 when the dump has no unit line, the same figure the python script prints for a unit
    // other than millimetre.
    int unit = -1;
    // Keyed by the object id of the dump. ParseDump holds a pointer to an entry while it adds
    // others, which a std::map allows.
    std::map<int, PeerObject> objects;
    // In the order of the dump; the tests pair them by index with the meshes ReadMeshes returns.
    std::vector<PeerItem> items;
};

// Takes the next twelve numbers of the line, so the keyword, the object id and the UUID must have
// been read off first. Numbers missing at the end leave zeros.
Transform ReadTransform(std::istringstream& in)
{
    Transform t{};
    for (double& value : t)
        in >> value;
    return t;
}

// Reads both the peer's dump and the output of kDumpScript, one record to a line, told apart by
// its first word. Vertices, triangles and components carry no object id: they belong to the latest
// object line, and are dropped if none has come yet. Lines with another first word are ignored. A
// missing UUID has to be printed as a word such as None, or the transform figures after it would
// be read one place off.
PeerModel ParseDump(std::string const& text)
{
    PeerModel model;
    std::istringstream lines(text);
    std::string line;
    PeerObject* current = nullptr;
    while (std::getline(lines, line))
    {
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "unit")
            in >> model.unit;
        else if (key == "object")
        {
            int id = 0;
            in >> id;
            // Makes the entry on first sight of the id. The pointer stays good as more objects are
            // added, since std::map doesn't move its elements.
            current = &model.objects[id];
            in >> current->type >> current->uuid;
        }
        else if (key == "v" && current != nullptr)
        {
            Corner c{};
            in >> c[0] >> c[1] >> c[2];
            current->vertices.push_back(c);
        }
        else if (key == "t" && current != nullptr)
        {
            std::array<int, 3> t{};
            in >> t[0] >> t[1] >> t[2];
            current->triangles.push_back(t);
        }
        else if (key == "component" && current != nullptr)
        {
            PeerObject::Component component;
            in >> component.object >> component.uuid;
            component.transform = ReadTransform(in);
            current->components.push_back(component);
        }
        else if (key == "item")
        {
            PeerItem item;
            in >> item.object >> item.uuid;
            item.transform = ReadTransform(in);
            model.items.push_back(item);
        }
    }
    return model;
}

// The transform that applies inner first and outer second. Each axis row of inner goes through
// outer as if it were a point, which also adds outer's offset; o is that offset alone, and taking
// it away leaves the pure direction. The last row really is a point and keeps it. With outer a
// shift by (40, -7.25, 2), the row (0, 1, 0) becomes (40, -6.25, 2) and then (0, 1, 0) again,
// while an inner offset (12.5, 0, 3) becomes (52.5, -7.25, 5).
Transform Compose(Transform const& inner, Transform const& outer)
{
    Corner const x = Apply(outer, {inner[0], inner[1], inner[2]}), o = Apply(outer, {0, 0, 0});
    Corner const y = Apply(outer, {inner[3], inner[4], inner[5]}), z = Apply(outer, {inner[6], inner[7], inner[8]});
    Corner const t = Apply(outer, {inner[9], inner[10], inner[11]});
    return {x[0] - o[0], x[1] - o[1], x[2] - o[2], y[0] - o[0], y[1] - o[1], y[2] - o[2],
            z[0] - o[0], z[1] - o[1], z[2] - o[2], t[0], t[1], t[2]};
}

// Appends the object's own triangles, then those of its components, depth first, each with the
// component's transform applied before the one handed down. Nothing is cleared, so out may gather
// several objects. An object id or vertex index the dump doesn't hold throws from at(). The
// recursion ends only if no object contains itself through its components.
void Place(PeerModel const& model, int id, Transform const& transform, std::vector<Triangle>& out)
{
    PeerObject const& object = model.objects.at(id);
    for (auto const& t : object.triangles)
        out.push_back({Apply(transform, object.vertices.at(t[0])), Apply(transform, object.vertices.at(t[1])),
                       Apply(transform, object.vertices.at(t[2]))});
    for (PeerObject::Component const& component : object.components)
        Place(model, component.object, Compose(component.transform, transform), out);
}

bool SameCorner(Corner const& a, Corner const& b)
{
    // Allowed per axis, not as a distance. The extra 1e-9 covers binary rounding, so that figures
    // exactly 0.0001 apart in decimal still count as equal.
    double const tolerance = 0.0001 + 1e-9;
    return std::fabs(a[0] - b[0]) <= tolerance && std::fabs(a[1] - b[1]) <= tolerance &&
           std::fabs(a[2] - b[2]) <= tolerance;
}

/// The same three corners in any order.
bool SameTriangle(Triangle const& a, Triangle const& b)
{
    // Has to start sorted: next_permutation returns false after the last ordering, so a later
    // start would leave some of the six untried. Three of the six reverse the winding, so
    // orientation isn't compared.
    std::array<int, 3> order = {0, 1, 2};
    do
    {
        if (SameCorner(a[0], b[order[0]]) && SameCorner(a[1], b[order[1]]) && SameCorner(a[2], b[order[2]]))
            return true;
    } while (std::next_permutation(order.begin(), order.end()));
    return false;
}

// Turns the text lines of SortedCorners back into numbers, so that they can be compared within a
// tolerance instead of as strings.
std::vector<Triangle> TrianglesOf(MStlBase const& mesh)
{
    std::vector<Triangle> triangles;
    for (std::string const& line : SortedCorners(mesh))
    {
        Triangle t{};
        std::istringstream in(line);
        // Takes up the separator word between two corners, which would otherwise stop the reading
        // of numbers.
        std::string bar;
        in >> t[0][0] >> t[0][1] >> t[0][2] >> bar >> t[1][0] >> t[1][1] >> t[1][2] >> bar >> t[2][0] >> t[2][1] >>
            t[2][2];
        triangles.push_back(t);
    }
    return triangles;
}

// Every triangle of one list matches a triangle of the other within 0.0001 mm, one to one. Sorting
// alone would not do: coordinates that differ within the tolerance can sort either way.
void ExpectSameTriangles(std::vector<Triangle> const& ours, std::vector<Triangle> const& theirs)
{
    // A failed ASSERT leaves only this helper; the calling test goes on with its next item.
    ASSERT_EQ(ours.size(), theirs.size());
    // Marks the triangles of theirs already taken. Without it a doubled triangle could hide a
    // missing one: ours A, A against theirs A, B would pass, whereas now the second A finds no
    // partner.
    std::vector<bool> used(theirs.size(), false);
    for (std::size_t i = 0; i < ours.size(); ++i)
    {
        std::size_t j = 0;
        // Stops at the first free match; reaching the end means there is none, which the assertion
        // below reports.
        while (j < theirs.size() && (used[j] || !SameTriangle(ours[i], theirs[j])))
            ++j;
        ASSERT_LT(j, theirs.size()) << "triangle " << i << " (" << ours[i][0][0] << " " << ours[i][0][1] << " "
                                    << ours[i][0][2] << ", ...) has no match";
        used[j] = true;
    }
}

TrevTest::CommandResult RunPeer(std::string const& arguments)
{
    // Callers skip first when lib3mf was not found at configure time. lib3mf's zip library leaks a
    // little on every package it writes; in a sanitizer build that is no fault of ours.
    return TrevTest::RunTool("ASAN_OPTIONS=detect_leaks=0 " + std::string(THREEMF_PEER) + " " + arguments);
}

// The root model part read with python3 and printed as lib3mf-peer dump prints a model: unit, objects
// (type as lib3mf numbers it, UUID or None, vertices, triangles, components) and items.
std::string const kDumpScript = R"(import sys, zipfile, xml.etree.ElementTree as ET
C = "{http://schemas.microsoft.com/3dmanufacturing/core/2015/02}"
P = "{http://schemas.microsoft.com/3dmanufacturing/production/2015/06}"
TYPES = {"model": 1, "support": 2, "other": 0}
IDENTITY = "1 0 0 0 1 0 0 0 1 0 0 0"
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("3D/3dmodel.model"))
def transform(e):
    return " ".join("%.4f" % float(x) for x in (e.get("transform") or IDENTITY).split())
print("unit", {"millimeter": 1}.get(root.get("unit", "millimeter"), -1))
for o in root.iter(C + "object"):
    print("object", o.get("id"), TYPES[o.get("type", "model")], o.get(P + "UUID"))
    m = o.find(C + "mesh")
    if m is not None:
        for v in m.find(C + "vertices"):
            print("v", " ".join("%.4f" % float(v.get(a)) for a in "xyz"))
        for t in m.find(C + "triangles"):
            print("t", t.get("v1"), t.get("v2"), t.get("v3"))
    for c in o.iter(C + "component"):
        print("component", c.get("objectid"), c.get(P + "UUID"), transform(c))
for i in root.iter(C + "item"):
    print("item", i.get("objectid"), i.get(P + "UUID"), transform(i))
)";

// Every item's triangles placed by its transform, one line of nine millimetre figures each, read with
// python3 from a package whose objects are all meshes.
std::string const kPlacedScript = R"(import sys, zipfile, xml.etree.ElementTree as ET
C = "{http://schemas.microsoft.com/3dmanufacturing/core/2015/02}"
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("3D/3dmodel.model"))
meshes = {}
for o in root.iter(C + "object"):
    m = o.find(C + "mesh")
    vs = [tuple(float(v.get(a)) for a in "xyz") for v in m.find(C + "vertices")]
    ts = [tuple(int(t.get(a)) for a in ("v1", "v2", "v3")) for t in m.find(C + "triangles")]
    meshes[o.get("id")] = (vs, ts)
for i in root.iter(C + "item"):
    t = [float(x) for x in (i.get("transform") or "1 0 0 0 1 0 0 0 1 0 0 0").split()]
    vs, ts = meshes[i.get("objectid")]
    place = lambda p: (t[0]*p[0] + t[3]*p[1] + t[6]*p[2] + t[9], t[1]*p[0] + t[4]*p[1] + t[7]*p[2] + t[10],
                       t[2]*p[0] + t[5]*p[1] + t[8]*p[2] + t[11])
    print("item")
    for tri in ts:
        print(" ".join("%.6f" % c for k in tri for c in place(vs[k])))
)";

// Returns one list per item line, in order. An item without triangles still gets its empty list,
// so the index of a list remains the index of its item.
std::vector<std::vector<Triangle>> ParsePlaced(std::string const& text)
{
    std::vector<std::vector<Triangle>> items;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line == "item")
        {
            items.emplace_back();
            continue;
        }
        Triangle t{};
        std::istringstream in(line);
        for (Corner& c : t)
            in >> c[0] >> c[1] >> c[2];
        // A line with fewer than nine numbers puts the stream in a failed state and is dropped, as
        // is anything before the first item line.
        if (!items.empty() && in)
            items.back().push_back(t);
    }
    return items;
}

} // namespace

// The expected positions come from python's own XML reading and matrix arithmetic, so they don't
// depend on the reader under test.
TEST(PrusaSlicer, PackagesReadToTheMeshesItPlaced)
{
    for (char const* name : {"prusa_two.3mf", "prusa_sphere.3mf"})
    {
        SCOPED_TRACE(name);
        std::string const path = std::string(TREV_TESTDATA_DIR) + "/3mf/" + name;
        auto const placed = RunPython(kPlacedScript, path);
        ASSERT_EQ(placed.status, 0) << placed.output;
        std::vector<std::vector<Triangle>> const items = ParsePlaced(placed.output);
        ReadResult read = ReadMeshes(path);
        ASSERT_TRUE(read.ok) << (read.errors.empty() ? "" : read.errors.front());
        // Must hold before the loop, which uses one index for both lists.
        ASSERT_EQ(read.meshes.size(), items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
        {
            SCOPED_TRACE(i);
            // Two empty lists would compare as equal, so an item without triangles has to fail
            // here.
            EXPECT_FALSE(items[i].empty());
            ExpectSameTriangles(TrianglesOf(*read.meshes[i]), items[i]);
        }
    }
}

// Both sides must be in the text order of Transform. EXPECT rather than ASSERT lets one run report
// every element that differs.
void ExpectSameTransform(Transform const& ours, Transform const& theirs)
{
    for (std::size_t k = 0; k < ours.size(); ++k)
        EXPECT_NEAR(ours[k], theirs[k], 0.0001 + 1e-9) << "element " << k;
}

// lib3mf makes up a UUID for anything written without one; those are not compared.
void ExpectSameUuid(std::string const& ours, std::string const& theirs)
{
    // The python script prints None for an absent attribute. The order of the arguments matters,
    // as only the first is checked for it.
    if (ours != "None")
    {
        EXPECT_EQ(ours, theirs);
    }
}

// The written package is read twice, by lib3mf and by plain python, and the two dumps are compared
// field by field. Only after that is our own reader run, against the triangles lib3mf's dump
// places.
TEST(Lib3mf, ReadsOurXmlPackagesAsWeWroteThem)
{
    if (std::string(THREEMF_PEER).empty())
        GTEST_SKIP() << "lib3mf-dev is not installed";
    // A support mesh placed twice by a components object that a transformed item places, beside a
    // mesh of the mesh list; UUIDs on objects, a component and the item.
    auto box = MakeBox();
    // Both boxes are declared before the model, which is given raw pointers to them, so they are
    // destroyed after it.
    auto moved = MakeBox(500000, 0, 0);
    Format_3MF::ModelFileStlBase model;
    auto* support = new Format_3MF::Object(&model);
    model.AddObject(support);
    support->SetContent(std::make_unique<Format_3MF::MeshStlBase>(box.get(), nullptr, &model));
    support->type = Format_3MF::Object::eSupport;
    support->uuid = "0f1e2d3c-4b5a-4697-8877-665544332211";
    auto* group = new Format_3MF::Object(&model);
    model.AddObject(group);
    group->uuid = "a0b1c2d3-e4f5-4a6b-9c8d-7e6f5a4b3c2d";
    Format_3MF::Component turned;
    turned.object = support;
    turned.uuid = "11112222-3333-4444-8555-666677778888";
    // Three rows of four with the offset at the end of each, here 12.5, 0 and 3. That isn't the
    // order of Transform, which keeps the offset in its last three places.
    double const quarter[12] = {0, -1, 0, 12.5, 1, 0, 0, 0, 0, 0, 1, 3};
    turned.transform.MakeFromDouble12(quarter);
    // Left without a UUID or a transform of its own, so the group holds the same support once
    // turned and once with the defaults.
    Format_3MF::Component plain;
    plain.object = support;
    group->components = {turned, plain};
    Format_3MF::Build::Item item;
    item.objectId = group->GetID();
    item.uuid = "99990000-aaaa-4bbb-8ccc-ddddeeeeffff";
    double const shift[12] = {1, 0, 0, 40, 0, 1, 0, -7.25, 0, 0, 1, 2};
    item.transform.MakeFromDouble12(shift);
    // Added before AddStl, as the check of ours.items.front() further down expects this item to
    // come first.
    model.build.items.push_back(item);
    model.AddStl(moved.get());
    std::string const path = TrevTest::ScratchPath("for-lib3mf.3mf");
    {
        // The block ends the writer's lifetime before any other program opens the package.
        Format_3MF::PackageWrite writer(&model, {});
        ASSERT_TRUE(writer.Write(path));
    }

    auto const dump = RunPeer("dump " + path);
    ASSERT_EQ(dump.status, 0) << dump.output;
    PeerModel const peer = ParseDump(dump.output);
    auto const python = RunPython(kDumpScript, path);
    ASSERT_EQ(python.status, 0) << python.output;
    PeerModel const ours = ParseDump(python.output);

    EXPECT_EQ(peer.unit, 1); // millimetre
    EXPECT_EQ(peer.unit, ours.unit);
    // The support, the group and the mesh of the moved box. A fixed count is needed because two
    // empty dumps would agree with each other.
    ASSERT_EQ(ours.objects.size(), 3u);
    ASSERT_EQ(peer.objects.size(), ours.objects.size());
    for (auto const& [id, object] : ours.objects)
    {
        SCOPED_TRACE("object " + std::to_string(id));
        // Asserted first, since at() throws for an id lib3mf didn't list.
        ASSERT_EQ(peer.objects.count(id), 1u);
        PeerObject const& theirs = peer.objects.at(id);
        EXPECT_EQ(theirs.type, object.type);
        ExpectSameUuid(object.uuid, theirs.uuid);
        ASSERT_EQ(theirs.vertices.size(), object.vertices.size());
        for (std::size_t v = 0; v < object.vertices.size(); ++v)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(theirs.vertices[v][c], object.vertices[v][c], 0.0001 + 1e-9);
        // Compared exactly and in order, which makes sense only because the vertices were just
        // matched index by index.
        EXPECT_EQ(theirs.triangles, object.triangles);
        ASSERT_EQ(theirs.components.size(), object.components.size());
        for (std::size_t c = 0; c < object.components.size(); ++c)
        {
            EXPECT_EQ(theirs.components[c].object, object.components[c].object);
            ExpectSameUuid(object.components[c].uuid, theirs.components[c].uuid);
            ExpectSameTransform(object.components[c].transform, theirs.components[c].transform);
        }
    }
    // Checked against the model itself: a type or UUID lost in writing would be absent from the
    // package, and comparing the two dumps might not show it.
    EXPECT_EQ(ours.objects.at(support->GetID()).type, 2);
    EXPECT_EQ(ours.objects.at(support->GetID()).uuid, support->uuid);
    ASSERT_EQ(peer.items.size(), ours.items.size());
    for (std::size_t i = 0; i < ours.items.size(); ++i)
    {
        SCOPED_TRACE("item " + std::to_string(i));
        EXPECT_EQ(peer.items[i].object, ours.items[i].object);
        ExpectSameUuid(ours.items[i].uuid, peer.items[i].uuid);
        ExpectSameTransform(ours.items[i].transform, peer.items[i].transform);
    }
    EXPECT_EQ(ours.items.front().uuid, item.uuid);

    // What lib3mf places for each item is what we read back for it.
    ReadResult read = ReadMeshes(path);
    ASSERT_TRUE(read.ok) << (read.errors.empty() ? "" : read.errors.front());
    // One mesh is expected for each build item, not for each object: the group's item yields a
    // single mesh with the support's triangles in it twice.
    ASSERT_EQ(read.meshes.size(), peer.items.size());
    for (std::size_t i = 0; i < peer.items.size(); ++i)
    {
        SCOPED_TRACE("placed item " + std::to_string(i));
        std::vector<Triangle> theirs;
        // The item's transform is the outermost, applied after those of the components.
        Place(peer, peer.items[i].object, peer.items[i].transform, theirs);
        ExpectSameTriangles(TrianglesOf(*read.meshes[i]), theirs);
    }
}

// The other direction: lib3mf writes the package, its own dump says what is in it, and our reader
// has to arrive at the same triangles.
TEST(Lib3mf, PackagesItWritesReadToTheSameMeshes)
{
    if (std::string(THREEMF_PEER).empty())
        GTEST_SKIP() << "lib3mf-dev is not installed";
    std::string const path = TrevTest::ScratchPath("from-lib3mf.3mf");
    auto const written = RunPeer("write " + path);
    ASSERT_EQ(written.status, 0) << written.output;
    auto const dump = RunPeer("dump " + path);
    ASSERT_EQ(dump.status, 0) << dump.output;
    PeerModel const peer = ParseDump(dump.output);
    // A fixed number, so that a package without items can't pass by way of a loop that never runs.
    ASSERT_EQ(peer.items.size(), 2u);

    // lib3mf stores every entry with Zip64 sizes and offsets in the central directory.
    ReadResult const read = ReadMeshes(path);
    ASSERT_TRUE(read.ok) << (read.errors.empty() ? "" : read.errors.front());
    ASSERT_EQ(read.meshes.size(), peer.items.size());
    for (std::size_t i = 0; i < peer.items.size(); ++i)
    {
        SCOPED_TRACE(i);
        std::vector<Triangle> theirs;
        Place(peer, peer.items[i].object, peer.items[i].transform, theirs);
        ExpectSameTriangles(TrianglesOf(*read.meshes[i]), theirs);
    }
}

// The expected triangles come from lib3mf's dump, so the test asks for agreement on which part is
// the root and where its components lie. A failed ASSERT in the loop ends the whole test, leaving
// the later packages untried.
TEST(Lib3mf, PackagesOfOtherWritersReadToTheMeshesItPlaces)
{
    if (std::string(THREEMF_PEER).empty())
        GTEST_SKIP() << "lib3mf-dev is not installed";
    // Components of another model part, and root models that are not the first model part named.
    for (char const* what :
         {"production-components", "root-after-thumbnail", "root-after-vendor-model", "root-two-start-parts"})
    {
        SCOPED_TRACE(what);
        std::string const path = MakePackage(what);
        auto const dump = RunPeer("dump " + path);
        ASSERT_EQ(dump.status, 0) << dump.output;
        PeerModel const peer = ParseDump(dump.output);
        ReadResult const read = ReadMeshes(path);
        ASSERT_TRUE(read.ok) << (read.errors.empty() ? "" : read.errors.front());
        ASSERT_EQ(read.meshes.size(), peer.items.size());
        for (std::size_t i = 0; i < peer.items.size(); ++i)
        {
            std::vector<Triangle> theirs;
            // Needs the dump to list objects from other model parts too, under ids that its
            // components refer to; at() in Place throws otherwise.
            Place(peer, peer.items[i].object, peer.items[i].transform, theirs);
            ExpectSameTriangles(TrianglesOf(*read.meshes[i]), theirs);
        }
    }
}
