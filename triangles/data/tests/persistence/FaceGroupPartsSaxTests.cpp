/*
 * Checks that face group IDs and per-triangle part values written with a mesh come back on the
 * same triangles, whichever storage the mesh is read into. Decorated supplies a box with known
 * values, and MeshWriter and MeshReader wrap MSaxStlBase as the root callbacks that SaxMesh runs.
 * DependencyFile leaves the triangles out of the file, so stored values can be read against a mesh
 * of another size.
 */
#include "MeshBuilding.h"
#include "SaxMeshSupport.h"

#include "triangles/data/attributes/MStlBaseEmbeddedPartsInfo.h"
#include "triangles/data/attributes/MStlBaseFaceGroupInfo.h"
#include "triangles/data/persistence/MSaxStlBase.h"

#include "fileio/sax/MSAXError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Info = MStlBaseEmbeddedPartsInfo;

// The callback holds the mesh by reference, so the mesh must outlive the returned root.
SaxMesh::Root MeshWriter(MStlBase& mesh)
{
    SaxMesh::Root root;
    root.write = [&mesh](MSAXWriter& writer) { return MSaxStlBase(&mesh).Write(writer); };
    return root;
}

SaxMesh::Root MeshReader(MStlBase& mesh, MSaxStlBase::MReadMode mode)
{
    SaxMesh::Root root;
    root.read = [&mesh, mode](MSAXReader& reader) {
        auto* sax = new MSaxStlBase(&mesh);
        // The mode has to be set before the persister is pushed, since the reader takes over from
        // there.
        sax->GetOptions().readMode = mode;
        reader.PushTagHandlerHelper(sax);
    };
    return root;
}

// Position i in the result stands for the i-th triangle in the mesh's own order, which is how the
// tests match values between two meshes. The pointers lead into the mesh's list nodes and hold
// only while those triangles exist.
std::vector<MStlTriangle*> TrianglesOf(MStlBase& mesh)
{
    std::vector<MStlTriangle*> out;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { out.push_back(&node->element); });
    return out;
}

// A box whose triangles carry face IDs 100 to 111 and a part with
// the four values in turn.
struct Decorated
{
    MStlBase mesh;
    std::vector<unsigned char> values;
    Decorated()
    {
        MeshBuild::AddBox(mesh, 0, 0, 0, 10, 20, 30);
        MStlBaseFaceGroupInfo* groups = mesh._CreateFaceGroupInfo();
        Info::MPart* part = Info::GetDependency(&mesh, true)->AddEmbeddedPart();
        part->SetLabel("insert");
        // The mask is made before the loop so that SetInfo has a value per triangle to write to.
        part->_CreateTriangleMask();
        unsigned i = 0;
        for (MStlTriangle* t : TrianglesOf(mesh))
        {
            groups->SetFaceID(*t, 100 + i);
            // The 12 triangles get 0, 1, 2, 3, 0, 1 and so on. Neighbours differ, so values
            // shifted by one triangle would be noticed.
            values.push_back(static_cast<unsigned char>(i % 4));
            part->SetInfo(*t, static_cast<Info::eInfo>(i % 4));
            ++i;
        }
    }
};

struct ReadCase
{
    MSaxStlBase::MReadMode mode;
    char const* name;
};

class FaceGroupPartsRoundTrip : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(FaceGroupPartsRoundTrip, EveryTriangleKeepsItsValues)
{
    Decorated source;
    // The mode's name is part of the path, so the three runs do not write to the same file.
    std::string const path = SaxMesh::TempPath(std::string("groups_parts_") + GetParam().name + ".xml");
    ASSERT_TRUE(SaxMesh::WriteFile(SaxMesh::Container::Xml, path, MeshWriter(source.mesh)));
    EXPECT_TRUE(SaxMesh::ToolAccepts(SaxMesh::Container::Xml, path));

