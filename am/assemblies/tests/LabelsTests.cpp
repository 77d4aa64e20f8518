/*
 * Exercises labels and the list that owns them: defaults, XML and zipped storage, undo records,
 * copying, removal and the property text. A label points either at a texture on a shared mesh or,
 * after CacheTexture, at a texture on a hard copy of its own, and much of the checking is about
 * which mesh that pointer leads to after a transfer. Storage and undo records keep a label's
 * identifier, whereas assignment gives the copy a new one. For texture references to resolve, the
 * mesh is read or copied ahead of the labels.
 */
#include "AssembliesTestSupport.h"

#include "am/assemblies/AssemblyComponent.h"
#include "am/assemblies/LabelUtilities.h"
#include "am/assemblies/Labels.h"
#include "am/common/properties/PersistentProperty.h"
#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/attributes/MStlTextureFactory.h"
#include "triangles/data/persistence/MSaxStlBase.h"
#include "triangles/data/persistence/MStlCloner.h"

using namespace TrevAM;
using namespace AssembliesTest;

namespace
{

// Puts a texture on just one triangle of the tetrahedron, so that a copy of the labelled area can
// be told from a copy of the whole mesh. The two nonzero coordinates let a test see that the
// mapping came along. The texture comes from the mesh's own factory, so callers keep the mesh
// alive while they use the pointer.
MStlTexture* LabelTexture(MStlBase& mesh, char const* name)
{
    AddTetrahedron(mesh, 0);
    MStlTexture* texture = mesh.GetTextureFactory(true)->AddTexture();
    texture->SetName(name);
    MStlTextureCoordinates coordinates;
    coordinates.u[1] = 0.5f;
    coordinates.v[2] = 0.25f;
    texture->AddTriangle(&mesh.GetMainSurface()->GetBeginTriangle()->element, coordinates, true);
    return texture;
}

} // namespace

TEST(Labels, ALabelMadeOnATextureTakesItsLettering)
{
    MStlBase mesh;
    MStlTexture* texture = LabelTexture(mesh, "Lettered");
    texture->GetParametersLabel(true)->m_font = "Serif";
    texture->GetParametersLabel(true)->m_bold = true;
    // The lettering is taken over in the constructor, so font and bold have to be set on the
    // texture before this line.
    Label label(nullptr, texture);
    EXPECT_EQ(label.GetParameters().m_font, "Serif");
    EXPECT_TRUE(label.GetParameters().m_bold);
    EXPECT_EQ(label.GetParameters().m_mode3D, LabelParameters::Engraved)
        << "its own settings keep their defaults";
}

