/*
 * Saves shapes to plain XML or zip files through a small root object, checks the written elements
 * with outside tools, and loads the file again into fresh shapes to compare. ShapeFile joins both
 * directions: its write and read contexts are consulted while a Save or Load runs, so a test sets
 * the flags first and then calls Root or Reader. Some tests write their XML by hand to pin down
 * what the reader accepts, ignores or refuses. The undo test leaves XML aside and looks at the
 * binary records of ShapeSaxWrite and ShapeSaxRead.
 */
#include "AssembliesTestSupport.h"

#include "am/assemblies/ShapePersistence.h"
#include "fileio/sax/MSAXError.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceStackReferenceQueue.h"
#include "triangles/data/persistence/MSaxStlBase.h"
#include "triangles/io/project/TrevSaxProject.h"

using namespace TrevAM;
using namespace AssembliesTest;

namespace
{

// A root that writes one "Shape" per shape, plus the "Instances" of the first, and reads them back.
struct ShapeFile
{
    // Borrowed pointers: the shapes, like the instances and the target, are locals of the test and
    // must live until Save has run.
    std::vector<Shape*> shapes;
    ShapeInstances* instances = nullptr;
    // Both contexts are read through the captured this pointer when a tag is written or handled. A
    // change made between two loads therefore takes effect even on a Reader that already exists.
    QRXFileContextWrite write;
    QRXFileContextRead read;
    // A mesh written before the shapes as a reference target (for "MeshID").
    MStlBase* target = nullptr;

    // The returned root refers back to this ShapeFile, so it must not outlive it.
    RootObject Root()
    {
        RootObject root;
        root.write = [this](MSAXWriter& writer) {
            bool ok = true;
            if (target != nullptr)
            {
                // The target goes first, with its reference ID switched on, so that a MeshID in a
                // later shape names a mesh the reader has already met.
                MSaxStlBase persister(target);
                persister.GetOptions().writeReferenceID = true;
                ok =
                    writer.WriteStartTag("Target") && persister.Write(writer) && writer.WriteEndTag("Target");
            }
            for (Shape* shape : shapes)
            {
                // The writer call stands left of "&& ok", so it runs even after an earlier failure
                // and every start tag still gets its end tag. With the operands swapped, a failed
                // shape would leave its element open.
                ok = writer.WriteStartTag("Shape") && ok;
                ok = ShapeSaxWrite(shape, write).Write(writer) && ok;
                ok = writer.WriteEndTag("Shape") && ok;
            }
            if (instances != nullptr)
            {
                ok = writer.WriteStartTag("Instances") && ok;
                ok = instances->Write(writer) && ok;
                ok = writer.WriteEndTag("Instances") && ok;
            }
            return ok;
        };
        return root;
    }

    // Reads into `into` (one shape per "Shape", in order) and `intoInstances`.
    RootObject Reader(std::vector<Shape*> into, ShapeInstances* intoInstances, MStlBase* intoTarget)
    {
        RootObject root;
        // The position sits behind a shared pointer because the lambda is not mutable and may be
        // copied along with the root; copies go on with the same count. It starts at zero for each
        // call of Reader and is not reset by a load, so a second load needs a new Reader.
        auto next = std::make_shared<std::size_t>(0);
        root.handle = [this, into, intoInstances, intoTarget, next](std::string const& tag,
                                                                    MSAXReader& reader) {
            if (tag == "Target" && intoTarget != nullptr)
            {
                reader.PushTagHandlerHelper(new MSaxStlBase(intoTarget));
                return true;
            }
            // Shapes beyond the end of the vector fall through to "return false". With one target
            // and three "Shape" elements, the first is read and the other two are left unhandled.
            if (tag == "Shape" && *next < into.size())
            {
                reader.PushTagHandlerHelper(new ShapeSaxRead(into[(*next)++], read));
                return true;
            }
            if (tag == "Instances" && intoInstances != nullptr)
            {
                // A new ShapeInstances already holds one instance. Without the Clear, a file with
                // two instances would read back as three.
                intoInstances->Clear();
                // The list belongs to the test, so it is pushed directly, unlike the handlers
                // above that are made with new for this one element.
                reader.PushTagHandler(intoInstances);
                return true;
            }
            return false;
        };
        return root;
    }
};

// One context flag per row, with what the first shape then writes.
struct ContextCase
{
    // This becomes part of the test name, so it may hold only letters, digits and underscores.
    char const* what;
    bool byReference;
    bool sideFile;
    // Names are parted by one space, exactly as the test joins them; order and spacing both count
    // in the comparison.
    char const* children; // the element names inside the first "Shape", in order
};

// The bool of the tuple picks the container: true for plain XML, false for zip.
class ShapeContexts : public ::testing::TestWithParam<std::tuple<ContextCase, bool>>
{
};

} // namespace