    MStlBase back;
    SaxMesh::Root root = MeshReader(back, GetParam().mode);
    SaxMesh::ReadFile(path, root);
    Info* info = Info::GetDependency(&back, false);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->GetNumParts(), 1u);
    Info::MPart* part = info->GetEmbeddedPart(0);
    EXPECT_EQ(part->GetLabel(), "insert");
    ASSERT_TRUE(part->HasTriangleValues());
    // Standard storage has triangle objects to ask by; the other two modes keep the triangles in
    // the hybrid storage, where values are looked up by triangle number.
    if (GetParam().mode == MSaxStlBase::eReadStandard)
    {
        std::vector<MStlTriangle*> t = TrianglesOf(back);
        ASSERT_EQ(t.size(), 12u);
        ASSERT_NE(back.GetFaceGroupInfo(), nullptr);
        // The last of the 12 triangles carries 100 + 11.
        EXPECT_EQ(back.GetFaceGroupInfo()->_GetLargestID(), 111u);
        for (std::size_t i = 0; i < t.size(); ++i)
        {
            EXPECT_EQ(back.GetFaceGroupInfo()->GetFaceID(*t[i]), 100 + i) << i;
            EXPECT_EQ(part->GetInfo(*t[i]), source.values[i]) << i;
        }
    }
    else
    {
        ASSERT_EQ(back.GetHybrid().GetNumTriangles(), 12u);
        // Face groups live in standard storage only.
        EXPECT_EQ(back.GetFaceGroupInfo(), nullptr);
        for (unsigned long i = 0; i < 12; ++i)
            EXPECT_EQ(part->GetInfo(i), source.values[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(States, FaceGroupPartsRoundTrip,
                         ::testing::Values(ReadCase{MSaxStlBase::eReadStandard, "standard"},
                                           ReadCase{MSaxStlBase::eReadCompact, "compact"},
                                           ReadCase{MSaxStlBase::eReadOnDisk, "ondisk"}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(FaceGroupSax, TheLargestIdHandedOutIsKeptAndTheIdsAreUnsignedLongs)
{
    Decorated source;
    // The box uses 100 to 111, so the next free ID is 112. Handing it out raises the stored
    // maximum although no triangle has it.
    EXPECT_EQ(source.mesh.GetFaceGroupInfo()->GetNewFaceID(), 112u); // handed out, on no triangle yet
    std::string const path = SaxMesh::TempPath("groups_largest.xml");
    ASSERT_TRUE(SaxMesh::WriteFile(SaxMesh::Container::Xml, path, MeshWriter(source.mesh)));
    std::string const xml = SaxMesh::Slurp(path);
    // The search text has no whitespace between the elements, so this also fixes the layout in
    // which they are written.
    EXPECT_NE(xml.find("<MaxID>112</MaxID><IDs><Dim>1</Dim><DataType>ulong</DataType><Count>12</Count>"),
              std::string::npos)
        << xml;
    MStlBase back;
    SaxMesh::Root root = MeshReader(back, MSaxStlBase::eReadStandard);
    SaxMesh::ReadFile(path, root);
    ASSERT_NE(back.GetFaceGroupInfo(), nullptr);
    EXPECT_EQ(back.GetFaceGroupInfo()->_GetLargestID(), 112u); // not the 111 the triangles carry
}

// The dependencies of a mesh alone, so that their blobs can be read against a mesh of another size.
struct DependencyFile : ISAXPersistHelper
{
    MStlBase* mesh;
    MSaxStlBase::Options options;
    explicit DependencyFile(MStlBase* m) : mesh(m) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "trev:ProjectFile" || tag == "Mesh")
            return true;
        return mesh->GetDependenciesSax().HandleDependencyTagSax(tag, reader, options);
    }
    bool Write(MSAXWriter& writer) const override
    {
        bool ok = writer.WriteStartTag("Mesh");
        ok = mesh->GetDependenciesSax().WriteDependenciesSax(writer, options) && ok;
        return writer.WriteEndTag("Mesh") && ok;
    }
};

TEST(EmbeddedPartsSax, TriangleInfoShorterThanTheMeshIsAReadError)
{
    Decorated source;
    DependencyFile out(&source.mesh);
    std::string const path = SaxMesh::WriteXmlChecked(SaxMesh::TempPath("parts_short.xml"), out);
    MStlBase bigger;
    MeshBuild::AddBox(bigger, 0, 0, 0, 10, 10, 10);
    // This box starts at x = 20 and shares no point with the first, so the mesh has 24 triangles
    // against the 12 values in the file.
    MeshBuild::AddBox(bigger, 20, 0, 0, 30, 10, 10);
    DependencyFile in(&bigger);
    // The count is checked against the mesh: filling just the first 12 triangles would be wrong,
    // so the reader throws.
    EXPECT_THROW(SaxMesh::ParseInto(path, in), TrevSDK::FileIO::MSAXError::MGeneric);
}
} // namespace
