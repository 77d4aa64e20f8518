/*
 * Walks the triangles of a mesh that pass a surface filter and then a triangle filter, as pointers
 * in standard storage or as indices in compact storage. The surface filter is applied inside the
 * per-storage parts, a whole surface at a time, while PartTriangleSource applies the triangle
 * filter by stepping a part on until a triangle passes. Reset positions both parts from the same
 * mesh, and a part stays empty unless the mesh is in its storage, so one pass draws on one of
 * them. Callers reset first, then test for the end before each read or move.
 */
#pragma once

#include "rendering/trianglesrendering/TriangleSelectors.h"
#include "rendering/trianglesrendering/VertexCalculationContext.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/data/topology/MStlSurfaceList.h"
#include "triangles/data/topology/MStlTopologyIterators.h"

#include <cstdint>
#include <memory>

namespace TrevSDK::Rendering
{

// The standard-storage part of a triangle source: walks the triangle lists of the surfaces of the main
// feature and its sub-features. Empty until the first Reset and whenever the mesh is not in standard
// storage.
template <class SurfaceSelector> class StandardPartTriangleSource;

template <> class StandardPartTriangleSource<AnySurfaceSelector>
{
public:
    void Reset(MStlBase const& mesh, AnySurfaceSelector const&)
    {
        // The state is looked at only here, so a mesh that changes storage needs another Reset
        // before the walk goes on.
        if (mesh.GetHybrid().GetState() != MStlHybrid::Standard)
        {
            _it = MStlIteratorStlTriangleConst();
            return;
        }
        _it = MStlIteratorStlTriangleConst::Begin(mesh.GetMainFeature());
    }
    /// The current triangle, or null at the end.
    MStlTriangle const* GetCurrentTriangle() const
    {
        auto const* element = _it.GetElement();
        // The result points into the list node itself, so it is good only as long as that node
        // stays in the mesh.
        return element != nullptr ? &element->element : nullptr;
    }
    void MoveToNextTriangle() { ++_it; }

private:
    MStlIteratorStlTriangleConst _it;
};

template <> class StandardPartTriangleSource<VisibleSurfaceSelector>
{
public:
    void Reset(MStlBase const& mesh, VisibleSurfaceSelector const& selector)
    {
        // Only the address is kept, so the selector must stay where it is until the next Reset,
        // which takes the address afresh.
        _selector = &selector;
        // The search below runs only while _element is null; a node left from an earlier pass
        // would otherwise be taken as the first triangle.
        _element = nullptr;
        if (mesh.GetHybrid().GetState() != MStlHybrid::Standard)
        {
            // Equal iterators end the search loop at once, so no surface is touched.
            _surface = _end = MStlIteratorFeatureSurface();
            return;
        }
        _surface = MStlIteratorFeatureSurface::Begin(mesh.GetMainFeature(), true);
        _end = MStlIteratorFeatureSurface::End(mesh.GetMainFeature(), true);
        InitializeTriangleIterators();
    }
    MStlTriangle const* GetCurrentTriangle() const
    {
        return _element != nullptr ? &_element->element : nullptr;
    }
    void MoveToNextTriangle()
    {
        // Reads through _element, so it must not be called once GetCurrentTriangle has returned
        // null.
        _element = _element->next;
        if (_element == nullptr)
            InitializeTriangleIterators();
    }
    /// Stands on the first triangle of the next accepted surface that has one.
    void InitializeTriangleIterators()
    {
        // With a rejected surface A, an accepted but empty B and an accepted C holding triangles,
        // A and B leave _element null and the loop stops after C. If no surface qualifies,
        // _element stays null, which marks the end.
        while (_element == nullptr && _surface != _end)
        {
            MStlSurface const* s = *_surface;
            if (s != nullptr && _selector->IsSelected(*s))
                _element = s->GetBeginTriangleConst();
            // Steps on even when a triangle was found, so _surface is already past the surface
            // being walked and the next call resumes with the following one.
            _surface._Increment();
        }
    }

private:
    VisibleSurfaceSelector const* _selector = nullptr;
    MStlIteratorFeatureSurface _surface;
    MStlIteratorFeatureSurface _end;
    DLIST_ELEMENT<MStlTriangle> const* _element = nullptr;
};

// The compact-storage part: triangle indices of the compact arrays. Empty until the first Reset and
// whenever the mesh is not in compact storage.
template <class SurfaceSelector> class CompactPartTriangleSource;

template <> class CompactPartTriangleSource<AnySurfaceSelector>
{
public:
    void Reset(MStlBase const& mesh, AnySurfaceSelector const&)
    {
        // Cleared before the state test, so that the early return leaves an empty range instead of
        // the previous pass's.
        _index = 0;
        _count = 0;
        _compact = nullptr;
        if (mesh.GetHybrid().GetState() != MStlHybrid::Compact)
            return;
        _compact = &mesh.GetHybrid().GetCompact();
        // The count is taken once per Reset; the walk covers indices 0 to _count - 1 as they stood
        // then.
        _count = _compact->GetNumTriangles();
    }
    bool HasTriangle() const { return _index < _count; }
    unsigned long GetCurrentIndex() const { return _index; }
    void MoveToNextTriangle() { ++_index; }
    void MoveToEnd() { _index = _count; }
    MStlCompact const* GetCompact() const { return _compact; }

private:
    MStlCompactHybrid const* _compact = nullptr;
    unsigned long _index = 0;
    unsigned long _count = 0;
};

template <> class CompactPartTriangleSource<VisibleSurfaceSelector>
{
public:
    void Reset(MStlBase const& mesh, VisibleSurfaceSelector const& selector)
    {
        _selector = &selector;
        _compact = nullptr;
        _offset = _length = _first = 0;
        if (mesh.GetHybrid().GetState() != MStlHybrid::Compact)
        {
            _surface = _end = MStlIteratorFeatureSurface();
            return;
        }
        _compact = &mesh.GetHybrid().GetCompact();
        _surface = MStlIteratorFeatureSurface::Begin(mesh.GetMainFeature(), true);
        _end = MStlIteratorFeatureSurface::End(mesh.GetMainFeature(), true);
        InitializeTriangleIterators();
    }
    bool HasTriangle() const { return _offset < _length; }
    // For a range with first 40 and count 3 the offsets 0, 1 and 2 give 40, 41 and 42; the next
    // move reaches offset 3 and looks for another range. Meaningful only while HasTriangle is
    // true, because _first keeps its old value at the end.
    unsigned long GetCurrentIndex() const { return _first + _offset; }
    void MoveToNextTriangle()
    {
        ++_offset;
        if (_offset >= _length)
            InitializeTriangleIterators();
    }
    void MoveToEnd()
    {
        _offset = _length = 0;
        // Without this, a later move would find _length 0 and take up the next surface's range,
        // restarting a walk that was ended.
        _surface = _end;
    }
    MStlCompact const* GetCompact() const { return _compact; }
    /// Takes the triangle range of the next accepted surface that has a non-empty one.
    void InitializeTriangleIterators()
    {
        // Zeroing both makes HasTriangle false if no further range turns up, and lets the loop
        // below start.
        _offset = _length = 0;
        while (_length == 0 && _compact != nullptr && _surface != _end)
        {
            MStlSurface const* s = *_surface;
            if (s != nullptr && _selector->IsSelected(*s))
            {
                // A surface without a range in the compact arrays is passed over, as is one whose
                // count is 0, since _length then stays 0.
                if (MStlCompactHybrid::MSurface const* range = _compact->FindSurface(s))
                {
                    _first = range->first;
                    _length = range->count;
                }
            }
            _surface._Increment();
        }
    }

private:
    VisibleSurfaceSelector const* _selector = nullptr;
    MStlCompactHybrid const* _compact = nullptr;
    MStlIteratorFeatureSurface _surface;
    MStlIteratorFeatureSurface _end;
    unsigned long _first = 0;
    unsigned long _offset = 0;
    unsigned long _length = 0;
};

/// The triangles of a mesh that pass both selectors: standard triangles first, then compact ones. Holds
/// the mesh by reference (the owner pointer stays empty for the sources of this library).
template <class TriangleSelector, class SurfaceSelector> class PartTriangleSource
{
public:
    // Does not rewind: the source yields nothing until Reset is called.
    explicit PartTriangleSource(MStlBase& mesh) : _context(mesh) {}
    PartTriangleSource(PartTriangleSource&&) noexcept = default;

    /// Rewinds both parts to their first selected triangle.
    void Reset()
    {
        MStlBase const& mesh = *_context.Stl();
        _standard.Reset(mesh, _surfaceSelector);
        _compact.Reset(mesh, _surfaceSelector);
        // The parts know nothing of the triangle selector, so their first triangle may still be
        // one it rejects; both skips therefore follow the resets.
        MoveUntilValidTriangle();
        MoveUntilValidCompactTriangle();
    }

    MStlTriangle const* GetCurrentTriangle() const { return _standard.GetCurrentTriangle(); }
    void MoveToNextTriangle()
    {
        _standard.MoveToNextTriangle();
        MoveUntilValidTriangle();
    }
    // Stays put when the current triangle already passes, so it serves both after a reset and
    // after a move.
    void MoveUntilValidTriangle()
    {
        for (MStlTriangle const* t = _standard.GetCurrentTriangle();
             t != nullptr && !_triangleSelector.IsSelected(*t); t = _standard.GetCurrentTriangle())
            _standard.MoveToNextTriangle();
    }

    bool HasCompactTriangle() const { return _compact.HasTriangle(); }
    unsigned long GetCurrentCompactIndex() const { return _compact.GetCurrentIndex(); }
    void MoveToNextCompactTriangle()
    {
        _compact.MoveToNextTriangle();
        MoveUntilValidCompactTriangle();
    }
    void MoveUntilValidCompactTriangle()
    {
        // A triangle selector that does not handle compact storage gets no compact triangles at
        // all. The test is made at compile time, so such a selector need not offer the IsSelected
        // overload taking an index.
        if constexpr (!TriangleSelector::kSelectsCompact)
            _compact.MoveToEnd();
        else
            while (_compact.HasTriangle() &&
                   !_triangleSelector.IsSelected(_compact.GetCurrentIndex(), *_compact.GetCompact()))
                _compact.MoveToNextTriangle();
    }

    VertexCalculationContext const& GetContext() const { return _context; }
    // A mesh of 1000 triangles gives 3000 even if the selectors pass only ten of them. The 3ull
    // factor keeps the product in at least 64 bits.
    MStlBase const& GetStl() const { return *_context.Stl(); }
    /// Three vertices for every triangle of the mesh's current storage, whatever the selectors.
    std::uint64_t GetVertexCountUpperBound() const { return 3ull * _context.HybridStl()->GetNumTriangles(); }

private:
    std::shared_ptr<MStlBase> _owner;
    VertexCalculationContext _context;
    TriangleSelector _triangleSelector;
    SurfaceSelector _surfaceSelector;
    StandardPartTriangleSource<SurfaceSelector> _standard;
    CompactPartTriangleSource<SurfaceSelector> _compact;
};

} // namespace TrevSDK::Rendering
