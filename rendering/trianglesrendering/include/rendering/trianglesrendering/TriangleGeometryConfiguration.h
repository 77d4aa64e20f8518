#pragma once

#include "common/shared/Color.h"

namespace TrevSDK::Rendering
{

/// How a mesh's triangles are to be drawn; the triangle dispatch functions choose a vertex source from it.
struct TriangleGeometryConfiguration
{
    /// Write a normal per vertex (VertexPN) or none (VertexP).
    bool useNormals = true;
    /// The geometry streams its vertices on every draw; smooth normals are then computed once and cached.
    bool streaming = false;
    /// Smoothing angle in radians; 0 or less gives flat normals.
    double thresholdAngle = 0.2617993877991494;
    /// Visit only visible triangles of visible surfaces.
    bool showVisibleOnly = true;
    /// Visit only marked triangles.
    bool showMarkedOnly = false;
    /// Write per-triangle colours.
    bool useTriangleColors = false;
    /// The colour of triangles without a defined colour.
    Common::Color defaultTriangleColor{1.0f, 0.0f, 0.0f, 1.0f};
    /// Positions in internal units instead of millimetres.
    bool useInternalUnits = false;
};

} // namespace TrevSDK::Rendering
