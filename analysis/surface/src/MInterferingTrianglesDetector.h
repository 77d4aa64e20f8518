#pragma once

// Finds the triangles of one list that a pairwise checker pairs with another triangle of the list: a
// grid over the two axes across the sweep splits them into groups, and a plane sweep in each group
// offers only triangles whose boxes overlap. Private to the library.
#include "math/mathcore/M3DBoundingBox.h"
#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

class MInterferingTrianglesDetector
{
public:
    using Triangles = std::vector<MStlTriangle*>;
    using Boxes = MDataMask<MStlTriangle, M3DBoundingBox<long>>;
    using TriangleSet = std::set<MStlTriangle*>;

    enum EResultCode
    {
        eSuccess = 0,
        eNoReceiver = 1
    };

    // A set of distinct triangles: a plain vector while small, with an ordered index from 201 entries
    // until it falls to 99 again.
    class MUniqueTrianglesContainer
    {
    public:
        MUniqueTrianglesContainer() { _content.reserve(201); }
        void Add(MStlTriangle* t)
        {
            if (!_index.empty())
            {
                if (!_index.insert(t).second)
                    return;
                _content.push_back(t);
                return;
            }
            if (std::find(_content.begin(), _content.end(), t) != _content.end())
                return;
            _content.push_back(t);
            if (_content.size() >= 201)
                _index.insert(_content.begin(), _content.end());
        }
        void Remove(MStlTriangle* t)
        {
            if (!_index.empty())
            {
                if (_index.erase(t) == 0)
                    return;
                _Drop(t);
                if (_index.size() <= 99)
                    _index.clear();
                return;
            }
            _Drop(t);
        }
        Triangles const& GetContent() const { return _content; }

    private:
        void _Drop(MStlTriangle* t)
        {
            auto const it = std::find(_content.begin(), _content.end(), t);
            if (it == _content.end())
                return;
            *it = _content.back();
            _content.pop_back();
        }
        Triangles _content;
        std::set<MStlTriangle*> _index;
    };

    // The sweep over one group along one axis, stopping at each box's begin.
    class MNeighboursEnumerator
    {
    public:
        enum EEventType
        {
            eBoxBegin = 0,
            eBoxEnd = 1
        };
        struct MEvent
        {
            MEvent(long c, EEventType k, MStlTriangle* t) : coordinate(c), type(k), triangle(t) {}
            long coordinate;
            EEventType type;
            MStlTriangle* triangle;
        };

        MNeighboursEnumerator(Triangles const& triangles, Boxes const& boxes, int axis) : _boxes(boxes)
        {
            _events.reserve(2 * triangles.size());
            for (MStlTriangle* t : triangles)
            {
                M3DBoundingBox<long> const& b = boxes.GetInfo(*t);
                _events.emplace_back(b[2 * axis], eBoxBegin, t);
                _events.emplace_back(b[2 * axis + 1], eBoxEnd, t);
            }
            std::sort(_events.begin(), _events.end(), [](MEvent const& a, MEvent const& b) {
                if (a.coordinate != b.coordinate)
                    return a.coordinate < b.coordinate;
                if (a.type != b.type)
                    return a.type < b.type;
                return a.triangle->GetMaskIndex() < b.triangle->GetMaskIndex();
            });
        }

        bool IsCompleted() const { return _position >= _events.size(); }
        MStlTriangle* GetCurrentTriangle() const
        {
            return IsCompleted() ? nullptr : _events[_position].triangle;
        }
        // The active triangles whose boxes overlap the current one's on x and y.
        Triangles GetCurrentNeighbours() const
        {
            Triangles out;
            if (IsCompleted())
                return out;
            M3DBoundingBox<long> const& c = _boxes.GetInfo(*_events[_position].triangle);
            for (MStlTriangle* t : _active.GetContent())
            {
                M3DBoundingBox<long> const& b = _boxes.GetInfo(*t);
                if (b[0] <= c[1] && b[1] >= c[0] && b[2] <= c[3] && b[3] >= c[2])
                    out.push_back(t);
            }
            return out;
        }
        void GotoNext()
        {
            if (IsCompleted())
                return;
            _active.Add(_events[_position].triangle);
            ++_position;
            while (!IsCompleted() && _events[_position].type == eBoxEnd)
            {
                _active.Remove(_events[_position].triangle);
                ++_position;
            }
        }

    private:
        std::vector<MEvent> _events;
        std::size_t _position = 0;
        MUniqueTrianglesContainer _active;
        Boxes const& _boxes;
    };

    // The whole detection; nothing is computed without a receiver. The list receives the triangles in
    // ascending pointer order, each once. The groups run one after another on the calling thread.
    template <class Checker>
    static EResultCode Operate(Checker const& checker, Triangles const& triangles, Boxes const& boxes,
                               std::uint64_t* count, Triangles* list, bool /*parallel*/)
    {
        if (count == nullptr && list == nullptr)
            return eNoReceiver;
        int const axis = SelectBestAxisForPlaneSweep(triangles, boxes);
        TriangleSet all;
        for (Triangles const& group : SplitTrianglesIntoGroups(triangles, boxes, axis))
        {
            TriangleSet const found = FindInterferencesInGroup(checker, group, axis, boxes);
            all.insert(found.begin(), found.end());
        }
        if (count != nullptr)
            *count = all.size();
        if (list != nullptr)
            list->assign(all.begin(), all.end());
        return eSuccess;
    }

    template <class Checker>
    static TriangleSet FindInterferencesInGroup(Checker const& checker, Triangles const& group, int axis,
                                                Boxes const& boxes)
    {
        TriangleSet found;
        for (MNeighboursEnumerator e(group, boxes, axis); !e.IsCompleted(); e.GotoNext())
        {
            MStlTriangle* c = e.GetCurrentTriangle();
            for (MStlTriangle* t : e.GetCurrentNeighbours())
                if (checker(static_cast<MStlTriangle const&>(*c), static_cast<MStlTriangle const&>(*t)))
                {
                    found.insert(c);
                    found.insert(t);
                }
        }
        return found;
    }

    // The coarsest-first grid across the sweep (64 x 64 down to 1 x 1) whose memberships stay within three
    // per triangle.
    static std::vector<Triangles> SplitTrianglesIntoGroups(Triangles const& triangles, Boxes const& boxes,
                                                           int axis);
    static std::vector<Triangles> SplitTrianglesIntoGroups(Triangles const& triangles, Boxes const& boxes,
                                                           int nx, int ny, int nz);
    static M3DBoundingBox<long> GetTotalBoundingBox(Triangles const& triangles, Boxes const& boxes);
    // The half-open cell range [first, last) that `range` covers when `total` is cut into n cells; generous
    // by one on each side, exact at any span.
    static void GetTriangleCells(std::pair<long, long> const& range, std::pair<long, long> const& total,
                                 int n, std::pair<int, int>& result);
    // The axis along which the boxes overlap least relative to the whole extent.
    static int SelectBestAxisForPlaneSweep(Triangles const& triangles, Boxes const& boxes);
};
