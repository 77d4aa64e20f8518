#pragma once

#include "rendering/utilities/VertexSource.h"

#include <memory>

namespace TrevSDK::Common
{
class ImageBitmap;
}

namespace TrevSDK::Rendering
{

/// A pixel source over `bitmap`, which it reads in place: the bitmap must outlive the source and must not
/// change while an image is filled from it. Rows are written red, green, blue, alpha from the low 32 bits
/// of each bitmap word; callers keep the row below the height of GetSize().
std::shared_ptr<IPixelRgbaSource2d> MakePixelSource(Common::ImageBitmap const& bitmap);

} // namespace TrevSDK::Rendering
