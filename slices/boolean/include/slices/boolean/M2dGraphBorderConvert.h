#pragma once
// Walks the classified lines of a graph out as contours of a border.

#include <vector>

#include "slices/boolean/M2dGraph.h"
#include "slices/boolean/M3dBorder.h"

/// Source over a plain graph.
class M2dGraphBorderExtractSource2dGraph
{
public:
    explicit M2dGraphBorderExtractSource2dGraph(M2dGraph& g) : graph(g) {}
    M2dGraph& graph;
    /// The data value written for a point that starts `line` at `p`.
    int64_t PointData(const M2dGraphPoint&, const M2dGraphLine& line) const { return line.info; }
    /// The data value of the closing point of an open chain.
    int64_t EndData(const M2dGraphPoint&) const { return 0; }
};

/// Target writing integer points (the floor of the exact position).
class M2dGraphExtractTargetBorderLongVoid
{
public:
    explicit M2dGraphExtractTargetBorderLongVoid(MLongBorder& b) : border(b) {}
    void Clear() { border.Clear(); }
    MLongBorderContour* NewContour() { return border.AddNewContour(); }
    void AddPoint(MLongBorderContour* c, const M2dGraphPoint& p, int64_t data)
    {
        c->AppendPoint(p.x, p.y, reinterpret_cast<void*>(data));
    }
    /// AddPoint for the start point of every line of `chain` in turn, the
    /// points taken from the pool in runs.
    template <typename Source>
    void AddStartPoints(MLongBorderContour* c, const std::vector<M2dGraphLineElement*>& chain, const Source& source)
    {
        c->AppendPoints(chain.size(), [&chain, &source](uint64_t i, MLongBorderPoint& q) {
            const M2dGraphLineElement* e = chain[size_t(i)];
            q.x = e->start->x;
            q.y = e->start->y;
            q.data = reinterpret_cast<void*>(source.PointData(*e->start, *e));
        });
    }
    MLongBorder& border;
};

/// Target writing exact points in double precision.
class M2dGraphExtractTargetBorderDoubleVoid
{
public:
    explicit M2dGraphExtractTargetBorderDoubleVoid(MDoubleBorder& b) : border(b) {}
    void Clear() { border.Clear(); }
    MDoubleBorderContour* NewContour() { return border.AddNewContour(); }
    void AddPoint(MDoubleBorderContour* c, const M2dGraphPoint& p, int64_t data)
    {
        c->AppendPoint(p.GetX(), p.GetY(), reinterpret_cast<void*>(data));
    }
    MDoubleBorder& border;
};

/// The chain walk; see ExtractBorderFromGraph.
template <typename Source, typename Target> class M2dGraphBorderConvert
{
public:
    M2dGraphBorderConvert(Source& source, Target& target) : _source(source), _target(target) {}
    virtual ~M2dGraphBorderConvert() = default;

    /// Appends one contour per chain of lines of `classification` (32767:
    /// the first line's classification). Open chains are written only with
    /// `takeOpen`; `sameInfo` makes chains follow lines of equal info.
    virtual void ExtractBorderFromGraph(short classification, bool takeOpen, bool sameInfo, bool clearTarget)
    {
        if (clearTarget)
            _target.Clear();
        M2dGraph::MLineList& lines = _source.graph.GetLines();
        if (!lines.GetHead())
            return;
        if (classification == 32767)
            classification = lines.GetHead()->classification;
        for (M2dGraphLineElement* l = lines.GetHead(); l; l = l->next)
            l->SetExtractionMark(0);
        _chain.reserve(size_t(lines.GetCount()));
        for (M2dGraphLineElement* l = lines.GetHead(); l; l = l->next)
        {
            if (l->GetExtractionMark() || l->classification != classification)
                continue;
            _chain.clear();
            _before.clear();
            _chain.push_back(l);
            l->SetExtractionMark(1);
            _closed = false;
            M2dGraphLineElement* cur = l;
            for (;;)
            {
                M2dGraphLineElement* n = cur->FindNextSegment(sameInfo);
                if (!n)
                {
                    _closed = _chain.front()->start == _chain.back()->end;
                    break;
                }
                if (n->GetExtractionMark())
                {
                    _closed = n == l;
                    break;
                }
                n->SetExtractionMark(1);
                _chain.push_back(n);
                cur = n;
            }
            if (!_closed)
            {
                cur = l;
                for (;;)
                {
                    M2dGraphLineElement* p = cur->FindPreviousSegment(sameInfo);
                    if (!p || p->GetExtractionMark())
                        break;
                    p->SetExtractionMark(1);
                    _before.push_back(p);
                    cur = p;
                }
                // The lines found walking back come first, the nearest last.
                _chain.insert(_chain.begin(), _before.rbegin(), _before.rend());
            }
            if (!_closed && !takeOpen)
                continue;
            _OnEndContour();
            auto* contour = _target.NewContour();
            contour->SetClosed(_closed);
            double area = 0;
            // GetX and GetY without the division for an integer point (the same values).
            auto xOf = [](const M2dGraphPoint& p) { return p.denominator == 1 ? double(p.x) : p.GetX(); };
            auto yOf = [](const M2dGraphPoint& p) { return p.denominator == 1 ? double(p.y) : p.GetY(); };
            if constexpr (requires { _target.AddStartPoints(contour, _chain, _source); })
                _target.AddStartPoints(contour, _chain, _source);
            else
                for (M2dGraphLineElement* e : _chain)
                    _target.AddPoint(contour, *e->start, _source.PointData(*e->start, *e));
            // Each line starts where the one before it ends: every position is read once.
            double xStart = xOf(*_chain.front()->start), yStart = yOf(*_chain.front()->start);
            for (M2dGraphLineElement* e : _chain)
            {
                const double xEnd = xOf(*e->end), yEnd = yOf(*e->end);
                area += (xEnd - xStart) * (yStart + yEnd) * 0.5;
                xStart = xEnd;
                yStart = yEnd;
            }
            if (!_closed)
                _target.AddPoint(contour, *_chain.back()->end, _source.EndData(*_chain.back()->end));
            contour->SetOuter(area > 0);
        }
    }

protected:
    virtual void _OnEndContour() {}

    Source& _source;
    Target& _target;
    bool _closed = false;
    /// The chain being walked; `_before` holds the lines found walking back
    /// from its first line, nearest first, until they are put in front.
    std::vector<M2dGraphLineElement*> _chain, _before;
};
