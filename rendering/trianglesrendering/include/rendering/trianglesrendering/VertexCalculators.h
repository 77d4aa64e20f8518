#pragma once

#include "rendering/trianglesrendering/VertexCalculationContext.h"

#include "math/mathcore/MBoundingBox.h"
#include "rendering/utilities/VertexDescription.h"
#include "rendering/utilities/Vertices.h"

#include <utility>

class MStlTriangle;

namespace TrevSDK::Rendering
{

// A vertex calculator fills its attribute in the three records of one triangle, corners 0, 1, 2:
//   void Calculate(Vertex* vertices, MStlTriangle const&, VertexCalculationContext const&)  (standard
//   storage) void Calculate(Vertex* vertices, unsigned long index, VertexCalculationContext const&) (compact
//   triangle) void Prepare()   run when a pass begins, after the triangle source has rewound void CleanUp()
//   run when a pass ends

/// The calculator of an attribute a record does not have: does nothing.
struct NullVertexCalculator
{
    template <class V> void Calculate(V*, MStlTriangle const&, VertexCalculationContext const&) {}
    template <class V> void Calculate(V*, unsigned long, VertexCalculationContext const&) {}
    void Prepare() {}
    void CleanUp() {}
};

/// The description of each vertex record.
template <class V> constexpr VertexDescription DescriptionOf();
template <> constexpr VertexDescription DescriptionOf<VertexP>()
{
    return GetVertexPDescription();
}
template <> constexpr VertexDescription DescriptionOf<VertexPC>()
{
    return GetVertexPCDescription();
}
template <> constexpr VertexDescription DescriptionOf<VertexPN>()
{
    return GetVertexPNDescription();
}
template <> constexpr VertexDescription DescriptionOf<VertexPNC>()
{
    return GetVertexPNCDescription();
}
template <> constexpr VertexDescription DescriptionOf<VertexPT>()
{
    return GetVertexPTDescription();
}
template <> constexpr VertexDescription DescriptionOf<VertexPTC>()
{
    return GetVertexPTCDescription();
}
template <> constexpr VertexDescription DescriptionOf<VertexPNT>()
{
    return GetVertexPNTDescription();
}
template <> constexpr VertexDescription DescriptionOf<VertexPNTC>()
{
    return GetVertexPNTCDescription();
}

/// The calculator of record V composed of one calculator per attribute, in the record's attribute order
/// (position, normal, texture coordinate, colour, each where V has it); trailing slots are null. The
/// members run in slot order; the bounding box comes from the position calculator in the first slot.
template <class V, class C0, class C1 = NullVertexCalculator, class C2 = NullVertexCalculator,
          class C3 = NullVertexCalculator>
class CustomVertexCalculator
{
public:
    using Vertex = V;

    explicit CustomVertexCalculator(C0 c0 = C0(), C1 c1 = C1(), C2 c2 = C2(), C3 c3 = C3())
        : _c0(std::move(c0)), _c1(std::move(c1)), _c2(std::move(c2)), _c3(std::move(c3))
    {
    }

    void Calculate(V* vertices, MStlTriangle const& triangle, VertexCalculationContext const& context)
    {
        _c0.Calculate(vertices, triangle, context);
        _c1.Calculate(vertices, triangle, context);
        _c2.Calculate(vertices, triangle, context);
        _c3.Calculate(vertices, triangle, context);
    }
    void Calculate(V* vertices, unsigned long index, VertexCalculationContext const& context)
    {
        _c0.Calculate(vertices, index, context);
        _c1.Calculate(vertices, index, context);
        _c2.Calculate(vertices, index, context);
        _c3.Calculate(vertices, index, context);
    }
    MBoundingBox3D<float> TranslateStlBoundingBox(MBoundingBox3D<long> const& box) const
    {
        return _c0.TranslateStlBoundingBox(box);
    }
    void Prepare()
    {
        _c0.Prepare();
        _c1.Prepare();
        _c2.Prepare();
        _c3.Prepare();
    }
    void CleanUp()
    {
        _c0.CleanUp();
        _c1.CleanUp();
        _c2.CleanUp();
        _c3.CleanUp();
    }

    C0& Slot0() { return _c0; }
    C1& Slot1() { return _c1; }
    C2& Slot2() { return _c2; }
    C3& Slot3() { return _c3; }

private:
    C0 _c0;
    C1 _c1;
    C2 _c2;
    C3 _c3;
};

} // namespace TrevSDK::Rendering
