// The colour-mask sources over a mesh of many triangles, more than their compact drains read ahead and
// spread over several blocks of the compact vertex array and of the masks: every vertex's colour must be
// the one its element's slot gives, read element by element, in both storages and whatever the chunk size;
// positions and normals must be those of the triangle-colour source, bit for bit.
#include "TestMeshes.h"

#include "rendering/trianglesrendering/ColorMaskVertexSources.h"
#include "rendering/trianglesrendering/TriangleVertexSources.h"

#include "rendering/utilities/Vertices.h"
#include "testsupport/BoxMesh.h"
#include "triangles/data/masks/MStlColorMasks.h"
#include "triangles/data/masks/MStlNamedMask.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/topology/MStlSurfaceList.h"
#include "triangles/data/topology/MStlTopologyIterators.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

using namespace TrevSDK::Rendering;
using namespace TrevTrianglesRenderingTest;

namespace
{
// 1,100 separate boxes: 8,800 points (past one 8,192-vertex compact block) and 13,200 triangles.
constexpr int kBoxes = 1100;

// The element that owns a colour slot. A triangle's three vertices share one slot for Triangles,
// have a slot apiece for Corners, and for Points use the slots of the points they touch.
enum class Kind
{
    Points,
    Triangles,
    Corners
};
enum class Colours
{
    Defined,   // a different defined colour in every slot
    Undefined, // the same bytes with the undefined bit set
    Default    // the slots as the mask was made
};

// The three pointers refer to masks created through this mesh's GetColorMasks, so they are of use
// only while the mesh lives. Returning a Mesh by value keeps them valid, because moving the
// unique_ptr does not move the MStlBase.
struct Mesh
{
    std::unique_ptr<MStlBase> mesh;
    MStlColorMaskPoints* points = nullptr;
    MStlColorMaskTriangles* triangles = nullptr;
    MStlColorMaskTrianglePoints* corners = nullptr;
};

// The multiplier is odd, so the low 24 bits differ for different n below 2^24; the mesh needs
// 8,800 + 4 * 13,200 = 61,600 slots. Slot 1 gets 0x3779B1 and slot 2 gets 0x6EF362. A wrap-around
// in a 32-bit unsigned long leaves those bits as they are.
MStlColor Slot(unsigned long n, Colours colours)
{
    MStlColor c;
    if (colours == Colours::Default)
        return c;
    // Spreads the element number over all three channels.
    c.SetRGB(static_cast<unsigned>((n * 2654435761u) & 0xFFFFFFu));
    // Has to follow SetRGB: the case under test is a slot whose colour bytes are filled while it
    // counts as undefined.
    if (colours == Colours::Undefined)
        c.Reset();
    return c;
}

// Boxes stand in rows of 40 at a pitch of 30,000 and are at most 11,099 wide, so they do not
// touch. Box 41 is in column 1, row 1, spans x from 30,000 to 40,041 and is 10,287 high; the
// varying sizes keep positions from repeating from box to box.
Mesh MakeMesh(Colours colours, bool compact)
{
    Mesh m;
    m.mesh = std::make_unique<MStlBase>();
    for (int b = 0; b < kBoxes; ++b)
        TrevTest::AddBox(*m.mesh, 30000L * (b % 40), 30000L * (b / 40), 0, 30000L * (b % 40) + 10000 + b,
                         30000L * (b / 40) + 10000, 10000 + 7 * b);
    m.mesh->UpdateExtremes(true);
    MStlColorMasks& masks = m.mesh->GetColorMasks();
    m.points = masks.CreateNewPointsColorMask("points");
    m.triangles = masks.CreateNewTriangleColorMask("triangles");
    m.corners = masks.CreateNewTrianglePointsColorMask("corners");
    // One counter runs through the three masks, so a source reading the wrong mask or a
    // neighbouring slot shows a wrong colour. The first triangle takes slot 8,800, its corners
    // 8,801 to 8,803, the next triangle 8,804.
    unsigned long n = 0;
    for (auto* p = m.mesh->GetPointList().GetFirstPoint(); p != nullptr; p = p->next)
        m.points->SetInfo(p->element, Slot(n++, colours));
    auto const end = MStlIteratorStlTriangleConst::End(m.mesh->GetMainFeature());
    for (auto it = MStlIteratorStlTriangleConst::Begin(m.mesh->GetMainFeature()); it != end; ++it)
    {
        MStlTriangle const& t = (*it)->element;
        m.triangles->SetInfo(t, Slot(n++, colours));
        MStlColorTrianglePoints c;
        for (auto& corner : c.m_colors)
            corner = Slot(n++, colours);
        m.corners->SetInfo(t, c);
    }
    // The switch comes last because the masks are filled through the point list and triangle
    // iterators of the standard storage. EXPECT_TRUE is used since ASSERT_TRUE needs a function
    // that returns void.
    if (compact)
    {
        EXPECT_TRUE(m.mesh->GetHybrid().SwitchToCompact());
    }
    return m;
}

using Rgba = std::array<int, 4>;

// Red is the lowest byte: 0x3779B1 gives 0xB1, 0x79, 0x37. Bits above the 24 colour bits are
// masked away, so the undefined bit cannot change the expected value, and alpha is a fixed 255.
Rgba Bytes(MStlColor const& c)
{
    unsigned int const v = c.GetValue();
    return {static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF),
            255};
}

