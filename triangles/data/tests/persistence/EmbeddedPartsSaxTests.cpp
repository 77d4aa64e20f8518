/*
 * Checks that the embedded parts attached to a mesh survive a trip through XML. MeshFile writes
 * and reads just the dependency elements of a mesh, while WholeMesh goes through MSaxStlBase and
 * so carries the triangles too, which the test of per-triangle values needs. Each test builds a
 * source mesh or a hand-written file, reads it into a mesh, and looks the info up with
 * GetDependency(..., false), so that an info found there must have been made by the reader.
 */
#include "SaxMeshSupport.h"

#include "triangles/data/attributes/MStlBaseEmbeddedPartsInfo.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MSaxStlBase.h"
#include "triangles/data/persistence/MStlBaseDependenciesSax.h"

#include "fileio/sax/SAXReader.h"
#include "fileio/sax/SAXWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
// A file whose root holds one "Mesh" element with the mesh's dependency elements.
struct MeshFile : ISAXPersistHelper
{
    MStlBase* mesh;
    MSaxStlBase::Options options;
    std::vector<std::string> refused;
    explicit MeshFile(MStlBase* m) : mesh(m) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        // Accepting these two tags without pushing a handler leaves this object in charge of their
        // children, which is how the dependency tags reach the call below.
        if (tag == "trev:ProjectFile" || tag == "Mesh")
            return true;
        bool const taken = mesh->GetDependenciesSax().HandleDependencyTagSax(tag, reader, options);
        // Only tags directly under the accepted elements get here. A tag refused deeper down, by
        // the handler of a dependency, is not recorded.
        if (!taken)
            refused.push_back(tag);
        return taken;
    }
    bool Write(MSAXWriter& writer) const override
    {
        bool ok = writer.WriteStartTag("Mesh");
        ok = mesh->GetDependenciesSax().WriteDependenciesSax(writer, options) && ok;
        // The call comes before && ok, so the end tag is written even after an earlier step has
        // failed, and the failure is still returned.
        return writer.WriteEndTag("Mesh") && ok;
    }
};

std::string TempFile(std::string const& name)
{
    return ::testing::TempDir() + std::to_string(::getpid()) + "_embedded_parts_" + name;
}

std::string Write(std::string const& name, MeshFile const& file)
{
    return SaxMesh::WriteXmlChecked(TempFile(name), file);
}

void Read(std::string const& path, MeshFile& file)
{
    SaxMesh::ParseInto(path, file);
}

using SaxMesh::Slurp;

TEST(EmbeddedParts, ParserIsRegisteredForItsTag)
{
    auto const& parsers = MStlBaseDependenciesSax::_GetAllParsers();
    // The count must be exactly one: an absent parser and a second parser for the same tag both
    // fail.
    EXPECT_EQ(std::count_if(parsers.begin(), parsers.end(),
                            [](IStlDependencySaxParser* p) { return p->GetTag() == "EmbeddedPartInfo"; }),
              1);
}

TEST(EmbeddedParts, DependencyIsMadeOnRequestAndClearedWithTheMesh)
{
    MStlBase mesh;
    mesh.SetName("bracket");
    // With false, GetDependency only looks and returns null when there is no info; with true it
    // makes one, and a repeated call returns the same object.
    EXPECT_EQ(MStlBaseEmbeddedPartsInfo::GetDependency(&mesh, false), nullptr);
    MStlBaseEmbeddedPartsInfo* info = MStlBaseEmbeddedPartsInfo::GetDependency(&mesh, true);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(MStlBaseEmbeddedPartsInfo::GetDependency(&mesh, true), info);
    EXPECT_EQ(info->GetDependencyTagSax(), "EmbeddedPartInfo");
    // A part that gets no label of its own takes the name of the mesh.
    EXPECT_EQ(info->AddEmbeddedPart()->GetLabel(), "bracket");
    EXPECT_EQ(info->GetNumParts(), 1u);
    // Clearing the mesh drops the parts but keeps the info object, so the pointer stays usable
    // here. After DeleteDependency below it must not be used again.
    mesh.ClearStl(false);
    EXPECT_EQ(info->GetNumParts(), 0u);
    MStlBaseEmbeddedPartsInfo::DeleteDependency(&mesh);
    EXPECT_EQ(MStlBaseEmbeddedPartsInfo::GetDependency(&mesh, false), nullptr);
    EXPECT_EQ(mesh.GetDependenciesSax().GetNumPersisters(), 0u);
}

TEST(EmbeddedParts, RoundTripMakesTheDependencyOnAMeshWithoutOne)
{
    MStlBase source;
    source.SetName("body");
    MStlBaseEmbeddedPartsInfo* info = MStlBaseEmbeddedPartsInfo::GetDependency(&source, true);
    // The angle brackets show that the label is escaped on writing and restored on reading.
    info->AddEmbeddedPart()->SetLabel("left <arm>");
    info->AddEmbeddedPart()->SetLabel("right arm");
    info->AddEmbeddedPart(); // keeps the mesh's name
    MeshFile out(&source);
    std::string const path = Write("roundtrip.xml", out);
    EXPECT_NE(Slurp(path).find("<EmbeddedPartInfo>"), std::string::npos);

    MStlBase target;
    MeshFile in(&target);
    Read(path, in);
    EXPECT_TRUE(in.refused.empty());
    MStlBaseEmbeddedPartsInfo* read = MStlBaseEmbeddedPartsInfo::GetDependency(&target, false);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetNumParts(), 3u);
    EXPECT_EQ(read->GetEmbeddedPart(0)->GetLabel(), "left <arm>");
    EXPECT_EQ(read->GetEmbeddedPart(1)->GetLabel(), "right arm");
    // The target mesh was given no name, so "body" must come from the file: the default label is
    // stored like a label that was set.
    EXPECT_EQ(read->GetEmbeddedPart(2)->GetLabel(), "body");

    // Reading again into the same mesh goes to its existing info, which gains the parts.
    Read(path, in);
    EXPECT_EQ(MStlBaseEmbeddedPartsInfo::GetDependency(&target, false), read);
    // Reading appends and does not replace, so 3 parts plus the same 3 again give 6.
    EXPECT_EQ(read->GetNumParts(), 6u);
}

