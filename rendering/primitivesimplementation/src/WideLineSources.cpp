/*
 * Adaptors that present a line source as triangles: WideLineVertexSource makes six vertices per
 * segment, CircleVertexSource six per input vertex. Each extraction works out how many inputs fit
 * the caller's buffer, pulls them from the wrapped source into `_scratch` and writes the expanded
 * groups. Neither knows the width; they add one attribute per vertex, a second position or a
 * corner colour, from which a corner can be displaced later. Other attributes are carried over by
 * QuadCreator.
 */
#include "rendering/primitivesimplementation/WideLineSources.h"

#include "rendering/utilities/VertexLayout.h"

#include <array>

namespace TrevSDK::Rendering
{
namespace
{

using Rgba = std::array<unsigned char, 4>;

/// Writes one six-vertex group: the carried attributes of its input vertices and, for squares, the
/// corner codes in the extra last colour.
class QuadCreator
{
public:
    QuadCreator(VertexDescription const& in, VertexDescription const& out) : _in(in), _out(out) {}

    /// Corners c0, c1, c2, c0, c2, c3: red - green and blue - alpha give the side on the two axes.
    void CreateQuad(unsigned char* group) const
    {
        // Read as signs, the corners are (+,+), (-,+), (-,-) and (+,-), so they go round the
        // square and its two triangles share the diagonal c0 to c2.
        static Rgba const offsetColors[4] = {{255, 0, 255, 0}, {0, 255, 255, 0}, {0, 255, 0, 255}, {255, 0, 0, 255}};
        static int const corners[6] = {0, 1, 2, 0, 2, 3};
        // The code goes into the last output colour, one past those of the input, so it never
        // overwrites a carried colour.
        for (unsigned i = 0; i < 6; ++i)
            SetRgba(static_cast<unsigned char>(_out.numberOfColors - 1), GetVertexAt(i, group, _out), _out,
                    offsetColors[corners[i]]);
    }