TEST(Labels, NewLabelHasDefaultParametersAndAnUpperCaseGuid)
{
    Label label(nullptr, nullptr);
    LabelParameters const& p = label.GetParameters();
    EXPECT_EQ(p.m_mode3D, LabelParameters::Engraved);
    // Lengths are in units of 1/10000 mm, as the property text test shows: -5000 is a depth of
    // -0.5 mm.
    EXPECT_EQ(p.m_z1, -5000);
    EXPECT_EQ(p.m_z2, 5000);
    EXPECT_EQ(p.m_height, 10000);
    EXPECT_EQ(p.m_maxEdge, 1000);
    EXPECT_TRUE(p.m_modeResize.AutoShrink);
    EXPECT_FALSE(p.m_modeResize.AutoExpand);
    EXPECT_TRUE(p.m_modeAlign.CenterHorizontal);
    EXPECT_TRUE(p.m_modeAlign.CenterVertical);
    EXPECT_EQ(label.GetName(), "");
    std::string const guid = label.GetGuid();
    // 36 characters of a UUID in text form plus the two braces.
    ASSERT_EQ(guid.size(), 38u);
    if (!HaveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    // Python's UUID class accepts either case, so the script rebuilds the upper-case form and
    // compares it with the original text.
    auto const check = RunPython("import sys, uuid\n"
                                 "g = sys.argv[1]\n"
                                 "u = uuid.UUID(g)\n"
                                 "print(g == '{' + str(u).upper() + '}')\n",
                                 "'" + guid + "'");
    EXPECT_EQ(check.output, "True\n") << guid;
}

TEST(Labels, Z2OfExactlyHalfAMillimetreFollowsZ1)
{
    struct Row
    {
        // On loading, a z2 of exactly 5000 is replaced by -z1: with z1 = -3000 it becomes 3000,
        // while 4000 is kept. In the last row -z1 is itself 5000, so nothing changes. A label
        // stored with 5000 and a different z1 therefore does not load back with the same z2.
        long z1, z2, expected;
    } const rows[] = {{-3000, 5000, 3000}, {-3000, 4000, 4000}, {-5000, 5000, 5000}};
    for (Row const& row : rows)
    {
        std::string const path = ScratchPath("z.xml");
        TrevTest::WriteBytes(
            path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><Labels><Label><Properties><Z1>" +
                      std::to_string(row.z1) + "</Z1><Z2>" + std::to_string(row.z2) +
                      "</Z2></Properties></Label></Labels></Root>\n");
        Labels labels(nullptr);
        ASSERT_TRUE(LoadInto(path, labels));
        ASSERT_EQ(labels.GetLabels().size(), 1u);
        EXPECT_EQ(labels.GetLabels()[0]->GetParameters().m_z2, row.expected) << row.z2;
    }
}

TEST(Labels, SixLabelsWithoutGuidGetTheFixedIdentifiersThenANewOne)
{
    std::string const path = ScratchPath("six.xml");
    std::string body;
    for (int i = 0; i < 6; ++i)
        body += "<Label/>";
    // No label carries a Guid, so the first five take the fixed identifiers in list order and
    // reloading the file gives them the same ones again. The unknown element at the end must be
    // passed over without adding a seventh label.
    TrevTest::WriteBytes(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><Labels>" + body +
                                   "<Unknown/></Labels></Root>\n");
    Labels labels(nullptr);
    ASSERT_TRUE(LoadInto(path, labels));
    ASSERT_EQ(labels.GetLabels().size(), 6u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(labels.GetLabels()[i]->GetGuid(), Labels::FixedGuids[i]);
    // The sixth identifier is newly made and cannot be predicted, so the test can just rule out
    // the fixed ones.
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(labels.GetLabels()[5]->GetGuid(), Labels::FixedGuids[i]);
}

TEST(Labels, ElementFormPassesTheToolsAndReadsBackEqual)
{
    MStlBase mesh;
    MStlTexture* texture = LabelTexture(mesh, "Serial");
    Labels labels(nullptr);
    Label* first = labels.AddLabel(texture);
    LabelParameters& p = first->GetParametersUpdate();
    p.m_template = "SN %%NAME%% %%DD%%.%%MM%%.%%YYYY%%";
    p.m_font = "Sans";
    p.m_bold = true;
    p.m_mode3D = LabelParameters::Raised;
    p.m_z1 = -1234;
    p.m_z2 = 2345;
    p.m_modeResize.AutoExpand = true;
    first->GetPropertiesUpdate().SetProperty<std::string>("Owner", "Lab 4");
    Label* second = labels.AddLabel(nullptr);
    // 7 is not a mode the writer has a name for. It leaves the Mode3D element out, and the reader
    // then keeps the default, Engraved.
    second->GetParametersUpdate().m_mode3D = static_cast<LabelParameters::eMode3D>(7);
    Label* cached = labels.AddLabel(texture);
    // From here the third label refers to its own hard copy, which makes it the one stored with a
    // HardCopy element.
    cached->CacheTexture();

    RootObject root;
    // The mesh goes first because the labels refer to textures on it. Putting ok last in the chain
    // means the labels are written even if the mesh failed, while the result still reports that
    // failure.
    root.write = [&](MSAXWriter& writer) {
        MSaxStlBase persister(&mesh);
        bool ok = writer.WriteStartTag("Mesh") && persister.Write(writer) && writer.WriteEndTag("Mesh");
        return writer.WriteStartTag("Labels") && labels.Write(writer) && writer.WriteEndTag("Labels") && ok;
    };
    // The plain file can be inspected with XPath; the zipped one goes through the same reading
    // checks below.
    for (bool plain : {true, false})
    {
        std::string const path = ScratchPath(plain ? "labels.xml" : "labels.zip");
        ASSERT_TRUE(Save(path, root, plain));
        if (plain && HaveTool("xmllint"))
        {
            EXPECT_EQ(RunTool("xmllint --noout '" + path + "'").status, 0);
            std::string order;
            for (int i = 1; i <= 5; ++i)
                order += XPath(path, "name(/*/Labels/Label[3]/*[" + std::to_string(i) + "])").output + " ";
            EXPECT_EQ(order, "QRXProperties Guid Texture Properties HardCopy ");
            std::string params;
            for (int i = 10; i <= 14; ++i)
                params +=
                    XPath(path, "name(/*/Labels/Label[1]/Properties/*[" + std::to_string(i) + "])").output +
                    " ";
            EXPECT_EQ(params, "ModeResize ModeAlign Mode3D Z1 Z2 ");
            EXPECT_EQ(XPath(path, "string(/*/Labels/Label[1]/Properties/Mode3D)").output, "Raised");
            EXPECT_EQ(XPath(path, "name(/*/Labels/Label[1]/Properties/ModeResize/*[1])").output,
                      "AutoExpand");
            EXPECT_EQ(XPath(path, "count(/*/Labels/Label[2]/Properties/Mode3D)").output, "0");
            EXPECT_EQ(XPath(path, "string(/*/Labels/Label[1]/Guid)").output, first->GetGuid());
        }
        if (!plain && HaveTool("python3"))
        {
            EXPECT_TRUE(ZipIsClean(path));
        }

        // Declared before the label list, so it is destroyed after it: the labels read hold
        // pointers to textures on this mesh.
        MStlBase backMesh;
        Labels back(nullptr);
        RootObject reader;
        // The test never deletes the MSaxStlBase it hands to PushTagHandlerHelper, while the label
        // list is a local variable and must not go to a call that deletes its handler. The two
        // push calls are therefore not interchangeable.
        reader.handle = [&](std::string const& tag, MSAXReader& r) {
            if (tag == "Mesh")
                r.PushTagHandlerHelper(new MSaxStlBase(&backMesh));
            else
                r.PushTagHandler(&back);
            return true;
        };
        ASSERT_TRUE(Load(path, reader));
        ASSERT_EQ(back.GetLabels().size(), 3u);
        Label const& b = *back.GetLabels()[0];
        EXPECT_EQ(b.GetGuid(), first->GetGuid());
        EXPECT_EQ(b.GetParameters().m_template, p.m_template);
        EXPECT_EQ(b.GetParameters().m_font, "Sans");
        EXPECT_TRUE(b.GetParameters().m_bold);
        EXPECT_EQ(b.GetParameters().m_mode3D, LabelParameters::Raised);
        EXPECT_EQ(b.GetParameters().m_z1, -1234);
        EXPECT_EQ(b.GetParameters().m_z2, 2345);
        EXPECT_TRUE(b.GetParameters().m_modeResize.AutoExpand);
        ASSERT_NE(b.GetProperties().GetProperty<std::string>("Owner"), nullptr);
        EXPECT_EQ(*b.GetProperties().GetProperty<std::string>("Owner"), "Lab 4");
        ASSERT_NE(b.GetTexture(), nullptr);
        // The reference must lead to the mesh just read, not to the one that was saved.
        EXPECT_EQ(b.GetTexture()->GetStl(), &backMesh);
        // A label takes its name from its texture; the one without a texture earlier had an empty
        // name.
        EXPECT_EQ(b.GetName(), "Serial");
        EXPECT_EQ(back.GetLabels()[1]->GetParameters().m_mode3D, LabelParameters::Engraved);
        Label const& c = *back.GetLabels()[2];
        ASSERT_NE(c.GetHardCopy(), nullptr);
        ASSERT_NE(c.GetTexture(), nullptr);
        // For a cached label the texture is looked up on the hard copy read with it, although a
        // mesh with a texture of the same name is also in the file.
        EXPECT_EQ(c.GetTexture()->GetStl(), c.GetHardCopy());
        EXPECT_EQ(c.GetTexture()->GetNumTriangles(), 1u);
    }
}

TEST(Labels, CacheTextureCopiesTheTrianglesOnce)
{
    MStlBase mesh;
    MStlTexture* texture = LabelTexture(mesh, "Cached");
    Label label(nullptr, texture);
    label.CacheTexture();
    MStlBase* hardCopy = label.GetHardCopy();
    ASSERT_NE(hardCopy, nullptr);
    // Just the one triangle under the texture is copied, not all four of the tetrahedron.
    EXPECT_EQ(hardCopy->GetProperties().GetNumTriangles(), 1u);
    MStlTexture* copied = label.GetTexture();
    // Caching redirects the label to the copied texture, so a pointer fetched from the label
    // earlier no longer matches what GetTexture returns.
    ASSERT_NE(copied, texture);
    EXPECT_EQ(copied->GetName(), "Cached");
    MStlTextureCoordinates c;
    ASSERT_TRUE(copied->GetCoordinates(&hardCopy->GetMainSurface()->GetBeginTriangle()->element, c, true));
    EXPECT_FLOAT_EQ(c.u[1], 0.5f);
    EXPECT_FLOAT_EQ(c.v[2], 0.25f);
    label.CacheTexture();
    // A second call keeps the existing copy. Were it rebuilt, pointers into the first copy, such
    // as the texture above, would be left dangling.
    EXPECT_EQ(label.GetHardCopy(), hardCopy);
}

TEST(Labels, AssignmentMakesNewIdentifiersAndFollowsTheCopies)
{
    AssemblyComponent source(nullptr, nullptr, SubComponentGeneric);
    MStlTexture* texture = LabelTexture(*source.GetShapeUpdate().GetStl(), "Tag");
    Labels list(&source);
    Label* onMesh = list.AddLabel(texture);
    onMesh->GetParametersUpdate().m_height = 777;
    onMesh->GetPropertiesUpdate().SetProperty<std::string>("k", "v");
    Label* cached = list.AddLabel(texture);
    cached->CacheTexture();

    AssemblyComponent target(nullptr, nullptr, SubComponentGeneric);
    Labels copy(&target);
    {
        // The cloner has to be alive during both steps, and the mesh must be copied before the
        // labels are assigned: only then does the target hold a texture that corresponds to the
        // one the source label points at. The block ends the cloner before the checks.
        MStlSharedCloner cloner(source.GetShape().GetStl(), target.GetShapeUpdate().GetStl());
        target.GetShapeUpdate().GetStl()->Copy(*source.GetShape().GetStl(), nullptr);
        copy = list;
    }
    ASSERT_EQ(copy.GetLabels().size(), 2u);
    Label const& a = *copy.GetLabels()[0];
    // Copied labels keep their parameters, here the height of 777, but get a fresh identifier and
    // an empty property set, so "k" does not come across.
    EXPECT_NE(a.GetGuid(), onMesh->GetGuid());
    EXPECT_TRUE(a.GetProperties().IsEmpty());
    EXPECT_EQ(a.GetParameters().m_height, 777);
    ASSERT_NE(a.GetTexture(), nullptr);
    EXPECT_EQ(a.GetTexture()->GetStl(), target.GetShape().GetStl());
    Label const& b = *copy.GetLabels()[1];
    ASSERT_NE(b.GetHardCopy(), nullptr);
    // The hard copy is duplicated rather than shared, and the new label's texture must lie on the
    // duplicate.
    EXPECT_NE(b.GetHardCopy(), cached->GetHardCopy());
    ASSERT_NE(b.GetTexture(), nullptr);
    EXPECT_EQ(b.GetTexture()->GetStl(), b.GetHardCopy());
}

TEST(Labels, RemovingALabelTakesItsOwnEntryOnlyAndClearingTakesAll)
{
    AssemblyComponent component(nullptr, nullptr, SubComponentGeneric);
    Labels list(&component), other(&component);
    Label* first = list.AddLabel(nullptr);
    Label* second = list.AddLabel(nullptr);
    Label* third = list.AddLabel(nullptr);
    // Both lists belong to the same component, so the component alone cannot tell whose label this
    // is. Removing a label that the list does not hold leaves both lists unchanged.
    Label* foreign = other.AddLabel(nullptr);
    list.RemoveLabel(*foreign);
    EXPECT_EQ(list.GetLabels().size(), 3u);
    EXPECT_EQ(other.GetLabels().size(), 1u);
    list.RemoveLabel(*second);
    ASSERT_EQ(list.GetLabels().size(), 2u);
    // The remaining entries are the same objects in the same order, so pointers returned by
    // AddLabel survive the removal of a neighbour.
    EXPECT_EQ(list.GetLabels()[0].get(), first);
    EXPECT_EQ(list.GetLabels()[1].get(), third);
    list.Clear();
    EXPECT_TRUE(list.GetLabels().empty());
}

TEST(Labels, UndoRecordsRoundTripAndCountsAreChecked)
{
    MStlBase mesh;
    MStlTexture* texture = LabelTexture(mesh, "Undo");
    Labels list(nullptr);
    Label* label = list.AddLabel(texture);
    label->GetParametersUpdate().m_template = "abc";
    label->GetParametersUpdate().m_mode3D = LabelParameters::Solid;
    label->GetParametersUpdate().m_modeAlign.CenterVertical = false;
    label->GetParametersUpdate().m_z1 = -1500;
    label->GetParametersUpdate().m_z2 = 2500;
    label->GetPropertiesUpdate().SetProperty<std::string>("x", "y");
    list.AddLabel(nullptr);
    // This write works without any mesh file support installed, because neither label has a hard
    // copy yet.
    auto file = WriteMemory([&](MFile& f) { EXPECT_TRUE(list.WriteFileIO(f)); });
    Labels back(nullptr);
    ASSERT_TRUE(back.ReadFileIO(*file));
    ASSERT_EQ(back.GetLabels().size(), 2u);
    Label const& b = *back.GetLabels()[0];
    EXPECT_EQ(b.GetGuid(), label->GetGuid());
    // The very same texture object comes back, not a copy, so its mesh must still be alive when an
    // undo record is read.
    EXPECT_EQ(b.GetTexture(), texture);
    EXPECT_EQ(b.GetParameters().m_template, "abc");
    EXPECT_EQ(b.GetParameters().m_mode3D, LabelParameters::Solid);
    EXPECT_FALSE(b.GetParameters().m_modeAlign.CenterVertical);
    EXPECT_EQ(b.GetParameters().m_z1, -1500);
    EXPECT_EQ(b.GetParameters().m_z2, 2500);
    EXPECT_EQ(*b.GetProperties().GetProperty<std::string>("x"), "y");
    EXPECT_EQ(back.GetLabels()[1]->GetTexture(), nullptr);

    auto huge = WriteMemory([](MFile& f) {
        // Claims 2^40 labels with no data behind the number, which takes an unsigned long of 64
        // bits. The reader has to reject the count instead of trying to allocate for it.
        unsigned long const count = 1ul << 40;
        f.WRITE(&count, 1);
    });
    Labels kept(nullptr);
    kept.AddLabel(nullptr);
    EXPECT_FALSE(kept.ReadFileIO(*huge));
    EXPECT_EQ(kept.GetLabels().size(), 1u) << "a failed read leaves the list as it was";

    Label* withCopy = list.AddLabel(texture);
    withCopy->CacheTexture();
    // A hard copy can be written only through an installed mesh file handler; without one the
    // write throws instead of returning false, which is why the lambda does not look at the
    // result.
    EXPECT_THROW(WriteMemory([&](MFile& f) { list.WriteFileIO(f); }), std::logic_error);
    // Has to stay in scope for the write and for the read that follows, since both need the
    // handler for the third label's mesh.
    InstalledStlFileIO installed;
    auto full = WriteMemory([&](MFile& f) { EXPECT_TRUE(list.WriteFileIO(f)); });
    Labels again(nullptr);
    ASSERT_TRUE(again.ReadFileIO(*full));
    ASSERT_EQ(again.GetLabels().size(), 3u);
    ASSERT_NE(again.GetLabels()[2]->GetHardCopy(), nullptr);
    EXPECT_EQ(again.GetLabels()[2]->GetHardCopy()->GetProperties().GetNumTriangles(), 1u);
}

TEST(Labels, PropertyText)
{
    Label label(nullptr, nullptr);
    label.GetParametersUpdate().m_template = "T";
    label.GetParametersUpdate().m_z1 = -3333;
    std::ostringstream out;
    label.AddPropertiesTo(out);
    // The captions differ from the field names: Size is m_height, 10000 / 10000 = 1 mm, Depth is
    // m_z1, -3333 / 10000 = -0.3333 mm, and Height is m_z2, whose default of 5000 gives 0.5 mm.
    // The name is empty because the label has no texture.
    EXPECT_EQ(out.str(), "----------------------------------------------\n"
                         "Label: \"\"\n"
                         "  - Label content        : \"T\"\n"
                         "  - Font                 : \"\"\n"
                         "  - Size                 : 1 mm\n"
                         "  - Bold                 : 0\n"
                         "  - Mode                 : Engraved\n"
                         "  - Depth                : -0.3333 mm\n"
                         "  - Height               : 0.5 mm\n");

    label.GetParametersUpdate().m_bold = true;
    label.GetParametersUpdate().m_mode3D = LabelParameters::Raised;
    std::ostringstream bold;
    label.AddPropertiesTo(bold);
    // Searches for the two changed lines alone, so the rest of the text is left to the full
    // comparison above.
    EXPECT_NE(bold.str().find("  - Bold                 : 1\n  - Mode                 : Raised\n"),
              std::string::npos)
        << bold.str();
}

TEST(Labels, AnUnknownElementIsSkippedWithWhatItHolds)
{
    std::string const path = ScratchPath("unknown-label.xml");
    // The inner Guid sits inside an unknown element. If the reader ignored just the Extra tag and
    // not its content, that Guid would reach the label and replace the A identifier with the B
    // one.
    TrevTest::WriteBytes(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><Labels><Label>"
                               "<Guid>{AAAAAAAA-0000-0000-0000-000000000001}</Guid>"
                               "<Extra><Guid>{BBBBBBBB-0000-0000-0000-000000000002}</Guid></Extra>"
                               "</Label></Labels></Root>\n");
    Labels back(nullptr);
    RootObject reader;
    // Accepts whatever tag it is given, as Labels is the sole element below the root here.
    reader.handle = [&](std::string const&, MSAXReader& r) {
        r.PushTagHandler(&back);
        return true;
    };
    ASSERT_TRUE(Load(path, reader));
    ASSERT_EQ(back.GetLabels().size(), 1u);
    EXPECT_EQ(back.GetLabels()[0]->GetGuid(), "{AAAAAAAA-0000-0000-0000-000000000001}");
}
