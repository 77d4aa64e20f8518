/*
 * Maps points into a frame whose third coordinate runs along a chosen direction, and back. m_kind
 * selects the mapping: 0 to 5 reorder the axes, 6 rotates to a given normal. A projection is
 * chosen first, and ProjectBack undoes Project only while it stays the same. Both work through
 * m_x, m_y and m_z, so one object cannot serve two threads at once.
 */
#include "triangles/data/mesh/MProjector.h"

#include "triangles/data/mesh/MStlTriangle.h"

#include <cmath>

// The vector must have length 1: it is not normalised here, and ProjectBack relies on it.
void MProjector::SET_NORMAL_PROJECTION(double a, double b, double c)
{
    m_kind = 6;
    m_a = a;
    m_b = b;
    m_c = c;
    m_r = std::sqrt(b * b + a * a);
}

void MProjector::SELECT_SUITED_PROJECTION(double const* n)
{
    // The largest component picks the axis and its sign the kind: (0, -3, 2) gives 2. Ties prefer
    // z, then y, so (1, 1, 1) gives 1, as does a zero normal.
    double const ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    if (ax > ay)
    {
        if (ax > az)
            m_kind = n[0] < 0 ? 4 : 5;
        else
            m_kind = n[2] < 0 ? 0 : 1;
    }
    else if (ay > az)
        m_kind = n[1] < 0 ? 2 : 3;
    else
        m_kind = n[2] < 0 ? 0 : 1;
}

void MProjector::SELECT_SUITED_PROJECTION(MStlTriangle* triangle)
{
    float const* f = triangle->GetNormal();
    double const n[3] = {f[0], f[1], f[2]};
    SELECT_SUITED_PROJECTION(n);
}

bool MProjector::TRIANGLE_IS_SUITED(MStlTriangle* triangle) const
{
    float const* n = triangle->GetNormal();
    // The comparisons are strict, so a triangle seen edge-on is not suited; kind 6 accepts every
    // triangle.
    switch (m_kind)
    {
    case 0:
        return n[2] < 0;
    case 1:
        return n[2] > 0;
    case 2:
        return n[1] < 0;
    case 3:
        return n[1] > 0;
    case 4:
        return n[0] < 0;
    case 5:
        return n[0] > 0;
    default:
        return true;
    }
}

void MProjector::_Project()
{
    double const x = m_x, y = m_y, z = m_z;
    // For kinds 0 to 5, a triangle that is suited and runs counter-clockwise about its normal
    // comes out clockwise in x and y.
    switch (m_kind)
    {
    case 1:
        m_x = y, m_y = x;
        break;
    case 2:
        m_x = z, m_y = x, m_z = y;
        break;
    case 3:
        m_y = z, m_z = y;
        break;
    case 4:
        m_x = y, m_y = z, m_z = x;
        break;
    case 5:
        m_x = z, m_z = x;
        break;
    case 6:
        // m_r is 0 when the normal lies along z; the division then gives way to the identity or,
        // for negative m_c, a half turn about y.
        if (m_r != 0.0)
        {
            m_resultX = (m_b * x - m_a * y) / m_r;
            m_resultY = m_c * (m_a * x + m_b * y) / m_r - m_r * z;
            m_resultZ = m_a * x + m_b * y + m_c * z;
        }
        else if (m_c < 0)
            m_resultX = -x, m_resultY = y, m_resultZ = -z;
        else
            m_resultX = x, m_resultY = y, m_resultZ = z;
        m_x = m_resultX, m_y = m_resultY, m_z = m_resultZ;
        break;
    default:
        break;
    }
}

void MProjector::_ProjectBack()
{
    double const x = m_x, y = m_y, z = m_z;
    // Kinds 2 and 4 are cyclic shifts that undo each other, while the swaps 1, 3 and 5 undo
    // themselves.
    switch (m_kind)
    {
    case 1:
        m_x = y, m_y = x;
        break;
    case 2:
        m_x = y, m_y = z, m_z = x;
        break;
    case 3:
        m_y = z, m_z = y;
        break;
    case 4:
        m_x = z, m_y = x, m_z = y;
        break;
    case 5:
        m_x = z, m_z = x;
        break;
    case 6:
        if (m_r != 0.0)
        {
            m_x = (m_a * m_c * y + m_b * x) / m_r + m_a * z;
            m_y = (m_b * m_c * y - m_a * x) / m_r + m_b * z;
            m_z = m_c * z - m_r * y;
        }
        else if (m_c < 0)
            m_x = -x, m_z = -z;
        break;
    default:
        break;
    }
}

void MProjector::Project(double& x, double& y, double& z)
{
    m_x = x, m_y = y, m_z = z;
    _Project();
    x = m_x, y = m_y, z = m_z;
}

void MProjector::ProjectBack(double& x, double& y, double& z)
{
    m_x = x, m_y = y, m_z = z;
    _ProjectBack();
    x = m_x, y = m_y, z = m_z;
}

void MProjector::Project(long& x, long& y, long& z)
{
    double dx = static_cast<double>(x), dy = static_cast<double>(y), dz = static_cast<double>(z);
    Project(dx, dy, dz);
    // The casts cut towards zero, so kind 6 loses fractions: with normal (0.6, 0, 0.8) the point
    // (1, 0, 0) becomes (0, 0.8, 0.6), stored as (0, 0, 0), and cannot be recovered.
    x = static_cast<long>(dx), y = static_cast<long>(dy), z = static_cast<long>(dz);
}

void MProjector::ProjectBack(long& x, long& y, long& z)
{
    double dx = static_cast<double>(x), dy = static_cast<double>(y), dz = static_cast<double>(z);
    ProjectBack(dx, dy, dz);
    x = static_cast<long>(dx), y = static_cast<long>(dy), z = static_cast<long>(dz);
}
