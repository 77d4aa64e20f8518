/*
 * Exercises the list of surface textures, in which an entry pairs a pointer to a texture of some
 * mesh, or null, with its own settings. The tests build a small textured mesh, fill a list and
 * send it along three paths: the binary undo record, the copy that goes with a component's mesh,
 * and the element form in a structured file. What matters on each path is which texture the entry
 * points at afterwards: the same object after undo, the clone after a copy, and the reloaded
 * mesh's own texture after loading.
 */
#include "AssembliesTestSupport.h"

#include "am/assemblies/AssemblyComponent.h"
#include "am/assemblies/SurfaceTextures.h"
#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/attributes/MStlTextureFactory.h"
#include "triangles/data/persistence/MSaxStlBase.h"
#include "triangles/data/persistence/MStlCloner.h"

using namespace TrevAM;
using namespace AssembliesTest;

namespace
{

// A tetrahedron whose first two triangles carry a texture of the given name.
MStlTexture* TexturedTetrahedron(MStlBase& mesh, char const* name)
{
    // The mesh's factory makes the texture, so the returned pointer is good only while the mesh
    // lives and the factory has not removed the texture.
    AddTetrahedron(mesh, 0);
    MStlTexture* texture = mesh.GetTextureFactory(true)->AddTexture();
    texture->SetName(name);
    MStlTextureCoordinates coordinates;
    int added = 0;
    for (auto* element = mesh.GetMainSurface()->GetBeginTriangle(); element != nullptr && added < 2;
         element = element->next)
    {
        texture->AddTriangle(&element->element, coordinates, true);
        ++added;
    }
    return texture;
}

} // namespace

TEST(SurfaceTextures, DefaultSettings)
{
    SurfaceTextureParameters p;
    EXPECT_TRUE(p.m_enabled);
    EXPECT_EQ(p.m_dispBlack, 0);
    EXPECT_EQ(p.m_dispWhite, 1000);
    EXPECT_EQ(p.m_maxError, 500);
    EXPECT_EQ(p.m_minEdgeLength, 10000);
    EXPECT_FALSE(p.m_forSlicingOnly);
    EXPECT_EQ(p.m_sliceZoneWidth, 100000);

    // Copying the settings takes every one of them.
    SurfaceTextureParameters q;
    // Each value differs from its default and the numbers differ from each other, so a field that
    // was left out or swapped with another would show.
    q.m_enabled = false;
    q.m_dispBlack = 1;
    q.m_dispWhite = 2;
    q.m_maxError = 3;
    q.m_minEdgeLength = 4;
    q.m_forSlicingOnly = true;
    q.m_sliceZoneWidth = 5;
    p.CopySettingsFrom(q);
    EXPECT_FALSE(p.m_enabled);
    EXPECT_EQ(p.m_dispBlack, 1);
    EXPECT_EQ(p.m_dispWhite, 2);
    EXPECT_EQ(p.m_maxError, 3);
    EXPECT_EQ(p.m_minEdgeLength, 4);
    EXPECT_TRUE(p.m_forSlicingOnly);
    EXPECT_EQ(p.m_sliceZoneWidth, 5);
}

TEST(SurfaceTextures, EmptyListWritesNothingAndAnEightByteUndoRecord)
{
    SurfaceTextures list;
    auto file = WriteMemory([&](MFile& f) { EXPECT_TRUE(list.WriteFileIO(f)); });
    // The record starts with an eight-byte count, so an empty list is just that count, zero.
    EXPECT_EQ(Bytes(*file), std::vector<unsigned char>(8, 0));
}