    /// Copies normals, texture coordinates and colours to the same index, and positions from
    /// `firstPosition` on to `firstPosition + positionShift`.
    void CopyOtherAttributes(void const* input, void* output, unsigned char firstPosition,
                             unsigned char positionShift) const
    {
        // Lines pass 1 and 1, moving input position 1 to output 2 because outputs 0 and 1 hold the
        // segment; circles pass 0 and 0.
        for (unsigned char i = firstPosition; i < _in.numberOfPositions; ++i)
            SetPosition(static_cast<unsigned char>(i + positionShift), output, _out, GetPosition(i, input, _in));
        for (unsigned char i = 0; i < _in.numberOfNormals; ++i)
            SetNormal(i, output, _out, GetNormal(i, input, _in));
        for (unsigned char i = 0; i < _in.numberOfTextureCoordinates; ++i)
            SetTextureCoordinate(i, output, _out, GetTextureCoordinate(i, input, _in));
        for (unsigned char i = 0; i < _in.numberOfColors; ++i)
            SetRgba(i, output, _out, GetRgba(i, input, _in));
    }

private:
    VertexDescription _in, _out;
};

} // namespace

// Shares ownership. A null source, or one without positions, leaves the adaptor empty: it then
// reports no vertices.
void LineAdaptorSource::SetSource(std::shared_ptr<IVertexSource> const& source)
{
    _ownedSource.reset();
    _source = nullptr;
    if (source && source->GetVertexDescription().numberOfPositions > 0)
    {
        _ownedSource = source;
        _source = source.get();
    }
}

// Only borrows the source, which must outlive its use through this adaptor. Any source owned
// before is released.
void LineAdaptorSource::SetSource(IVertexSource& source)
{
    _ownedSource.reset();
    _source = source.GetVertexDescription().numberOfPositions > 0 ? &source : nullptr;
}

// The box of the unwidened input; the geometry classes add the width.
MBoundingBox3D<float> LineAdaptorSource::GetBoundingBox() const
{
    return _source ? _source->GetBoundingBox() : MBoundingBox3D<float>();
}

void LineAdaptorSource::PrepareForExtraction()
{
    if (_source)
        _source->PrepareForExtraction();
}

// The extra position is the second point that gives each vertex its direction.
VertexDescription WideLineVertexSource::GetVertexDescription() const
{
    if (!_source)
        return {};
    VertexDescription d = _source->GetVertexDescription();
    ++d.numberOfPositions;
    return d;
}

// An odd last vertex forms no segment and is dropped: 7 inputs give 6 * 3 = 18.
std::uint64_t WideLineVertexSource::GetVertexCountUpperBound() const
{
    return _source ? (_source->GetVertexCountUpperBound() / 2 * 2) * 3 : 0;
}

std::uint64_t WideLineVertexSource::ExtractVertices(void* buffer, unsigned long maxCount)
{
    if (!_source)
        return 0;
    VertexDescription const in = _source->GetVertexDescription();
    if (in.numberOfPositions == 0)
        return 0;
    VertexDescription out = in;
    ++out.numberOfPositions;
    // `maxCount` counts output vertices. Three come from each input and inputs go in pairs, so 16
    // allows 5, rounded to 4, which yields 12.
    unsigned long const m = maxCount / 3 / 2 * 2;
    if (m == 0)
        return 0;
    _scratch.resize(m * GetStride(in));
    std::uint64_t const k = _source->ExtractVertices(_scratch.data(), m);
    // Bounded by `m`, the room in `_scratch`; the division drops an unpaired vertex.
    std::uint64_t const segments = std::min<std::uint64_t>(k, m) / 2;
    QuadCreator const creator(in, out);
    static int const indices[6] = {0, 1, 0, 0, 1, 1};
    auto* const output = static_cast<unsigned char*>(buffer);
    for (std::uint64_t s = 0; s < segments; ++s)
    {
        void const* ends[2] = {GetVertexAt(static_cast<unsigned>(2 * s), _scratch.data(), in),
                               GetVertexAt(static_cast<unsigned>(2 * s + 1), _scratch.data(), in)};
        MMPoint3d<float> const p0 = GetPosition(0, ends[0], in), p1 = GetPosition(0, ends[1], in);
        MMPoint3d<float> const d(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z);
        // Points one segment length beyond each end. For p0 = (0,0,0) and p1 = (2,0,0) they are
        // (-2,0,0) and (4,0,0).
        MMPoint3d<float> const before(p0.x - d.x, p0.y - d.y, p0.z - d.z), after(p1.x + d.x, p1.y + d.y, p1.z + d.z);
        // Second minus first position is d or -d at each vertex, with both signs at each end. A
        // perpendicular taken from it flips with the sign, which separates the two sides and gives
        // four corners. Vertices 0 and 3 are equal, as are 1 and 5, so the triangles share that
        // edge.
        MMPoint3d<float> const second[6] = {before, after, p1, before, p0, after};
        for (unsigned i = 0; i < 6; ++i)
        {
            void* vertex = GetVertexAt(static_cast<unsigned>(6 * s + i), output, out);
            SetPosition(0, vertex, out, indices[i] == 0 ? p0 : p1);
            SetPosition(1, vertex, out, second[i]);
            creator.CopyOtherAttributes(ends[indices[i]], vertex, 1, 1);
        }
    }
    return 6 * segments;
}

// The extra colour, last in the layout, holds the corner code.
VertexDescription CircleVertexSource::GetVertexDescription() const
{
    if (!_source)
        return {};
    VertexDescription d = _source->GetVertexDescription();
    ++d.numberOfColors;
    return d;
}

std::uint64_t CircleVertexSource::GetVertexCountUpperBound() const
{
    return _source ? _source->GetVertexCountUpperBound() * 6 : 0;
}

std::uint64_t CircleVertexSource::ExtractVertices(void* buffer, unsigned long maxCount)
{
    if (!_source)
        return 0;
    VertexDescription const in = _source->GetVertexDescription();
    if (in.numberOfPositions == 0)
        return 0;
    VertexDescription out = in;
    ++out.numberOfColors;
    // Whole groups only: a `maxCount` of 20 takes 3 inputs and writes 18 vertices.
    unsigned long const m = maxCount / 6;
    if (m == 0)
        return 0;
    _scratch.resize(m * GetStride(in));
    std::uint64_t const k = std::min<std::uint64_t>(_source->ExtractVertices(_scratch.data(), m), m);
    QuadCreator const creator(in, out);
    auto* const output = static_cast<unsigned char*>(buffer);
    for (std::uint64_t v = 0; v < k; ++v)
    {
        void const* input = GetVertexAt(static_cast<unsigned>(v), _scratch.data(), in);
        unsigned char* group = static_cast<unsigned char*>(GetVertexAt(static_cast<unsigned>(6 * v), output, out));
        // All six vertices get the same position and attributes; only the corner code set
        // afterwards tells them apart.
        for (unsigned i = 0; i < 6; ++i)
            creator.CopyOtherAttributes(input, GetVertexAt(i, group, out), 0, 0);
        creator.CreateQuad(group);
    }
    return 6 * k;
}

} // namespace TrevSDK::Rendering