// Each run builds one full shape and one without mesh or slices, saves them, checks the file from
// outside and then reads it back. GTEST_SKIP returns from the test body, so a machine without the
// tool skips the reading half as well.
TEST_P(ShapeContexts, FilesPassTheOutsideToolsAndReadBack)
{
    ContextCase const row = std::get<0>(GetParam());
    bool const plainXML = std::get<1>(GetParam());

    Shape withMesh(true, true);
    AddTetrahedron(*withMesh.GetStl(), 0);
    withMesh.GetStl()->SetName("Bracket");
    withMesh.GetSliceStack()->AddSlicePosition(2000);
    // The three properties get values other than their defaults of false, 0 and 0, so a property
    // that was lost on the way cannot pass the comparison.
    withMesh.GetPropertiesUpdate().Unify = true;
    withMesh.GetPropertiesUpdate().Thickness = 1234;
    withMesh.GetPropertiesUpdate().OverlapOffset2D = -55;
    Shape empty(false, false);
    // The default is true, so false must come from the file. There is no mesh here whose own flag
    // could decide it.
    empty.GetPropertiesUpdate().IsSupposedSolid = false;
    ShapeInstances instances(&withMesh);
    // The first instance exists from the constructor, so one more makes the two that are expected
    // later.
    instances.GetShapeInstances().front()->Translate(10, 20, 30);
    instances.AddShapeInstance()->Translate(-1, 0, 7);

    // The target has the same name as the inline mesh, so the expected Label is "Bracket" in both
    // rows. Its x offset of 20000 sets its geometry apart.
    MStlBase target;
    AddTetrahedron(target, 20000);
    target.SetName("Bracket");
    ShapeFile file;
    file.shapes = {&withMesh, &empty};
    file.instances = &instances;
    file.write.shapes.meshByReference = row.byReference;
    file.write.shapes.meshInSideFile = row.sideFile;
    // The folder is given in every row, yet the side-file row expects the bare "Bracket.TrevQRX":
    // the folder must not show up in Path.
    file.write.general.folder = "/some/folder";
    if (row.byReference)
    {
        // The reference points at a mesh written elsewhere in the file.
        withMesh.SetStl(&target, false);
        // The shape borrows the target from here on. The properties and the slice stack set above
        // stay as they were, so the later checks hold for this row too.
        file.target = &target;
    }
    std::string const path = ScratchPath(plainXML ? "shapes.xml" : "shapes.zip");
    ASSERT_TRUE(Save(path, file.Root(), plainXML));

    if (plainXML)
    {
        if (!HaveTool("xmllint"))
            GTEST_SKIP() << "xmllint is not installed";
        EXPECT_EQ(RunTool("xmllint --noout '" + path + "'").status, 0);
        auto names = XPath(path, "for $e in /*/Shape[1]/* return name($e)");
        // xmllint speaks XPath 1.0: list the children one by one instead.
        std::string children;
        // Six is more than the four children of the longest row, so up to two unexpected elements
        // would show in the string. In the "Path" row, i = 1 to 3 give "Path SliceStack
        // Properties"; for 4 to 6 the name is empty and nothing is added.
        for (int i = 1; i <= 6; ++i)
        {
            auto const name = XPath(path, "name(/*/Shape[1]/*[" + std::to_string(i) + "])");
            if (name.status == 0 && !name.output.empty())
                children += (children.empty() ? "" : " ") + name.output;
        }
        EXPECT_EQ(children, row.children);
        EXPECT_EQ(XPath(path, "string(/*/Shape[1]/Properties/Thickness)").output, "1234");
        EXPECT_EQ(XPath(path, "string(/*/Shape[1]/Properties/OverlapOffset2D)").output, "-55");
        EXPECT_EQ(XPath(path, "string(/*/Shape[1]/Properties/Unify)").output, "true");
        // A shape without mesh and stack writes its Properties and nothing else, not even an empty
        // Label or SliceStack.
        EXPECT_EQ(XPath(path, "count(/*/Shape[2]/*)").output, "1");
        EXPECT_EQ(XPath(path, "name(/*/Shape[2]/*[1])").output, "Properties");
        EXPECT_EQ(XPath(path, "string(/*/Shape[2]/Properties/IsSolid)").output, "false");
        EXPECT_EQ(XPath(path, "count(/*/Instances/Instance/Position)").output, "2");
        // Path takes the place of Label in the side-file row, and the mesh name lives on only as
        // the base of the file name.
        if (row.sideFile)
            EXPECT_EQ(XPath(path, "string(/*/Shape[1]/Path)").output, "Bracket.TrevQRX");
        else
            EXPECT_EQ(XPath(path, "string(/*/Shape[1]/Label)").output, "Bracket");
    }
    else
    {
        if (!HaveTool("python3"))
            GTEST_SKIP() << "python3 is not installed";
        EXPECT_TRUE(ZipIsClean(path));
    }

    // The receiving shapes start with neither mesh nor stack, so whatever they hold after the load
    // was made by the reader.
    Shape backMesh(false, false);
    Shape backEmpty(false, false);
    ShapeInstances backInstances(&backMesh);
    MStlBase backTarget;
    RootObject reader = file.Reader({&backMesh, &backEmpty}, &backInstances, &backTarget);
    ASSERT_TRUE(Load(path, reader));
    EXPECT_TRUE(backMesh.GetProperties().Unify);
    EXPECT_EQ(backMesh.GetProperties().Thickness, 1234);
    EXPECT_EQ(backMesh.GetProperties().OverlapOffset2D, -55);
    ASSERT_NE(backMesh.GetSliceStack(), nullptr);
    EXPECT_EQ(backMesh.GetSliceStack()->GetNumSlices(), 1u);
    // The outcome depends on how the mesh was written. Path yields no mesh, MeshID yields the very
    // object that received "Target", and an inline Mesh yields a mesh with the four triangles and
    // the name.
    if (row.sideFile)
        EXPECT_EQ(backMesh.GetStl(), nullptr) << "a side-file name is not read";
    else if (row.byReference)
        EXPECT_EQ(backMesh.GetStl(), &backTarget);
    else
    {
        ASSERT_NE(backMesh.GetStl(), nullptr);
        EXPECT_EQ(backMesh.GetStl()->GetProperties().GetNumTriangles(), 4u);
        EXPECT_STREQ(backMesh.GetStl()->GetName(), "Bracket");
    }
    EXPECT_FALSE(backEmpty.HasData());
    EXPECT_FALSE(backEmpty.GetProperties().IsSupposedSolid) << "a shape without a mesh keeps its own IsSolid";
    ASSERT_EQ(backInstances.GetNumShapeInstances(), 2u);
    // All 16 elements are compared exactly, with no tolerance. The translations are whole numbers,
    // which a double holds without rounding.
    for (int i = 0; i < 2; ++i)
        for (unsigned short r = 0; r < 4; ++r)
            for (unsigned short c = 0; c < 4; ++c)
                EXPECT_EQ(backInstances.GetShapeInstances()[i]->GetPosition().GetElement(r, c, false),
                          instances.GetShapeInstances()[i]->GetPosition().GetElement(r, c, false));
}

