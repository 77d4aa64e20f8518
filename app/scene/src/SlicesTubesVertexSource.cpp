/*
 * Builds a triangle list of coloured tubes with a diamond cross-section from the vectors of one
 * slice layer. The constructor does all the geometry: it walks the blocks up to a vector limit,
 * has a TubeBuilder append each piece, and fills the bend where a vector starts exactly at the end
 * before it. Pieces with an open end are noted in _openEnds. ExtractVertices then hands out the
 * finished list in portions, with _read as the cursor between calls.
 */
#include "app/scene/SlicesTubesVertexSource.h"

#include <algorithm>
#include <cstring>

using TrevSDK::Common::Color;
using TrevSDK::Rendering::VertexPNC;

Color GetVectorColor(SliceModel::EVectorType type)
{
    switch (type)
    {
    case SliceModel::AdditionalBorder:
        return Color(1.0f, 0.758f, 0.168f, 1.0f);
    case SliceModel::VolumeHatch:
        return Color(0.0f, 1.0f, 0.0f, 1.0f);
    case SliceModel::FillContour:
        return Color(0.0f, 0.387f, 0.387f, 1.0f);
    case SliceModel::Support:
        return Color(0.0f, 0.0f, 1.0f, 1.0f);
    default:
        return Color(1.0f, 0.0f, 0.0f, 1.0f);
    }
}

namespace
{

constexpr float HalfWidth = TubeHalfWidth;
constexpr float HalfHeight = TubeHalfHeight;

/// A tube's cross-section: its centre line point and its two side points.
struct Section
{
    float cx, cy, lx, ly, rx, ry;
};

// The left point is the direction turned a quarter turn counter-clockwise: along (1, 0) from the
// origin, left is (0, HalfWidth) and right (0, -HalfWidth). The direction must have length 1, or
// the width and the side normals scale with it.
Section MakeSection(float cx, float cy, float dx, float dy)
{
    return Section{
        cx, cy, cx - HalfWidth * dy, cy + HalfWidth * dx, cx + HalfWidth * dy, cy - HalfWidth * dx};
}

/// The four corners of a section, as vertices.
struct Corners
{
    VertexPNC top, right, bottom, left;
};

class TubeBuilder
{
public:
    TubeBuilder(float z, std::vector<VertexPNC>& out) : _z(z), _out(out) {}

    // Must come before CornersOf, which writes the colour into the vertices it makes; until the
    // first call all four bytes are zero, alpha included.
    void SetColor(Color const& c)
    {
        _r = c.GetRedByte();
        _g = c.GetGreenByte();
        _b = c.GetBlueByte();
        _a = c.GetAlphaByte();
    }

    Corners CornersOf(Section const& s) const
    {
        return Corners{Vertex(s.cx, s.cy, _z + HalfHeight, 0.0f, 0.0f, 1.0f),
                       Vertex(s.rx, s.ry, _z, (s.rx - s.cx) / HalfWidth, (s.ry - s.cy) / HalfWidth, 0.0f),
                       Vertex(s.cx, s.cy, _z - HalfHeight, 0.0f, 0.0f, -1.0f),
                       Vertex(s.lx, s.ly, _z, (s.lx - s.cx) / HalfWidth, (s.ly - s.cy) / HalfWidth, 0.0f)};
    }

    // Two triangles for each of the four long faces, 24 vertices in all, wound counter-clockwise
    // seen from outside. The ends get no cap.
    void Piece(Corners const& s, Corners const& e)
    {
        Triangle(s.top, e.right, e.top);
        Triangle(s.top, s.right, e.right);
        Triangle(e.right, s.right, e.bottom);
        Triangle(s.right, s.bottom, e.bottom);
        Triangle(e.bottom, s.bottom, e.left);
        Triangle(s.bottom, s.left, e.left);
        Triangle(e.left, s.left, e.top);
        Triangle(s.left, s.top, e.top);
    }

