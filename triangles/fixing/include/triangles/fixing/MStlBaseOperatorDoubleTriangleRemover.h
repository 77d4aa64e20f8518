#pragma once

#include "common/progress/ProgressReporters.h"
#include "triangles/fixing/MStlTriangleContainers.h"

#include <cstdint>
#include <memory>

// Which triangles of a range belong to it: a one-bit triangle mask on the mesh (default 0) with the bit
// of every triangle of the container set. Lives as long as the predicate.
template <class Container> class MPredicate
{
public:
    MPredicate(Container const& container, MStlBase* mesh) : _mask(mesh->GetMasks(), 1, 0)
    {
        MStlTriangleRange<Container>::ForEach(container,
                                              [&](DLIST_ELEMENT<MStlTriangle>* node) { _mask.Set(node->element, 1); });
    }
    bool operator()(MStlTriangle const& t) const { return _mask.Get(t) == 1; }

private:
    MDataMaskBits<MStlTriangle> _mask;
};

// Walks the duplicates of one reference triangle among the triangles around its first corner point:
// orientation 0 finds the copies in the same cyclic order, 1 those in the reverse order. Only
// triangles the predicate accepts are found; the reference itself never is.
template <class Predicate> class IteratorThroughDoubleTriangles
{
public:
    IteratorThroughDoubleTriangles(MStlTriangle const& reference, int orientation, Predicate const& predicate)
        : _reference(reference), _orientation(orientation), _predicate(predicate)
    {
        _FindNext();
    }
    // The duplicate found (null at the end).
    DLIST_ELEMENT<MStlTriangle>* operator*() const
    {
        return AtEnd() ? nullptr : _reference.GetPoint(0)->GetNeighbour(static_cast<std::uint32_t>(_position));
    }
    bool AtEnd() const { return _position >= static_cast<long>(_reference.GetPoint(0)->GetNumTriangles()); }
    IteratorThroughDoubleTriangles& operator++()
    {
        _FindNext();
        return *this;
    }

private:
    void _FindNext()
    {
        MStlPoint const* p = _reference.GetPoint(0);
        long const n = static_cast<long>(p->GetNumTriangles());
        MStlPoint const* second = _reference.GetPoint(1);
        MStlPoint const* third = _reference.GetPoint(2);
        for (++_position; _position < n; ++_position)
        {
            MStlTriangle const& u = p->GetNeighbour(static_cast<std::uint32_t>(_position))->element;
            if (&u == &_reference || !_predicate(u))
                continue;
            int const j = u.GetPointIndex(p);
            if (j < 0)
                continue;
            MStlPoint const* next = u.GetPoint((j + 1) % 3);
            MStlPoint const* after = u.GetPoint((j + 2) % 3);
            bool const match = _orientation == 0 ? (next == second && after == third) : (after == second && next == third);
            if (match)
                return;
        }
        _position = n;
    }

    long _position = -1; // before the first entry of the first corner's triangles
    MStlTriangle const& _reference;
    int _orientation;
    Predicate const& _predicate;
};

// Removes duplicate triangles from a range of a mesh. Two triangles are duplicates when, after the
// mesh's coincident points are merged, they use the same three points in the same cyclic order (same
// orientation) or in the reverse order (opposite orientation). For each class the operation is 0 leave
// them, 1 keep the first of each group in the range's order and remove the others, 2 remove the whole
// group; any other value acts as 0. Duplicates are searched only inside the range, but the triangles
// flagged there are removed by a walk over the whole mesh. Needs the mesh's neighbour information.
template <class Container> class MStlBaseOperatorDoubleTriangleRemover
{
public:
    // The container and mesh are not owned and must outlive the worker.
    MStlBaseOperatorDoubleTriangleRemover(MStlBase* mesh, Container& container, std::uint32_t same,
                                          std::uint32_t opposite)
        : _container(container), _mesh(mesh), _same(same <= 2 ? same : 0), _opposite(opposite <= 2 ? opposite : 0)
    {
    }
    virtual ~MStlBaseOperatorDoubleTriangleRemover() = default;

    // Flags and removes the duplicates. True when done; false only when the progress was cancelled
    // while the duplicates were searched (the points are merged then, but no triangle is removed).
    bool Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
    {
        if (_mesh == nullptr)
            return true;
        MDataMaskBits<MStlTriangle> flags(_mesh->GetMasks(), 1, 0);
        if (_same == 0 && _opposite == 0)
            return true;
        _mesh->AvoidMultiplePoints();
        TrevSDK::Common::IncrementalProgressReporter reporter(
            progress, "Triangles.Fixing.MStlBaseOperatorDoubleTriangleRemover.Operate",
            MStlTriangleRange<Container>::Count(_container), true);
        MPredicate<Container> predicate(_container, _mesh);
        bool cancelled = false;
        MStlTriangleRange<Container>::ForEach(_container, [&](DLIST_ELEMENT<MStlTriangle>* node) {
            if (cancelled || flags.Get(node->element) == 1)
                return;
            if (reporter.IsCancelled())
            {
                cancelled = true;
                return;
            }
            bool groupGoes = false;
            for (int orientation = 0; orientation < 2; ++orientation)
            {
                std::uint32_t const op = orientation == 0 ? _same : _opposite;
                if (op == 0)
                    continue;
                bool found = false;
                for (IteratorThroughDoubleTriangles<MPredicate<Container>> it(node->element, orientation, predicate);
                     !it.AtEnd(); ++it)
                {
                    flags.Set((*it)->element, 1);
                    found = true;
                }
                groupGoes = groupGoes || (found && op == 2);
            }
            if (groupGoes)
                flags.Set(node->element, 1);
            ++reporter;
        });
        if (cancelled)
            return false;
        _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            _remove_triangle(_mesh, node, flags.Get(node->element) == 1);
        });
        return true;
    }

protected:
    // Removes the element from the mesh when flagged and answers whether it did.
    virtual bool _remove_triangle(MStlBase* mesh, DLIST_ELEMENT<MStlTriangle>* element, bool flagged)
    {
        if (!flagged)
            return false;
        mesh->RemoveTriangle(element);
        return true;
    }

    Container& _container;
    MStlBase* _mesh;
    std::uint32_t _same;
    std::uint32_t _opposite;
};