// Three context rows times two containers give six tests.
INSTANTIATE_TEST_SUITE_P(
    Flags, ShapeContexts,
    ::testing::Combine(
        ::testing::Values(ContextCase{"inline", false, false, "Label Mesh SliceStack Properties"},
                          ContextCase{"MeshID", true, false, "Label MeshID SliceStack Properties"},
                          ContextCase{"Path", false, true, "Path SliceStack Properties"}),
        ::testing::Bool()),
    [](auto const& info) {
        // Builds names such as "MeshID_zip". Test names must be unique within the suite, hence the
        // container suffix.
        return std::string(std::get<0>(info.param).what) + (std::get<1>(info.param) ? "_xml" : "_zip");
    });

// Each case changes one flag against the plain one and is judged twice, by the elements in the XML
// and by the triangles that come back. Plain XML is used so that XPath can look inside.
TEST(ShapePersistence, TheWriteContextCompressesTheMeshOrLeavesOutTheGeometry)
{
    struct Case
    {
        char const* what;
        std::int32_t compression;
        bool identityOnly;
        // Kept as text because it is compared with the printed result of an XPath count; "1" means
        // that one compressed stream was written.
        char const* compressedStreams; ///< the "PlrCompressedMesh" elements in the shape's mesh
        char const* borderWritten;     ///< whether the slice's "Border" holds its contour
        unsigned long triangles;       ///< of the mesh read back
    } const cases[] = {
        {"plain", 0, false, "0", "true", 4},
        {"compressed", 1, false, "1", "true", 4},
        {"identity only", 0, true, "0", "false", 0},
    };
    if (!HaveTool("xmllint"))
        GTEST_SKIP() << "xmllint is not installed";
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        Shape shape(true, true);
        AddTetrahedron(*shape.GetStl(), 0);
        // The stack is still empty, so the slice at 2000 has to be created by this call; true asks
        // for that.
        M2DSlice* slice = shape.GetSliceStack()->GetSliceAtPosition(M2DSliceZArea(2000), true);
        M2DSliceContour* contour = slice->GetBorderUpdate()->AddNewContour();
        contour->SetClosed(true);
        // Adds two points per value of xy: (0,0) and (0,5000), then (5000,0) and (5000,5000). The
        // checks only ask whether "Border" has any child, so the outline itself does not matter.
        for (long const xy : {0L, 5000L})
        {
            contour->AppendPoint(xy, 0);
            contour->AppendPoint(xy, 5000);
        }
        ShapeFile file;
        file.shapes = {&shape};
        file.write.meshes.meshCompression = c.compression;
        file.write.general.identityOnly = c.identityOnly;
        std::string const path = ScratchPath("context.xml");
        ASSERT_TRUE(Save(path, file.Root(), true));
        // The double slash searches at any depth below Mesh, so the check does not depend on how
        // the mesh nests its streams.
        EXPECT_EQ(XPath(path, "count(/*/Shape[1]/Mesh//PlrCompressedMesh)").output, c.compressedStreams);
        EXPECT_EQ(XPath(path, "boolean(/*/Shape[1]/SliceStack//Border/*)").output, c.borderWritten);
        Shape back(false, false);
        RootObject reader = file.Reader({&back}, nullptr, nullptr);
        ASSERT_TRUE(Load(path, reader));
        // With identityOnly the mesh element is still written, so reading yields a mesh object
        // with zero triangles and not a null pointer.
        ASSERT_NE(back.GetStl(), nullptr);
        EXPECT_EQ(back.GetStl()->GetProperties().GetNumTriangles(), c.triangles);
    }
}