    /// Fills the wedges between the end of the piece before (p) and the start of this one (s).
    void Joint(Corners const& p, Corners const& s)
    {
        // Both sections share their centre, so s.top and s.bottom serve for p too. On the outer
        // side of a bend the triangles face outward, on the inner side they fold back into the
        // tubes, and in a straight run they have no area.
        Triangle(s.top, p.right, s.right);
        Triangle(s.bottom, s.right, p.right);
        Triangle(s.top, s.left, p.left);
        Triangle(s.bottom, p.left, s.left);
    }

private:
    VertexPNC Vertex(float x, float y, float z, float nx, float ny, float nz) const
    {
        return VertexPNC(x, y, z, nx, ny, nz, _r, _g, _b, _a);
    }
    void Triangle(VertexPNC const& a, VertexPNC const& b, VertexPNC const& c)
    {
        _out.push_back(a);
        _out.push_back(b);
        _out.push_back(c);
    }

    float _z;
    std::vector<VertexPNC>& _out;
    unsigned char _r = 0, _g = 0, _b = 0, _a = 0;
};

} // namespace

SlicesTubesVertexSource::SlicesTubesVertexSource(SliceModel const& layer, MBoundingBox3D<float> const& box,
                                                 std::uint64_t maxVectors)
    : _box(box)
{
    float const z = static_cast<float>(layer.z) / 10000.0f;
    TubeBuilder builder(z, _vertices);
    std::uint64_t taken = 0;
    std::vector<bool> joined;
    for (SliceModel::VectorBlock const& block : layer.GetBlocks())
    {
        if (taken >= maxVectors)
            break;
        // The check above keeps the subtraction from wrapping. With a limit of 10 and blocks of 6
        // and 8 vectors, the second block gives 4.
        std::size_t const count =
            static_cast<std::size_t>(std::min<std::uint64_t>(block.vectors.size(), maxVectors - taken));
        // Without a vector, count - 1 below would wrap.
        if (count == 0)
            continue;
        taken += count;
        builder.SetColor(GetVectorColor(block.type));
        // The first piece of a block is compared with the end of the block's last taken piece, so that a
        // closed ring gets its joint at the start as well.
        SliceModel::Vector const& last = block.vectors[count - 1];
        MMPoint2d<float> const lastEnd = last.GetEnd();
        Section previous = MakeSection(lastEnd.x, lastEnd.y, last.directionX, last.directionY);
        // Whether each piece's start meets the end before it; a piece whose start or end meets nothing
        // leaves its tube open there.
        joined.assign(count, false);
        float px = lastEnd.x, py = lastEnd.y;
        for (std::size_t i = 0; i < count; ++i)
        {
            SliceModel::Vector const& v = block.vectors[i];
            // The comparison is exact, so even a tiny gap counts as open.
            joined[i] = px == v.startX && py == v.startY;
            MMPoint2d<float> const end = v.GetEnd();
            px = end.x;
            py = end.y;
        }
        for (std::size_t i = 0; i < count; ++i)
        {
            SliceModel::Vector const& v = block.vectors[i];
            MMPoint2d<float> const end = v.GetEnd();
            Section const start = MakeSection(v.startX, v.startY, v.directionX, v.directionY);
            Section const finish = MakeSection(end.x, end.y, v.directionX, v.directionY);
            // Taken before appending, so it is the index of the piece's own first vertex; a
            // joint's 12 vertices follow the piece.
            std::size_t const first = _vertices.size();
            Corners const s = builder.CornersOf(start);
            builder.Piece(s, builder.CornersOf(finish));
            if (joined[i])
                builder.Joint(builder.CornersOf(previous), s);
            previous = finish;
            // A piece's end is joined when the next piece's start is. In an open chain of three,
            // the first is recorded with an open start, the last with an open end, and the middle
            // one not at all.
            if (!joined[i] || !joined[(i + 1) % count])
                _openEnds.push_back(OpenEnd{first, !joined[i], !joined[(i + 1) % count]});
        }
    }
    _vertices.shrink_to_fit();
}

TrevSDK::Rendering::VertexDescription SlicesTubesVertexSource::GetVertexDescription() const
{
    return TrevSDK::Rendering::GetVertexPNCDescription();
}

// The capacity counts vertices, not bytes. With 36 left and a capacity of 24, successive calls
// return 24, 12 and 0.
std::uint64_t SlicesTubesVertexSource::ExtractVertices(void* buffer, unsigned long capacity)
{
    std::size_t const n = std::min<std::size_t>(capacity, _vertices.size() - _read);
    if (n != 0)
        std::memcpy(buffer, _vertices.data() + _read, n * sizeof(VertexPNC));
    _read += n;
    return n;
}
