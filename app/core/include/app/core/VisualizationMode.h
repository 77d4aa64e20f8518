#pragma once

/// How the scene draws one part: eight flags, one byte each.
///
/// Shading, wireframe, shading-and-wireframe and triangles form the exclusive group: switching one of them
/// on switches the other three off; switching one off touches nothing else, so all four may be off.
/// Print preview, bad edges, flipped triangles and smooth shading are independent.
class VisualizationMode
{
public:
    /// Names one flag (the values do not follow the field order).
    enum EVisualizationMode
    {
        VM_PrintPreview = 0,
        VM_Shading = 1,
        VM_Wireframe = 2,
        VM_ShadingAndWireframe = 3,
        VM_Triangles = 4,
        VM_SmoothShading = 5,
        VM_BadEdges = 6,
        VM_FlippedTriangles = 7,
    };

    bool ShadingEnabled() const { return _shading; }
    bool WireframeEnabled() const { return _wireframe; }
    bool ShadingAndWireframeEnabled() const { return _shadingAndWireframe; }
    bool TrianglesEnabled() const { return _triangles; }
    bool PreviewModeEnabled() const { return _previewMode; }
    bool BadEdgesEnabled() const { return _badEdges; }
    bool FlippedTrianglesEnabled() const { return _flippedTriangles; }
    bool SmoothShadingEnabled() const { return _smoothShading; }

    void SetShading(bool enabled);
    void SetWireframe(bool enabled);
    void SetShadingAndWireframe(bool enabled);
    void SetTriangles(bool enabled);

    /// The flag that `mode` names; false for a value outside the eight.
    bool GetVisualizationModeEnabled(EVisualizationMode mode) const;
    /// Sets the flag that `mode` names, with the group rule for the four exclusive ones; a value outside the
    /// eight changes nothing.
    void SetVisualizationModeEnabled(EVisualizationMode mode, bool enabled);

    /// Sets the group to shading only; the other four flags keep their values.
    void ResetToDefault();
    /// True when the group is shading only; the other four flags are not looked at.
    bool IsDefault() const;
    /// True when the four group flags of both modes are equal.
    bool HasSameInvalidatableSelection(VisualizationMode const& other) const;
    /// Copies the four group flags of `other`; the other four flags keep their values.
    void UpdateInvalidatableSelection(VisualizationMode const& other);

    bool operator==(VisualizationMode const&) const = default;

private:
    void _SetGroup(bool shading, bool wireframe, bool shadingAndWireframe, bool triangles);

    bool _shading = true;
    bool _wireframe = false;
    bool _shadingAndWireframe = false;
    bool _triangles = false;
    bool _previewMode = false;
    bool _badEdges = true;
    bool _flippedTriangles = true;
    bool _smoothShading = false;
};
