#pragma once
// Turns the processed slice stacks of a QRX build database into print-preview layers.

#include "app/core/SceneTypes.h"
#include "app/scene/SliceModel.h"

#include <vector>

class M2DSlice;
class MMTransformMatrix;
namespace TrevAM
{
class Database;
}

namespace SlicesFromTrevQRX
{
/// Appends the contours (always) and the vector blocks (the border blocks only unless `allVectorBlocks`)
/// of `slice`, each point transformed by `transform` and turned into millimetres; pieces of length 0 are
/// dropped and so are blocks left empty. Recounts the model's pieces.
void AddSlice(SliceModel& model, M2DSlice const& slice, bool allVectorBlocks,
              MMTransformMatrix const& transform);

/// Appends one layer per distinct slice height of all part instances of all platforms, in ascending
/// height (slices of equal height from different instances share a layer), and widens `box` with each
/// stack's own extent.
void ExtractPrintPreview(std::vector<SliceModel>& layers, BoundingBox& box, TrevAM::Database const& database);
} // namespace SlicesFromTrevQRX