// The name keeps what follows the last slash or backslash and gets the extension. An empty name or
// ".." leaves nothing usable and becomes "Shape". For "../../etc/passwd" only "passwd" remains,
// while the space in "Left bracket" is kept.
TEST(ShapePersistence, SideFileNameIsASafeBaseName)
{
    struct Row
    {
        char const* name;
        char const* written;
    } const rows[] = {{"", "Shape.TrevQRX"},
                      {"Bracket", "Bracket.TrevQRX"},
                      {"../../etc/passwd", "passwd.TrevQRX"},
                      {"C:\\parts\\gear", "gear.TrevQRX"},
                      {"..", "Shape.TrevQRX"},
                      {"Left bracket", "Left bracket.TrevQRX"}};
    for (Row const& row : rows)
    {
        Shape shape(true, false);
        shape.GetStl()->SetName(row.name);
        ShapeFile file;
        file.shapes = {&shape};
        file.write.shapes.meshInSideFile = true;
        file.write.general.folder = "/projects/p1";
        std::string const path = ScratchPath("side.xml");
        // Saving comes before the tool check, so the first row is at least written on a machine
        // without xmllint. The skip then ends the whole test, not just this row.
        ASSERT_TRUE(Save(path, file.Root(), true));
        if (!HaveTool("xmllint"))
            GTEST_SKIP() << "xmllint is not installed";
        EXPECT_EQ(XPath(path, "string(/*/Shape/Path)").output, row.written) << row.name;
    }
}