// The colour of every corner in drain order, read slot by slot through the element accessors.
std::vector<Rgba> PerVertexColours(Mesh const& m, Kind kind, bool compact)
{
    std::vector<Rgba> colours;
    if (!compact)
    {
        auto const end = MStlIteratorStlTriangleConst::End(m.mesh->GetMainFeature());
        for (auto it = MStlIteratorStlTriangleConst::Begin(m.mesh->GetMainFeature()); it != end; ++it)
        {
            MStlTriangle const& t = (*it)->element;
            for (int k = 0; k < 3; ++k)
                colours.push_back(kind == Kind::Points      ? Bytes(m.points->GetInfo(*t.GetPoint(k)))
                                  : kind == Kind::Triangles ? Bytes(m.triangles->GetInfo(t))
                                                            : Bytes(m.corners->GetInfo(t).m_colors[k]));
        }
        return colours;
    }
    // In the compact storage the masks are addressed by number: triangle i has slot i, and a
    // corner's point slot comes from IndexOf.
    MStlCompactHybrid const& c = m.mesh->GetHybrid().GetCompact();
    for (unsigned long i = 0; i < c.GetNumTriangles(); ++i)
        for (int k = 0; k < 3; ++k)
            colours.push_back(kind == Kind::Points      ? Bytes(m.points->GetInfo(
                                                              MStlCompact::IndexOf(c.GetTriangle(i).corners[k])))
                              : kind == Kind::Triangles ? Bytes(m.triangles->GetInfo(i))
                                                        : Bytes(m.corners->GetInfo(i).m_colors[k]));
    return colours;
}

std::shared_ptr<IVertexSource> MaskSource(Mesh const& m, Kind kind, TriangleGeometryConfiguration const& c)
{
    switch (kind)
    {
    case Kind::Points:
        return MakeTriangleVertexSource(*m.points, c);
    case Kind::Triangles:
        return MakeTriangleVertexSource(*m.triangles, c);
    case Kind::Corners:
        // Corners leaves the switch for the final return, so the function returns a value on every
        // path.
        break;
    }
    return MakeTriangleVertexSource(*m.corners, c);
}

struct Row
{
    char const* what;
    Kind kind;
    Colours colours;
};

// Compares bytes, not values: 0.0 and -0.0 count as different, and a NaN equals a NaN with the
// same bits.
template <class V> bool SameBits(float V::*field, V const& a, V const& b)
{
    return std::memcmp(&(a.*field), &(b.*field), sizeof(float)) == 0;
}

