/*
 * Holds the display modes of the view as flags of two kinds. Shading, wireframe, their combination
 * and triangles form a group in which switching one on switches the other three off. Preview,
 * smooth shading, bad edges and flipped triangles are independent. Default check, reset,
 * comparison and copy concern the group alone.
 */
#include "app/core/VisualizationMode.h"

void VisualizationMode::_SetGroup(bool shading, bool wireframe, bool shadingAndWireframe, bool triangles)
{
    _shading = shading;
    _wireframe = wireframe;
    _shadingAndWireframe = shadingAndWireframe;
    _triangles = triangles;
}

// Switching off clears this flag alone, so the group may end up with no mode on.
void VisualizationMode::SetShading(bool enabled)
{
    if (enabled)
        _SetGroup(true, false, false, false);
    else
        _shading = false;
}

void VisualizationMode::SetWireframe(bool enabled)
{
    if (enabled)
        _SetGroup(false, true, false, false);
    else
        _wireframe = false;
}

void VisualizationMode::SetShadingAndWireframe(bool enabled)
{
    if (enabled)
        _SetGroup(false, false, true, false);
    else
        _shadingAndWireframe = false;
}

void VisualizationMode::SetTriangles(bool enabled)
{
    if (enabled)
        _SetGroup(false, false, false, true);
    else
        _triangles = false;
}

bool VisualizationMode::GetVisualizationModeEnabled(EVisualizationMode mode) const
{
    switch (mode)
    {
    case VM_PrintPreview: return _previewMode;
    case VM_Shading: return _shading;
    case VM_Wireframe: return _wireframe;
    case VM_ShadingAndWireframe: return _shadingAndWireframe;
    case VM_Triangles: return _triangles;
    case VM_SmoothShading: return _smoothShading;
    case VM_BadEdges: return _badEdges;
    case VM_FlippedTriangles: return _flippedTriangles;
    }
    // Reached only for a value outside the eight cases above.
    return false;
}

// Group modes go through their setters to stay exclusive. With wireframe on, enabling VM_Triangles
// leaves triangles as the one group mode, while enabling VM_BadEdges keeps wireframe.
void VisualizationMode::SetVisualizationModeEnabled(EVisualizationMode mode, bool enabled)
{
    switch (mode)
    {
    case VM_PrintPreview: _previewMode = enabled; break;
    case VM_Shading: SetShading(enabled); break;
    case VM_Wireframe: SetWireframe(enabled); break;
    case VM_ShadingAndWireframe: SetShadingAndWireframe(enabled); break;
    case VM_Triangles: SetTriangles(enabled); break;
    case VM_SmoothShading: _smoothShading = enabled; break;
    case VM_BadEdges: _badEdges = enabled; break;
    case VM_FlippedTriangles: _flippedTriangles = enabled; break;
    }
}

void VisualizationMode::ResetToDefault()
{
    _SetGroup(true, false, false, false);
}

// Shading on with bad edges shown still counts as default, since the independent flags are not
// looked at.
bool VisualizationMode::IsDefault() const
{
    return _shading && !_wireframe && !_shadingAndWireframe && !_triangles;
}

bool VisualizationMode::HasSameInvalidatableSelection(VisualizationMode const& other) const
{
    return _shading == other._shading && _wireframe == other._wireframe &&
           _shadingAndWireframe == other._shadingAndWireframe && _triangles == other._triangles;
}

void VisualizationMode::UpdateInvalidatableSelection(VisualizationMode const& other)
{
    _SetGroup(other._shading, other._wireframe, other._shadingAndWireframe, other._triangles);
}