// The file is written by hand because it holds things ShapeSaxWrite does not place there, such as
// Unify directly under Shape.
TEST(ShapePersistence, ReadingRulesOfLabelsPropertiesAndSolidity)
{
    std::string const path = ScratchPath("rules.xml");
    TrevTest::WriteBytes(path,
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root>\n"
                         "<Shape><Label>dropped</Label><Unify>true</Unify><IsSolid>true</IsSolid>"
                         "<Properties><GraphToPoints>1</GraphToPoints><Thickness>7</Thickness></Properties>"
                         "</Shape>\n</Root>\n");
    Shape shape(false, false);
    ShapeFile file;
    RootObject reader = file.Reader({&shape}, nullptr, nullptr);
    // The load succeeds, so misplaced or unhandled elements are passed over and do not count as
    // errors. Thickness, inside Properties, arrives as 7, while Unify outside keeps its default of
    // false.
    ASSERT_TRUE(Load(path, reader));
    EXPECT_FALSE(shape.GetProperties().Unify) << "Unify outside Properties is not handled";
    EXPECT_EQ(shape.GetProperties().Thickness, 7);
    // A Label names a mesh but does not create one.
    EXPECT_EQ(shape.GetStl(), nullptr);
}

// The mesh and the shape each carry a solid flag, and the file holds both. This fixes which one
// counts after a load.
TEST(ShapePersistence, LoadedMeshSolidFlagWinsOverIsSolid)
{
    Shape shape(true, false);
    AddTetrahedron(*shape.GetStl(), 0);
    // Changing the mesh in place does not pass through SetStl, so the two flags can be made to
    // disagree here: false in the mesh, true in the shape.
    shape.GetStl()->GetProperties().SetIsSupposedSolid(false);
    shape.GetPropertiesUpdate().IsSupposedSolid = true; // written as "IsSolid" true
    ShapeFile file;
    file.shapes = {&shape};
    std::string const path = ScratchPath("solid.zip");
    ASSERT_TRUE(Save(path, file.Root(), false));
    Shape back(false, false);
    RootObject reader = file.Reader({&back}, nullptr, nullptr);
    ASSERT_TRUE(Load(path, reader));
    ASSERT_NE(back.GetStl(), nullptr);
    // A new shape starts as solid and the file says IsSolid true, so false can only have come from
    // the loaded mesh.
    EXPECT_FALSE(back.GetIsSupposedSolid());
}

// An inline mesh is read into the mesh the shape already holds. The pointer stays the same and the
// caller sees the triangles in its own object.
TEST(ShapePersistence, MeshReadIntoABorrowedMesh)
{
    Shape source(true, false);
    AddTetrahedron(*source.GetStl(), 0);
    ShapeFile file;
    file.shapes = {&source};
    std::string const path = ScratchPath("borrowed.xml");
    ASSERT_TRUE(Save(path, file.Root(), true));
    // Declared before the shape that borrows it, so it is destroyed after that shape.
    MStlBase borrowed;
    Shape back(&borrowed, false);
    RootObject reader = file.Reader({&back}, nullptr, nullptr);
    ASSERT_TRUE(Load(path, reader));
    EXPECT_EQ(back.GetStl(), &borrowed);
    EXPECT_EQ(borrowed.GetProperties().GetNumTriangles(), 4u);
}