// V has to match the normals flag, VertexPNC with it and VertexPC without, because the drained
// vertices are read as V.
template <class V>
void CheckDrain(Mesh const& m, Row const& row, bool compact, bool normals, unsigned long capacity)
{
    std::string const where = std::string(row.what) + (compact ? ", compact" : ", standard") +
                              (normals ? ", normals" : "") + ", chunks of " + std::to_string(capacity);
    TriangleGeometryConfiguration c;
    // Without the visible filter the count is known: 12 triangles of 3 vertices per box make 36 *
    // 1,100 = 39,600.
    c.showVisibleOnly = false;
    c.useNormals = normals;
    c.thresholdAngle = 0.0;
    std::vector<V> const v = Drain<V>(*MaskSource(m, row.kind, c), capacity).vertices;
    std::vector<Rgba> const expected = PerVertexColours(m, row.kind, compact);
    // The sizes are settled before the loop, which uses one index for the three vectors.
    ASSERT_EQ(v.size(), 36u * kBoxes) << where;
    ASSERT_EQ(expected.size(), v.size()) << where;
    // Set after the mask source is drained. It gives the plain source a colour too, and with it
    // the record V; its colours are not compared, just its floats.
    c.useTriangleColors = true;
    std::vector<V> const plain = Drain<V>(*MakeTriangleVertexSource(*m.mesh, c), capacity).vertices;
    ASSERT_EQ(plain.size(), v.size()) << where;
    int wrong = 0;
    // Stops after five bad vertices, so that a broken source does not print up to 39,600 failures.
    for (std::size_t i = 0; i < v.size() && wrong < 5; ++i)
    {
        Rgba const got = {v[i].r, v[i].g, v[i].b, v[i].a};
        bool bits = true;
        for (float V::*f : {&V::x, &V::y, &V::z})
            bits = SameBits(f, v[i], plain[i]) && bits;
        // The constexpr test keeps nx, ny and nz out of the instantiation for the record without
        // normals.
        if constexpr (std::is_same_v<V, VertexPNC>)
            for (float V::*f : {&V::nx, &V::ny, &V::nz})
                bits = SameBits(f, v[i], plain[i]) && bits;
        EXPECT_EQ(got, expected[i]) << where << ", vertex " << i;
        EXPECT_TRUE(bits) << where << ", vertex " << i << ": not the triangle-colour source's floats";
        wrong += got == expected[i] && bits ? 0 : 1;
    }
}
} // namespace

TEST(ColorMaskLargeMesh, EveryVertexHasItsSlotsColourInBothStorages)
{
    Row const rows[] = {{"points, defined", Kind::Points, Colours::Defined},
                        {"points, undefined bit", Kind::Points, Colours::Undefined},
                        {"points, unset", Kind::Points, Colours::Default},
                        {"triangles, defined", Kind::Triangles, Colours::Defined},
                        {"triangles, undefined bit", Kind::Triangles, Colours::Undefined},
                        {"triangles, unset", Kind::Triangles, Colours::Default},
                        {"corners, defined", Kind::Corners, Colours::Defined},
                        {"corners, undefined bit", Kind::Corners, Colours::Undefined},
                        {"corners, unset", Kind::Corners, Colours::Default}};
    for (Colours colours : {Colours::Defined, Colours::Undefined, Colours::Default})
        for (bool compact : {false, true})
        {
            // Built once per storage and colour state, six meshes in all, and shared by the three
            // rows that match; the rows with other colours are skipped below.
            Mesh const m = MakeMesh(colours, compact);
            for (Row const& row : rows)
            {
                if (row.colours != colours)
                    continue;
                // Whole buffers, one triangle, seven, and sixteen (the read-ahead distance) per call.
                for (unsigned long capacity : {65532ul, 3ul, 21ul, 48ul})
                    CheckDrain<VertexPC>(m, row, compact, false, capacity);
                // Normals are checked with one chunk size, 65,532, which takes the 39,600 vertices
                // in one go.
                CheckDrain<VertexPNC>(m, row, compact, true, 65532);
            }
        }
}

TEST(ColorMaskLargeMesh, CompactColoursAreTheStandardOnes)
{
    // The per-vertex reads of both storages agree, so the drains above agree across the switch too.
    Mesh const standard = MakeMesh(Colours::Defined, false);
    // Slots are numbered before the switch to compact, so both meshes start from the same colours,
    // and a difference means that the switch or a read by number mixed up the elements.
    Mesh const compact = MakeMesh(Colours::Defined, true);
    for (Kind kind : {Kind::Points, Kind::Triangles, Kind::Corners})
        EXPECT_EQ(PerVertexColours(standard, kind, false), PerVertexColours(compact, kind, true))
            << static_cast<int>(kind);
}