TEST(SurfaceTextures, UndoRecordKeepsTexturesAndSettings)
{
    MStlBase mesh;
    MStlTexture* texture = TexturedTetrahedron(mesh, "Knurl");
    SurfaceTextures list;
    SurfaceTexture* with = list.AddSurfaceTexture(texture);
    with->GetParametersUpdate().m_dispBlack = 33;
    with->GetParametersUpdate().m_forSlicingOnly = true;
    SurfaceTexture* without = list.AddSurfaceTexture(nullptr);
    without->GetParametersUpdate().m_sliceZoneWidth = 77;
    auto file = WriteMemory([&](MFile& f) { EXPECT_TRUE(list.WriteFileIO(f)); });
    // Eight bytes of count and 52 for each of the two entries make 112; the entry without a
    // texture takes its place in the record too.
    EXPECT_EQ(Bytes(*file).size(), 8u + 2 * 52u);

    SurfaceTextures back;
    // Reading replaces what the list held: with this entry kept, the size below would be 3 instead
    // of 2.
    back.AddSurfaceTexture(nullptr);
    ASSERT_TRUE(back.ReadFileIO(*file));
    ASSERT_EQ(back.GetSurfaceTextures().size(), 2u);
    // The very same texture object comes back although the reader is given no mesh, so a record is
    // useful only as long as that texture exists.
    EXPECT_EQ(back.GetSurfaceTextures()[0]->GetTexture(), texture);
    EXPECT_EQ(back.GetSurfaceTextures()[0]->GetParameters().m_dispBlack, 33);
    EXPECT_TRUE(back.GetSurfaceTextures()[0]->GetParameters().m_forSlicingOnly);
    EXPECT_EQ(back.GetSurfaceTextures()[1]->GetTexture(), nullptr);
    EXPECT_EQ(back.GetSurfaceTextures()[1]->GetParameters().m_sliceZoneWidth, 77);
}

TEST(SurfaceTextures, UndoCountBeyondTheFileIsAFormatError)
{
    // The count announces 1000000000000 entries and nothing follows it. Reading has to return
    // false and leave the list empty, not try to make room for them.
    auto file = WriteMemory([](MFile& f) {
        unsigned long const count = 1000000000000ul;
        f.WRITE(&count, 1);
    });
    SurfaceTextures list;
    EXPECT_FALSE(list.ReadFileIO(*file));
    EXPECT_TRUE(list.GetSurfaceTextures().empty());
}

TEST(SurfaceTextures, NameAndPropertyTextWithoutATextureAreEmpty)
{
    SurfaceTexture orphan(nullptr);
    EXPECT_EQ(orphan.GetName(), "");
    std::ostringstream out;
    orphan.AddPropertiesTo(out);
    // Depths are stored in internal units and printed in millimetres: the default white depth of
    // 1000 appears as 0.1 mm, so 10000 units are one millimetre.
    EXPECT_EQ(out.str(), "----------------------------------------------\n"
                         "Surface Roughness        : \"\"\n"
                         "  - Depth black          : 0 mm\n"
                         "  - Depth white          : 0.1 mm\n");

    MStlBase mesh;
    SurfaceTexture destroyed(TexturedTetrahedron(mesh, "Gone"));
    EXPECT_EQ(destroyed.GetName(), "Gone");
    // The entry outlives its texture here. It has to notice the removal, because following the old
    // pointer for the name would read a destroyed object.
    mesh.GetTextureFactory()->RemoveTexture(destroyed.GetTexture());
    EXPECT_EQ(destroyed.GetName(), "");
}

TEST(SurfaceTextures, RemovingAForeignEntryChangesNothing)
{
    SurfaceTextures list, other;
    list.AddSurfaceTexture(nullptr);
    // Both entries are alike, without a texture and with default settings, so only a comparison by
    // identity keeps the list's own entry in place.
    list.RemoveSurfaceTexture(*other.AddSurfaceTexture(nullptr));
    EXPECT_EQ(list.GetSurfaceTextures().size(), 1u);
}

TEST(SurfaceTextures, CopyDuringAComponentCopyPointsAtTheClonedTextures)
{
    AssemblyComponent source(nullptr, nullptr, SubComponentGeneric);
    MStlTexture* texture = TexturedTetrahedron(*source.GetShapeUpdate().GetStl(), "Grip");
    SurfaceTextures list;
    list.AddSurfaceTexture(texture)->GetParametersUpdate().m_dispWhite = 4321;
    AssemblyComponent target(nullptr, nullptr, SubComponentGeneric);
    SurfaceTextures copy;
    {
        // The cloner has to live through both calls, and the mesh is copied first so that the
        // cloned texture exists when the list looks for its counterpart. The checks run after the
        // cloner is gone.
        MStlSharedCloner cloner(source.GetShape().GetStl(), target.GetShapeUpdate().GetStl());
        target.GetShapeUpdate().GetStl()->Copy(*source.GetShape().GetStl(), nullptr);
        copy.CopyFrom(list, &source, &target);
    }
    ASSERT_EQ(copy.GetSurfaceTextures().size(), 1u);
    MStlTexture const* copied = copy.GetSurfaceTextures()[0]->GetTexture();
    ASSERT_NE(copied, nullptr);
    // The copied entry must not share the source's texture; it has to belong to the target's mesh
    // while keeping the name and settings.
    EXPECT_NE(copied, texture);
    EXPECT_EQ(copied->GetStl(), target.GetShape().GetStl());
    EXPECT_EQ(copied->GetName(), "Grip");
    EXPECT_EQ(copy.GetSurfaceTextures()[0]->GetParameters().m_dispWhite, 4321);
}