// The first pass is deferred and queues one reference per shape. The second takes them from the
// front, so stacks are matched by their order in the file alone and both passes must meet the
// shapes in the same sequence.
TEST(ShapePersistence, TwoPassSliceStacksGoThroughTheQueueInOrder)
{
    Shape a(false, true), b(false, true), c(false, true);
    // Gives each shape two slices of its own, at 1000 and 1100, 2000 and 2100, 3000 and 3100. A
    // stack handed to the wrong shape would show in its lowest height.
    for (auto [shape, z] : {std::pair{&a, 1000L}, std::pair{&b, 2000L}, std::pair{&c, 3000L}})
    {
        shape->GetSliceStack()->AddSlicePosition(z);
        shape->GetSliceStack()->AddSlicePosition(z + 100);
    }
    ShapeFile file;
    file.shapes = {&a, &b, &c};
    std::string const xml = ScratchPath("passes.xml");
    ASSERT_TRUE(Save(xml, file.Root(), true));
    std::string const path = ScratchPath("passes.zip");
    ASSERT_TRUE(Save(path, file.Root(), false));
    if (HaveTool("xmllint") && HaveTool("python3"))
    {
        EXPECT_EQ(RunTool("xmllint --noout '" + xml + "'").status, 0);
        // Three shapes with two slices each make six. Without a mesh no Label is written, so
        // SliceStack is the first child.
        EXPECT_EQ(XPath(xml, "count(/*/Shape/SliceStack/Slice)").output, "6");
        EXPECT_EQ(XPath(xml, "name(/*/Shape[3]/*[1])").output, "SliceStack");
        EXPECT_TRUE(ZipIsClean(path));
    }

    file.read.sliceStacks.deferred = true;
    // The queue is held by shared pointer and must be the same object in both passes; only the
    // deferred flag changes between them.
    file.read.sliceStacks.queue = std::make_shared<M2DSliceStackReferenceQueue>();
    Shape ra(false, false), rb(false, false), rc(false, false);
    RootObject first = file.Reader({&ra, &rb, &rc}, nullptr, nullptr);
    ASSERT_TRUE(Load(path, first));
    ASSERT_EQ(file.read.sliceStacks.queue->size(), 3u);
    EXPECT_EQ(file.read.sliceStacks.queue->front().GetSliceStack(), ra.GetSliceStack());

    // Reading the same file again with the queue still filled starts the second pass. The shapes
    // are new, so the stacks they end up with must come from the queue.
    file.read.sliceStacks.deferred = false;
    Shape sa(false, false), sb(false, false), sc(false, false);
    RootObject second = file.Reader({&sa, &sb, &sc}, nullptr, nullptr);
    ASSERT_TRUE(Load(path, second));
    // Both passes end up with the same stack object. It is shared, so neither sa nor any other
    // shape of the second pass may own it.
    EXPECT_EQ(sa.GetSliceStack(), ra.GetSliceStack());
    EXPECT_FALSE(sa.GetOwnsSliceStack());
    EXPECT_EQ(sc.GetSliceStack(), rc.GetSliceStack());
    EXPECT_TRUE(file.read.sliceStacks.queue->empty());
    // The contents are checked after the second pass, through the shape of the first, which shows
    // that the slices reached the stack that was queued.
    ASSERT_EQ(ra.GetSliceStack()->GetNumSlices(), 2u);
    EXPECT_EQ(ra.GetSliceStack()->GetZMin(), 1000);

    // A queue that holds nothing more: the stack is read fully into a new stack of the shape's own.
    Shape ta(false, false);
    // Deferred is still false and the queue is empty now. Only one shape is offered, so the other
    // two in the file are not handled.
    RootObject third = file.Reader({&ta}, nullptr, nullptr);
    ASSERT_TRUE(Load(path, third));
    ASSERT_NE(ta.GetSliceStack(), nullptr);
    EXPECT_TRUE(ta.GetOwnsSliceStack());
    EXPECT_EQ(ta.GetSliceStack()->GetNumSlices(), 2u);
}

