/*
 * Keeps the bounding box of a mesh's vertices along three given axes, as eight corners and a
 * centre in integer coordinates. The box is computed lazily: a getter asked to recalculate first
 * checks the validity bit, and only a cleared bit leads to a new pass over the vertices. The bit
 * is tied to the mesh's point positions, and the mesh's storage switch events carry it across a
 * change of storage.
 */
#include "triangles/data/attributes/MStlBaseTagBox.h"

#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>

// The mesh must not be null, since its validity object is read here. Both switch events are
// needed, as one saves the bit and the other restores it.
MStlBaseTagBox::MStlBaseTagBox(MStlBase* mesh)
    : MStlCallback(mesh), m_mesh(mesh), m_bit(mesh->GetValidity()._IndexToPtr(MStlValidity::PointPositions))
{
    _EnableEvent(STL_EVENT_STORAGE_SWITCH_BEGINS);
    _EnableEvent(STL_EVENT_STORAGE_SWITCH_ENDS);
}

MStlBaseTagBox::~MStlBaseTagBox()
{
    m_bit.Unregister();
}

void MStlBaseTagBox::_Recalculate() const
{
    double lo[3], hi[3];
    for (int a = 0; a < 3; ++a)
    {
        lo[a] = 1.7976931348623157e308;
        hi[a] = -1.7976931348623157e308;
    }
    bool any = false;
    auto widen = [&](double x, double y, double z) {
        any = true;
        double const p[3] = {x, y, z};
        for (int a = 0; a < 3; ++a)
        {
            // The dot product gives the vertex's position along axis a, so lo and hi are extents
            // in the box's own frame and not in x, y, z.
            double const t = m_axes[a][0] * p[0] + m_axes[a][1] * p[1] + m_axes[a][2] * p[2];
            lo[a] = std::min(lo[a], t);
            hi[a] = std::max(hi[a], t);
        }
    };
    if (m_mesh->GetHybrid().GetState() == MStlHybrid::Standard)
    {
        for (auto* node = m_mesh->GetPointList().GetFirstPoint(); node != nullptr; node = node->next)
            widen(static_cast<double>(node->element.GetX()), static_cast<double>(node->element.GetY()),
                  static_cast<double>(node->element.GetZ()));
    }
    else
    {
        // Compact and on-disk vertices through the storage's per-index access.
        MStlHybrid& hybrid = m_mesh->GetHybrid();
        if (hybrid.OpenRead())
        {
            long x = 0, y = 0, z = 0;
            for (unsigned long i = 0; i < hybrid.GetNumVertices(); ++i)
                if (hybrid.GetVertex(i, x, y, z))
                    widen(static_cast<double>(x), static_cast<double>(y), static_cast<double>(z));
            hybrid.Close();
        }
    }
    // Without vertices the extremes stay at the double limits, which no integer can hold: such a box is
    // empty, with every corner and the centre at the origin.
    auto combine = [&](double t0, double t1, double t2) {
        MMPoint3dIntegerTypes<long> r{0, 0, 0};
        if (!any)
            return r;
        // Turns box coordinates back into mesh coordinates, which holds as long as the axes are
        // perpendicular unit vectors. The cast cuts towards zero, so 2.9 becomes 2 and -2.9
        // becomes -2.
        r.x = static_cast<long>(t0 * m_axes[0][0] + t1 * m_axes[1][0] + t2 * m_axes[2][0]);
        r.y = static_cast<long>(t0 * m_axes[0][1] + t1 * m_axes[1][1] + t2 * m_axes[2][1]);
        r.z = static_cast<long>(t0 * m_axes[0][2] + t1 * m_axes[1][2] + t2 * m_axes[2][2]);
        return r;
    };
    // The bits of i choose the low or high end per axis: corner 5 (binary 101) takes hi[0], lo[1],
    // hi[2].
    for (int i = 0; i < 8; ++i)
        m_corners[i] = combine(i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]);
    m_centre = combine((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2);
    m_bit.SetValidated();
}

void MStlBaseTagBox::_Validate(bool recalculate) const
{
    if (recalculate && !m_bit.IsValid())
        _Recalculate();
}

MMPoint3dIntegerTypes<long> const& MStlBaseTagBox::GetCorner(int i, bool recalculate) const
{
    // With recalculate false the stored corner is returned as it is, even if the points have
    // changed since. The index must be 0 to 7.
    _Validate(recalculate);
    return m_corners[i];
}

MMPoint3dIntegerTypes<long> const& MStlBaseTagBox::GetCentre(bool recalculate) const
{
    _Validate(recalculate);
    return m_centre;
}

void MStlBaseTagBox::_OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const&)
{
    if (id == STL_EVENT_STORAGE_SWITCH_BEGINS)
        m_savedValidity = m_bit.IsValid();
    else if (id == STL_EVENT_STORAGE_SWITCH_ENDS && m_savedValidity)
        m_bit.SetValidated();
}
