#pragma once

#include "rendering/trianglesrendering/PartTriangleSource.h"
#include "rendering/trianglesrendering/StlUtilities.h"
#include "rendering/trianglesrendering/VertexCalculators.h"

#include "rendering/utilities/VertexSource.h"

#include <memory>
#include <utility>

namespace TrevSDK::Rendering
{

/// A mesh vertex source: the triangle source (PartTriangleSource or TextureTriangleSource) decides which
/// triangles are visited and in which order, the calculator what is written for their corners. Three vertices
/// per triangle, standard triangles before compact ones, drained in chunks of any size. Holds the mesh by
/// reference: the mesh must outlive the source and must not change during a pass. Before the first
/// PrepareForExtraction it writes nothing.
template <class Calculator, class TriangleSource> class CustomTriangleSource final : public IVertexSource
{
public:
    using Vertex = typename Calculator::Vertex;

    CustomTriangleSource(Calculator&& calculator, TriangleSource&& source)
        : _calculator(std::move(calculator)), _source(std::move(source))
    {
    }

    VertexDescription GetVertexDescription() const override { return DescriptionOf<Vertex>(); }

    /// The box of the whole mesh, whatever the selectors.
    MBoundingBox3D<float> GetBoundingBox() const override
    {
        return _calculator.TranslateStlBoundingBox(StlUtilities::GetStlBoundingBox(_source.GetStl()));
    }

    /// Three vertices for every triangle the triangle source may visit.
    std::uint64_t GetVertexCountUpperBound() const override { return _source.GetVertexCountUpperBound(); }

    void PrepareForExtraction() override
    {
        _source.Reset();
        _calculator.Prepare();
    }

    // Flattened so that every calculator is compiled into the loop of its own source type.
    [[gnu::flatten]] std::uint64_t ExtractVertices(void* buffer, unsigned long capacity) override
    {
        Vertex* vertices = static_cast<Vertex*>(buffer);
        VertexCalculationContext const& context = _source.GetContext();
        unsigned long count = 0;
        for (MStlTriangle const* t = _source.GetCurrentTriangle(); t != nullptr && count + 3 <= capacity;
             t = _source.GetCurrentTriangle())
        {
            _calculator.Calculate(vertices + count, *t, context);
            _source.MoveToNextTriangle();
            count += 3;
        }
        while (count + 3 <= capacity && _source.HasCompactTriangle())
        {
            _calculator.Calculate(vertices + count, _source.GetCurrentCompactIndex(), context);
            _source.MoveToNextCompactTriangle();
            count += 3;
        }
        return count;
    }

    void CleanUpAfterExtraction() override { _calculator.CleanUp(); }

private:
    Calculator _calculator;
    TriangleSource _source;
};

namespace detail
{
/// The vertex source of `calculator` (moved in) over the triangles of `mesh` chosen by the two flags: a
/// visible-only source also hides invisible surfaces; the others visit every surface.
template <class Calculator>
std::shared_ptr<IVertexSource> MakeVertexSource(Calculator& calculator, MStlBase& mesh, bool visibleOnly,
                                                bool markedOnly)
{
    auto make = [&](auto source) -> std::shared_ptr<IVertexSource> {
        using Source = decltype(source);
        return std::make_shared<CustomTriangleSource<Calculator, Source>>(std::move(calculator),
                                                                          std::move(source));
    };
    if (visibleOnly && markedOnly)
        return make(PartTriangleSource<VisibleMarkedTriangleSelector, VisibleSurfaceSelector>(mesh));
    if (visibleOnly)
        return make(PartTriangleSource<VisibleTriangleSelector, VisibleSurfaceSelector>(mesh));
    if (markedOnly)
        return make(PartTriangleSource<MarkedTriangleSelector, AnySurfaceSelector>(mesh));
    return make(PartTriangleSource<AnyTriangleSelector, AnySurfaceSelector>(mesh));
}
} // namespace detail

} // namespace TrevSDK::Rendering