// A whole mesh, written and read by the mesh persister.
struct WholeMesh : ISAXPersistHelper
{
    MStlBase* mesh;
    explicit WholeMesh(MStlBase* m) : mesh(m) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "trev:ProjectFile")
            return true;
        if (tag != "Mesh")
            return false;
        // From here on the pushed persister receives the elements inside "Mesh"; this helper only
        // sees the tags around them.
        reader.PushTagHandlerHelper(new MSaxStlBase(mesh));
        return true;
    }
    bool Write(MSAXWriter& writer) const override
    {
        bool ok = writer.WriteStartTag("Mesh");
        ok = MSaxStlBase(mesh).Write(writer) && ok;
        return writer.WriteEndTag("Mesh") && ok;
    }
};

// The triangle values follow the mesh's triangle numbering, not the order in which the triangles were
// made: here the second surface's triangle was made first, and both come back with their own values.
TEST(EmbeddedParts, TriangleValuesFollowTheTriangleNumbering)
{
    MStlBase source;
    MStlSurface* first = source.AddNewSurface();
    MStlSurface* second = source.AddNewSurface();
    // In the numbering this triangle comes after the one on the first surface. If its mark were
    // stored by order of creation, it would come back on the triangle at x = 100.
    DLIST_ELEMENT<MStlTriangle>* made = source.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0, second);
    ASSERT_NE(source.AddTriangle(100, 0, 0, 110, 0, 0, 100, 10, 0, first), nullptr);
    ASSERT_NE(made, nullptr);
    MStlBaseEmbeddedPartsInfo::GetDependency(&source, true)
        ->AddEmbeddedPart()
        ->AddTriangle(made->element, true);
    WholeMesh out(&source);
    std::string const path = SaxMesh::WriteXmlChecked(TempFile("numbering.xml"), out);

    MStlBase target;
    WholeMesh in(&target);
    TrevSAX::SAXReader reader(nullptr);
    reader.Parse(path.c_str(), &in);
    reader.InitHelpersAfterLoading();
    MStlBaseEmbeddedPartsInfo* read = MStlBaseEmbeddedPartsInfo::GetDependency(&target, false);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetNumParts(), 1u);
    ASSERT_EQ(target.GetNumTriangles(), 2u);
    target.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        bool flag = false;
        // The corners of the two triangles lie at x 0 to 10 and 100 to 110, so 50 tells them apart
        // whichever corner comes first. Only the result of HasTriangle is compared; flag just
        // receives its output.
        bool const near = node->element.GetPoint(0)->GetX() < 50;
        EXPECT_EQ(read->GetEmbeddedPart(0)->HasTriangle(node->element, flag), near)
            << node->element.GetPoint(0)->GetX();
    });
}

// A "Name" before the first part and one after the last belong to no part.
TEST(EmbeddedParts, NameOutsideAPartAndUnknownElementsAreRefused)
{
    std::string const path = TempFile("stray.xml");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Read opens it.
    std::ofstream(path)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<trev:ProjectFile xmlns:trev=\"urn:trevalis\">"
           "<Mesh><EmbeddedPartInfo><Name>stray</Name><Part><Name>kept</Name>"
           "<TriangleInfo>0</TriangleInfo></Part><Name>late</Name></EmbeddedPartInfo><Unknown/></Mesh>"
           "</trev:ProjectFile>\n";
    MStlBase mesh;
    MeshFile in(&mesh);
    Read(path, in);
    // The two stray "Name" elements are turned down inside EmbeddedPartInfo, so they do not show
    // up in this list.
    EXPECT_EQ(in.refused, (std::vector<std::string>{"Unknown"}));
    MStlBaseEmbeddedPartsInfo* read = MStlBaseEmbeddedPartsInfo::GetDependency(&mesh, false);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetNumParts(), 1u);
    // Had the late "Name" been applied to the last part, the label would read "late".
    EXPECT_EQ(read->GetEmbeddedPart(0)->GetLabel(), "kept");
}

TEST(EmbeddedParts, MeshWithoutPartsWritesAnEmptyElement)
{
    MStlBase mesh;
    MStlBaseEmbeddedPartsInfo::GetDependency(&mesh, true);
    MeshFile out(&mesh);
    std::string const text = Slurp(Write("empty.xml", out));
    // Searching without the angle brackets accepts both a self-closing element and a start and end
    // tag.
    EXPECT_NE(text.find("EmbeddedPartInfo"), std::string::npos);
    EXPECT_EQ(text.find("<Part>"), std::string::npos);
}
} // namespace
