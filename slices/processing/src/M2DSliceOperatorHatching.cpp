#include "slices/processing/M2DSliceOperatorHatching.h"

#include <algorithm>
#include <array>
#include <map>

void M2DSliceOperatorHatching::Operate()
{
    if (outputLayer == nullptr)
        return;
    m_output = outputLayer;
    _AddContours();
    if (spacing <= 0)
        _DoLineSweep(0); // drops the edges: nothing to hatch at a spacing <= 0
    else if (!correctInsufficientAreas)
        _DoLineSweep(spacing);
    else if (spacing / 2 > 0)
    {
        _DoLineSweep(spacing / 2);
        _CorrectHatchesForInssufficientAreas();
    }
    else
        _DoLineSweep(0);
    outputLayer->spacing = spacing;
    outputLayer->sweepOffset = sweepOffset;
    if (m_hasExtremes)
        outputLayer->SetExtremes(m_uMin, m_uMax, m_vMin, m_vMax);
}

void M2DSliceOperatorHatching::_AddContours()
{
    if (contourLayer != nullptr)
        for (M2DSliceContour const* c = contourLayer->GetFirstContour(); c != nullptr; c = c->GetNextContour())
            _AddContour(c);
    if (contourList != nullptr)
        for (M2DSliceContour const* c : *contourList)
            _AddContour(c);
}

void M2DSliceOperatorHatching::_AddContour(M2DSliceContour const* contour)
{
    if (contour == nullptr || contour->GetNumPoints() < 2 || m_output == nullptr)
        return;
    M2DSliceContourPoint const* p = contour->GetFirstPoint();
    std::int64_t u0 = 0, v0 = 0;
    m_output->ToHatchFrame(p->x, p->y, u0, v0);
    std::int64_t const uFirst = u0, vFirst = v0;
    for (std::uint64_t i = 0; i < contour->GetNumPoints(); ++i, p = p->next)
    {
        std::int64_t u1 = uFirst, v1 = vFirst;
        if (i + 1 < contour->GetNumPoints())
            m_output->ToHatchFrame(p->next->x, p->next->y, u1, v1);
        NEW_TEMP_ELEMENT(u0, v0, u1, v1);
        if (!m_hasExtremes)
        {
            m_uMin = m_uMax = u0;
            m_vMin = m_vMax = v0;
            m_hasExtremes = true;
        }
        else
        {
            m_uMin = std::min(m_uMin, u0);
            m_uMax = std::max(m_uMax, u0);
            m_vMin = std::min(m_vMin, v0);
            m_vMax = std::max(m_vMax, v0);
        }
        u0 = u1;
        v0 = v1;
    }
}

namespace
{
std::int64_t FloorMod(std::int64_t a, std::int64_t m)
{
    std::int64_t r = a % m;
    return r < 0 ? r + m : r;
}

enum Label : unsigned
{
    Current = 1,
    Next = 2,
    InTheMiddle = 4
};

// Appends, in ascending v, every maximal segment whose labels are "InTheMiddle" and exactly one of the
// two full lines, when it is longer than the minimum.
void AddMiddleSegments(std::vector<MHatchVector> const& current, std::vector<MHatchVector> const& next,
                       std::vector<MHatchVector> const& middle, std::int64_t uMiddle, std::int64_t minimum,
                       std::vector<MHatchVector>& out)
{
    // Coverage changes at the interval ends; between two neighbouring ends the label set is constant.
    std::map<std::int64_t, std::array<int, 3>> events;
    auto add = [&](std::vector<MHatchVector> const& vs, std::size_t label) {
        for (MHatchVector const& h : vs)
        {
            events[std::min(h.start, h.end)][label] += 1;
            events[std::max(h.start, h.end)][label] -= 1;
        }
    };
    add(current, 0);
    add(next, 1);
    add(middle, 2);
    std::array<int, 3> count{0, 0, 0};
    unsigned runMask = 0;
    std::int64_t runFrom = 0, runTo = 0;
    auto flush = [&] {
        if ((runMask == (Current | InTheMiddle) || runMask == (Next | InTheMiddle)) && runTo - runFrom > minimum)
            out.push_back({uMiddle, runFrom, runTo});
    };
    for (auto it = events.begin(); it != events.end(); ++it)
    {
        for (std::size_t k = 0; k < 3; ++k)
            count[k] += it->second[k];
        auto const following = std::next(it);
        if (following == events.end())
            break;
        unsigned const mask = (count[0] > 0 ? Current : 0u) | (count[1] > 0 ? Next : 0u) |
                              (count[2] > 0 ? InTheMiddle : 0u);
        if (mask == runMask && runTo == it->first)
            runTo = following->first;
        else
        {
            flush();
            runMask = mask;
            runFrom = it->first;
            runTo = following->first;
        }
    }
    flush();
}
} // namespace

void M2DSliceOperatorHatching::_CorrectHatchesForInssufficientAreas()
{
    MHatchLayer& layer = *outputLayer;
    if (layer.GetNumVectors() == 0)
        return;
    std::int64_t const s = spacing;
    std::int64_t const half = s / 2;
    std::vector<MHatchVector> const all = layer.GetVectors();
    std::int64_t const u0 = all.front().u;
    std::map<std::int64_t, std::vector<MHatchVector>> full, halfLines;
    for (MHatchVector const& h : all)
        (FloorMod(h.u - u0, s) == 0 ? full : halfLines)[h.u].push_back(h);
    layer.Clear();
    auto appendHalf = [&](std::int64_t u) {
        auto it = halfLines.find(u);
        if (it != halfLines.end())
            for (MHatchVector const& h : it->second)
                layer.AddVector(h);
    };
    for (auto it = full.begin(); it != full.end(); ++it)
    {
        std::int64_t const u = it->first;
        for (MHatchVector const& h : it->second)
            layer.AddVector(h);
        auto const nextIt = std::next(it);
        if (nextIt == full.end())
        {
            appendHalf(u + half);
            continue;
        }
        std::int64_t const uNext = nextIt->first;
        if (uNext - u > s)
        {
            appendHalf(u + half);
            appendHalf(uNext - half);
            continue;
        }
        std::int64_t const uMiddle = (u + uNext) / 2;
        auto const m = halfLines.find(uMiddle);
        if (m == halfLines.end())
            continue;
        std::vector<MHatchVector> added;
        AddMiddleSegments(it->second, nextIt->second, m->second, uMiddle, minimumMiddleLength, added);
        for (MHatchVector const& h : added)
            layer.AddVector(h);
    }
}