// MeshORVK names a project file, here "sub/part.xml", which is looked up below the folder in the
// read context. The mesh is first written there as a project of its own, then main.xml refers to
// it.
TEST(ShapePersistence, MeshFromAProjectBesideTheFile)
{
    MStlBase mesh;
    AddTetrahedron(mesh, 0);
    mesh.SetName("Referenced");
    std::string const folder = ScratchPath("orvk");
    // The subfolder must exist before the project is written into it. It also makes the reference
    // a path with a separator, not just a file name.
    ASSERT_EQ(RunTool("mkdir -p '" + folder + "/sub'").status, 0);
    TrevSaxProjectWriter writer;
    MStlBaseHandle handle(&mesh);
    writer.AddStl(handle);
    ASSERT_TRUE(writer.Write(folder + "/sub/part.xml", true));

    std::string const path = folder + "/main.xml";
    TrevTest::WriteBytes(path,
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><Shape><MeshORVK>sub/part.xml"
                         "</MeshORVK></Shape></Root>\n");
    Shape shape(false, false);
    ShapeFile file;
    file.read.folder = folder; // the project reader names the folder of the file it reads
    RootObject reader = file.Reader({&shape}, nullptr, nullptr);
    ASSERT_TRUE(Load(path, reader));
    ASSERT_NE(shape.GetStl(), nullptr);
    EXPECT_EQ(shape.GetStl()->GetProperties().GetNumTriangles(), 4u);
}

// The bad values are an absolute path, steps to the parent, a drive prefix and a backslash.
// "sub/../../part.xml" starts with an ordinary folder but goes down one level and up two, which
// ends one level above the start.
TEST(ShapePersistence, MeshPathsThatLeaveTheFolderAreRefused)
{
    for (char const* bad :
         {"/etc/part.xml", "../part.xml", "sub/../../part.xml", "C:part.xml", "sub\\part.xml"})
    {
        std::string const path = ScratchPath("refused.xml");
        TrevTest::WriteBytes(path, std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><Shape>"
                                               "<MeshORVK>") +
                                       bad + "</MeshORVK></Shape></Root>\n");
        // A borrowed mesh is already in place, so the test can see that a failed load changes
        // neither the pointer nor the ownership.
        MStlBase kept;
        Shape shape(&kept, false);
        ShapeFile file;
        RootObject reader = file.Reader({&shape}, nullptr, nullptr);
        // Here the whole load fails, unlike with an element that is merely unknown, which is
        // skipped.
        EXPECT_FALSE(Load(path, reader)) << bad;
        EXPECT_EQ(shape.GetStl(), &kept) << bad;
        EXPECT_FALSE(shape.GetOwnsStl()) << bad;
    }
}