TEST(SurfaceTextures, ElementFormPassesXmllintAndResolvesTheTexture)
{
    MStlBase mesh;
    MStlTexture* texture = TexturedTetrahedron(mesh, "Rough");
    SurfaceTextures list;
    list.AddSurfaceTexture(texture)->GetParametersUpdate().m_sliceZoneWidth = 12345;
    list.AddSurfaceTexture(nullptr);
    RootObject root;
    root.write = [&](MSAXWriter& writer) {
        MSaxStlBase persister(&mesh);
        // The result for the mesh is kept and tested last, so the list is still written after a
        // failed mesh, but the save as a whole then reports failure.
        bool ok = writer.WriteStartTag("Mesh") && persister.Write(writer) && writer.WriteEndTag("Mesh");
        return writer.WriteStartTag("SurfaceTextures") && list.Write(writer) &&
               writer.WriteEndTag("SurfaceTextures") && ok;
    };
    for (bool plain : {true, false})
    {
        std::string const path = ScratchPath(plain ? "textures.xml" : "textures.zip");
        ASSERT_TRUE(Save(path, root, plain));
        if (plain && HaveTool("xmllint"))
        {
            EXPECT_EQ(RunTool("xmllint --noout '" + path + "'").status, 0);
            std::string order;
            // There are seven settings, and the eighth query returns an empty name. That leaves
            // only its added blank, hence the two blanks that end the expected text; an extra
            // element would appear there.
            for (int i = 1; i <= 8; ++i)
                order += XPath(path, "name(/*/SurfaceTextures/SurfaceTexture[1]/Properties/*[" +
                                         std::to_string(i) + "])")
                             .output +
                         " ";
            EXPECT_EQ(order,
                      "Enabled DispWhite DispBlack MaxError MinEdgeLength ForSlicingOnly SliceZoneWidth  ");
            EXPECT_EQ(
                XPath(path, "string(/*/SurfaceTextures/SurfaceTexture[1]/Properties/SliceZoneWidth)").output,
                "12345");
            EXPECT_EQ(XPath(path, "name(/*/SurfaceTextures/SurfaceTexture[2]/*[1])").output, "Texture");
        }
        if (!plain && HaveTool("python3"))
        {
            EXPECT_TRUE(ZipIsClean(path));
        }

        // A fresh mesh and list for each file form keep the second pass from succeeding on what
        // the first one read. Both must outlive the load, since the handlers fill them.
        MStlBase backMesh;
        SurfaceTextures back;
        RootObject reader;
        reader.handle = [&](std::string const& tag, MSAXReader& r) {
            if (tag == "Mesh")
            {
                r.PushTagHandlerHelper(new MSaxStlBase(&backMesh));
                return true;
            }
            if (tag == "SurfaceTextures")
            {
                r.PushTagHandler(&back);
                return true;
            }
            return false;
        };
        ASSERT_TRUE(Load(path, reader));
        ASSERT_EQ(back.GetSurfaceTextures().size(), 2u);
        MStlTexture const* resolved = back.GetSurfaceTextures()[0]->GetTexture();
        ASSERT_NE(resolved, nullptr);
        // The reference is resolved within the mesh read from the file, not to the texture that
        // was written, which is still alive in the outer mesh.
        EXPECT_EQ(resolved->GetStl(), &backMesh);
        EXPECT_EQ(resolved->GetName(), "Rough");
        EXPECT_EQ(back.GetSurfaceTextures()[0]->GetParameters().m_sliceZoneWidth, 12345);
        EXPECT_EQ(back.GetSurfaceTextures()[1]->GetTexture(), nullptr);
    }
}
