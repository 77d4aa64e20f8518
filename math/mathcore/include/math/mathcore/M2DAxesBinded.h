#pragma once

#include "math/mathcore/MMPoint2d.h"

// A 2D frame: an origin and two axes, plain values without an invariant.
class M2DAxesBinded
{
public:
    // Origin of the local frame, default (0, 0).
    MMPoint2d<double> m_position;
    // Local X axis, default (1, 0).
    MMPoint2d<double> m_xAxis;
    // Local Y axis, default (0, 1).
    MMPoint2d<double> m_yAxis;

    // The defaults.
    M2DAxesBinded() { Initialize(); }
    virtual ~M2DAxesBinded() = default;
    M2DAxesBinded(M2DAxesBinded const&) = default;
    M2DAxesBinded& operator=(M2DAxesBinded const&) = default;

    // Position (0, 0), X (1, 0), Y (0, 1).
    virtual void Initialize()
    {
        m_position = MMPoint2d<double>(0.0, 0.0);
        m_xAxis = MMPoint2d<double>(1.0, 0.0);
        m_yAxis = MMPoint2d<double>(0.0, 1.0);
    }
};
