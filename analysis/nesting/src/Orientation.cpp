/*
 * Builds the 24 axis-aligned rotations once and answers products and inverses from tables. An
 * orientation stores, per output axis, the source axis and a sign, and its id is its index in the
 * set. The constructor has to append all orientations before it builds the tables, since these
 * look up ids by comparing entries. Entries point back to their set, so the set must stay at its
 * address.
 */
#include "analysis/nesting/voxel/Orientation.h"

#include "math/mathcore/MMPoint3d.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace NesterImpl
{
Orientation::Orientation(Orientations const& set) : m_set(&set) {}

// Assignment throws but copy construction works, so containers of orientations must avoid
// operations that assign elements.
Orientation& Orientation::operator=(Orientation const&)
{
    throw std::logic_error("Not implemented");
}

// The table's row is the rotation applied first and its column the one applied second, so this
// orientation acts after first.
Orientation const& Orientation::ApplyTo(Orientation const& first) const
{
    return m_set->GetProduct(first.m_id, m_id);
}

Orientation const& Orientation::Inverse() const
{
    return m_set->GetInverse(m_id);
}

Orientation::Orientations::Orientations()
{
    m_orientations.reserve(Count);
    Orientation working(*this);
    auto appendAndTurnFourTimes = [&] {
        for (int i = 0; i < 4; ++i)
        {
            _Append(working);
            _RotateXY90(working);
        }
    };
    for (int i = 0; i < 4; ++i)
    {
        appendAndTurnFourTimes();
        _RotateXZ90(working);
    }
    // The loop above gave 16 orientations, with z taken from the source x or z axis. These two
    // turns bring the source y axis to z, and the flip below reverses it: 2 * 4 = 8 more. Flipping
    // two signs is a half turn, so no mirror image arises.
    _RotateXY90(working);
    _RotateXZ90(working);
    for (int i = 0; i < 2; ++i)
    {
        appendAndTurnFourTimes();
        working.m_signs[0] = -working.m_signs[0];
        working.m_signs[2] = -working.m_signs[2];
    }
    _BuildTables();
    _BuildMatrices();
}

void Orientation::Orientations::_Append(Orientation const& working)
{
    Orientation o(working);
    o.m_id = m_orientations.size();
    o.m_set = this;
    m_orientations.push_back(o);
}

// Maps (x, y, z) to (-y, x, z); the old sign is saved because it is overwritten before it is used.
void Orientation::Orientations::_RotateXY90(Orientation& o)
{
    std::swap(o.m_axes[0], o.m_axes[1]);
    int const sx = o.m_signs[0];
    o.m_signs[0] = -o.m_signs[1];
    o.m_signs[1] = sx;
}

void Orientation::Orientations::_RotateXZ90(Orientation& o)
{
    std::swap(o.m_axes[0], o.m_axes[2]);
    int const sx = o.m_signs[0];
    o.m_signs[0] = o.m_signs[2];
    o.m_signs[2] = -sx;
}

unsigned long Orientation::Orientations::_GetOrientationId(Orientation const& o) const
{
    for (auto const& e : m_orientations)
        if (e == o)
            return e.m_id;
    return 0;
}

// Id 0 is the starting orientation, the identity, so a product of 0 marks j as the inverse of i.
void Orientation::Orientations::_BuildTables()
{
    for (unsigned long i = 0; i < Count; ++i)
        for (unsigned long j = 0; j < Count; ++j)
        {
            Orientation const& a = m_orientations[i];
            Orientation const& b = m_orientations[j];
            Orientation c(*this);
            for (int k = 0; k < 3; ++k)
            {
                c.m_axes[k] = a.m_axes[b.m_axes[k]];
                c.m_signs[k] = b.m_signs[k] * a.m_signs[b.m_axes[k]];
            }
            m_products[i][j] = _GetOrientationId(c);
            if (m_products[i][j] == 0)
                m_inverses[i] = j;
        }
}

// Several of the 64 angle triples give the same rotation, and the last match stays.
void Orientation::Orientations::_BuildMatrices()
{
    static constexpr double angles[4] = {0.0, 90.0, 180.0, 270.0};
    for (double ax : angles)
        for (double ay : angles)
            for (double az : angles)
            {
                MMTransformMatrix m;
                m.DoRotationXYZ(ax, ay, az);
                for (auto& e : m_orientations)
                {
                    bool matches = true;
                    for (int k = 0; k < 3 && matches; ++k)
                    {
                        long u[3] = {0, 0, 0};
                        u[k] = 1;
                        MMPoint3d<double> const in(u[0], u[1], u[2]);
                        MMPoint3d<double> out;
                        m.Transform(out, in, false);
                        e.ApplyTo(u[0], u[1], u[2]);
                        // Images of a unit vector under two different axis rotations are at least
                        // sqrt(2) apart, so 0.1 only absorbs rounding.
                        double const d = std::hypot(out.x - u[0], out.y - u[1], out.z - u[2]);
                        matches = d <= 0.1;
                    }
                    if (matches)
                        e.m_matrix = m;
                }
            }
}

// The set is built on the first call and lives on, so pointers to its orientations stay valid and
// can be compared by address.
Orientation::Orientations const& GetOrientations()
{
    static Orientation::Orientations const set;
    return set;
}
} // namespace NesterImpl
