#pragma once

class M2DSliceContourLayer;

namespace TrevAM
{

/// Joins the open contours of `layer` in place, in one pass in layer order: an open contour whose end
/// points coincide is closed (its last point dropped); otherwise every later open contour that starts
/// where it ends is appended to it, and every later one that ends where it starts is put in front of it
/// (the shared point kept once), until it closes. Joined contours are removed from the layer. Points are
/// compared exactly; closed contours are left alone, and a contour that could only join an earlier one
/// stays open.
void ConnectOpenContours(M2DSliceContourLayer& layer);

} // namespace TrevAM
