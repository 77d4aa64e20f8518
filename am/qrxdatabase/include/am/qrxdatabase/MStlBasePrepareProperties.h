#pragma once

#include "triangles/data/mesh/MStlCallback.h"
#include "triangles/data/mesh/MStlDependency.h"

class MStlBase;

/// Collects the rescales of one mesh: every rescale multiplies the three factors (x, y, z) by the
/// rescale's factors. Starts at (1, 1, 1). Follows the mesh while both live.
class MStlBasePrepareProperties : public IStlDependency, public MStlCallback
{
public:
    explicit MStlBasePrepareProperties(MStlBase* mesh);
    ~MStlBasePrepareProperties() override = default;

    /// The accumulated factors.
    void GetScale(float& x, float& y, float& z) const
    {
        x = m_scale[0];
        y = m_scale[1];
        z = m_scale[2];
    }

    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override;

private:
    float m_scale[3] = {1.0f, 1.0f, 1.0f};
};
