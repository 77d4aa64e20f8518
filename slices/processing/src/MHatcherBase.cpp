/*
 * Turns outline edges into hatch vectors by a line sweep. Edges are collected with their lower u
 * first, lines of constant u step upwards by the spacing, and the sorted crossings on each line
 * are paired into spans. _DoLineSweep uses up the collected edges, so each sweep needs its edges
 * added afresh.
 */
#include "slices/processing/MHatcherBase.h"

#include <algorithm>

void MHatchArray::ADD(std::int64_t value)
{
    if (m_count == m_values.size())
        m_values.resize(m_values.size() + 10);
    // Taken after the resize, which may move the storage. Equal values are both kept, since
    // dropping one would shift the pairing of crossings.
    auto const begin = m_values.begin();
    auto const end = begin + static_cast<std::ptrdiff_t>(m_count);
    auto const at = std::lower_bound(begin, end, value);
    std::move_backward(at, end, end + 1);
    *at = value;
    ++m_count;
}

void MHatcherBase::NEW_TEMP_ELEMENT(std::int64_t u0, std::int64_t v0, std::int64_t u1, std::int64_t v1)
{
    if (u1 < u0)
        m_pending.push_back({v1, v0, u1, u0});
    else
        m_pending.push_back({v0, v1, u0, u1});
}

std::int64_t MHatcherBase::_GetFirstHatchPosition(std::int64_t spacing, std::int64_t u)
{
    return spacing * (u / spacing - 2);
}

void MHatcherBase::_DoLineSweep(std::int64_t spacing)
{
    if (m_pending.empty() || spacing <= 0 || m_output == nullptr)
    {
        m_pending.clear();
        return;
    }
    std::stable_sort(m_pending.begin(), m_pending.end(),
                     [](Edge const& a, Edge const& b) { return a.uLower < b.uLower; });
    std::int64_t c = _GetFirstHatchPosition(spacing, m_pending.front().uLower) + sweepOffset;
    std::vector<Edge> active;
    std::size_t next = 0;
    while (next < m_pending.size() || !active.empty())
    {
        m_intersections.CLEAR();
        // Lands on the last grid line not above the next edge: with c = 0, spacing 100 and uLower
        // 250, c becomes 200, and 300 is the first line that can cross it.
        if (active.empty() && m_pending[next].uLower > c)
            c += (m_pending[next].uLower - c) / spacing * spacing; // lines that meet nothing
        while (next < m_pending.size() && m_pending[next].uLower <= c)
            active.push_back(m_pending[next++]);
        // Edges are half-open in u: lower u <= c < upper u.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < active.size(); ++i)
        {
            Edge const& e = active[i];
            // Edges of constant u end here too, so the division below never sees zero.
            if (e.uUpper <= c)
                continue;
            active[kept++] = e;
            double const t = static_cast<double>(c - e.uLower) / static_cast<double>(e.uUpper - e.uLower);
            double const v = static_cast<double>(e.vLower) + static_cast<double>(e.vUpper - e.vLower) * t;
            m_intersections.ADD(static_cast<std::int64_t>(v));
        }
        active.resize(kept);
        // Crossings 10, 40, 60, 90 give the spans 10 to 40 and 60 to 90.
        for (std::size_t i = 0; i + 1 < m_intersections.GetCount(); i += 2)
            m_output->AddVector(MHatchVector{c, m_intersections[i], m_intersections[i + 1]});
        c += spacing;
    }
    m_pending.clear();
}