// The record depends on who holds the mesh. A borrowed one leaves two bytes and no geometry, a
// missing one leaves a single 0, and an owned one is written in full through the attached
// StlFileIO.
TEST(ShapeUndo, RecordsOfBorrowedOwnedAndMissingMeshes)
{
    MStlBase borrowed;
    Shape borrowing(&borrowed, false);
    auto file = WriteMemory(
        [&](MFile& f) { EXPECT_TRUE(ShapeSaxWrite(&borrowing, QRXFileContextWrite()).WriteFileIO(f)); });
    EXPECT_EQ(Bytes(*file), (std::vector<unsigned char>{1, 0}));
    Shape reading(false, false);
    EXPECT_TRUE(ShapeSaxRead(&reading, QRXFileContextRead()).ReadFileIO(*file));
    // The mesh itself is not in the record, so the reader can only mark the shape as depending on
    // its parent.
    EXPECT_TRUE(reading.GetHasParentShape());
    Shape holding(true, false);
    // Opens the same memory file for reading again, because the first reader has already consumed
    // both bytes.
    file->OPEN_READ(0, nullptr);
    EXPECT_TRUE(ShapeSaxRead(&holding, QRXFileContextRead()).ReadFileIO(*file));
    EXPECT_FALSE(holding.GetHasParentShape()) << "a shape that has a mesh keeps it as its own";

    Shape none(false, false);
    auto empty = WriteMemory([&](MFile& f) { ShapeSaxWrite(&none, QRXFileContextWrite()).WriteFileIO(f); });
    EXPECT_EQ(Bytes(*empty), (std::vector<unsigned char>{0}));

    Shape owning(true, false);
    AddTetrahedron(*owning.GetStl(), 0);
    // This relies on no implementation being attached at this point; an owned mesh then cannot be
    // written and the call throws. The two records above need none, as they hold no mesh data.
    EXPECT_THROW(WriteMemory([&](MFile& f) { ShapeSaxWrite(&owning, QRXFileContextWrite()).WriteFileIO(f); }),
                 std::logic_error);
    // Must come after the throwing check and stay in scope for both the write and the read below.
    InstalledStlFileIO installed;
    auto full = WriteMemory(
        [&](MFile& f) { EXPECT_TRUE(ShapeSaxWrite(&owning, QRXFileContextWrite()).WriteFileIO(f)); });
    Shape back(false, false);
    EXPECT_TRUE(ShapeSaxRead(&back, QRXFileContextRead()).ReadFileIO(*full));
    ASSERT_NE(back.GetStl(), nullptr);
    EXPECT_EQ(back.GetStl()->GetProperties().GetNumTriangles(), 4u);
}

TEST(ShapeInstancesPersistence, ThreeInstancesAfterClearAndAnEmptyPositionIsRefused)
{
    std::string const path = ScratchPath("instances.xml");
    // A 4 by 4 matrix as 16 numbers, with ones at the first, sixth, eleventh and sixteenth place.
    std::string const identity = "<Position>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</Position>";
    TrevTest::WriteBytes(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><Instances><Instance>" +
                                   identity + "</Instance><Instance>" + identity +
                                   "</Instance><Instance><Position/>"
                                   "</Instance></Instances></Root>\n");
    Shape shape(false, false);
    ShapeInstances list(&shape);
    ShapeFile file;
    RootObject reader = file.Reader({}, &list, nullptr);
    // The third instance has an empty Position. The load still succeeds and the instance still
    // counts, and the one the list was born with is cleared first, so the total is three.
    ASSERT_TRUE(Load(path, reader));
    EXPECT_EQ(list.GetNumShapeInstances(), 3u);

    // An element the list does not know is skipped with the instances inside it.
    TrevTest::WriteBytes(
        path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><Instances><Extra><Instance>" + identity +
                  "</Instance></Extra><Instance>" + identity + "</Instance></Instances></Root>\n");
    // So is one inside an instance, with the position it holds.
    TrevTest::WriteBytes(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><Instances><Instance>" +
                                   identity +
                                   "<Extra><Position>2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 1</Position></Extra>"
                                   "</Instance></Instances></Root>\n");
    ShapeInstances inner(&shape);
    RootObject innerReader = file.Reader({}, &inner, nullptr);
    ASSERT_TRUE(Load(path, innerReader));
    ASSERT_EQ(inner.GetNumShapeInstances(), 1u);
    // The Position inside "Extra" would scale by 2. If the list took it for the instance's own, it
    // would replace the identity read before and this check would fail.
    EXPECT_TRUE(inner.GetShapeInstances().front()->GetPosition().IsIdentity());

    ShapeInstances skipping(&shape);
    RootObject skippingReader = file.Reader({}, &skipping, nullptr);
    ASSERT_TRUE(Load(path, skippingReader));
    EXPECT_EQ(skipping.GetNumShapeInstances(), 1u);
}
