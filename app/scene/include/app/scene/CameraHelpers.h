#pragma once

#include "app/core/ICamera.h"

/// The view presets and the fit of the camera to a box; call with the camera lock held.
struct CameraHelpers
{
    /// Turns the camera to the preset (a value outside the enumeration gives the top view).
    static void SetDefaultCamera(ICamera& camera, ECameraPosition position);
    /// Fits the window to the box as the camera sees it, without a margin, and turns about the centre of
    /// its bottom face. A side without extent is widened to 1 mm about its centre; an empty box leaves the
    /// camera as it was.
    static void UnzoomCamera(ICamera& camera, BoundingBox const& box);

    /// How much of the view a zoom to the selection gives the selection's box at most, along the view's
    /// width and along its height.
    static constexpr double SelectionFill = 0.8;
    /// The box grown about its centre so that, fitted, `box` itself fills the part `fill` (above 0, at
    /// most 1) of the window in each direction, whatever the camera's orientation; an empty box as it is.
    static BoundingBox Framed(BoundingBox const& box, double fill);
};
