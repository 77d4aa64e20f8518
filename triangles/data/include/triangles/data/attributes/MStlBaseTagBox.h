#pragma once

#include "math/mathcore/MMPoint3d.h"
#include "triangles/data/mesh/MStlCallback.h"
#include "triangles/data/mesh/MValidity.h"

class MStlBase;

// A box around a mesh along three axes (the identity axes, so the axis-aligned box), recalculated on
// request and valid until a point moves or the point list changes. A storage switch that it sees begin
// and end while valid keeps it valid. Coordinates in internal units.
class MStlBaseTagBox : public MStlCallback
{
public:
    // Bound to the mesh; centre and corners 0, not valid.
    explicit MStlBaseTagBox(MStlBase* mesh);
    // Unregisters the bit and leaves the mesh's lists.
    ~MStlBaseTagBox() override;

    // Whether the box is up to date.
    bool IsValid() const { return m_bit.IsValid(); }
    // Recomputes corners and centre from the mesh's vertices and validates the box. Corner i + 2j + 4k
    // lies at the maximum along axis 0 when i is 1 (else the minimum), likewise j for axis 1, k for 2.
    void _Recalculate() const;
    // Recalculates first when out of date and asked to.
    MMPoint3dIntegerTypes<long> const& GetCorner(int i, bool recalculate = true) const;
    MMPoint3dIntegerTypes<long> const& GetCentre(bool recalculate = true) const;

    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override;

private:
    void _Validate(bool recalculate) const;

    MStlBase* m_mesh;
    mutable MValidityBit m_bit;
    mutable MMPoint3dIntegerTypes<long> m_centre{0, 0, 0};
    mutable MMPoint3dIntegerTypes<long> m_corners[8] = {};
    double m_axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    bool m_savedValidity = false;
};
