#pragma once

#include "rendering/utilities/ImageDescription.h"

#include <cstddef>
#include <vector>

namespace TrevSDK::Rendering
{

/// One weight of a resampling filter: how much source pixel `source` adds to target pixel `target`.
struct FilterSample
{
    int source = 0;     ///< source pixel index along the line
    int target = 0;     ///< target pixel index along the line
    double weight = 0;  ///< unnormalised; every use divides by the sum of a target pixel's weights
};

/// Writes the source picture into the target memory in the target's format and row order: channels
/// swapped, alpha added (255) or dropped, rows flipped when the row orders differ; the fourth byte of a
/// B8G8R8X8 target is left as it was. When the sizes differ, resamples (Resample). Does nothing when
/// either format is not one of the four 8-bit colour formats or a non-zero pitch is below one row.
void Convert(ReadOnlyImageDescription source, ImageDescription target);

/// Writes the source picture scaled to the target's size into the target memory, in the target's format
/// and row order: a separable truncated Gaussian (a quarter of a target pixel wide), first along rows,
/// then along columns, with colour weighted by alpha so that transparent pixels do not darken their
/// neighbours; alpha dropped into a format without it composites onto white. Does nothing for a format
/// other than the four 8-bit colour formats, a non-zero pitch below one row, or a width or height of 0.
void Resample(ReadOnlyImageDescription source, ImageDescription target);

/// Replaces `samples` with the filter that maps `sourceCount` pixels onto `targetCount` pixels, ordered
/// by target and then source index: each target pixel takes the source pixels whose centres lie in its
/// window (the pixel widened by a quarter pixel on each side), weighted by the Gaussian mass over the
/// part of each inside the window. A target pixel whose window holds no source centre (upscaling by more
/// than 1.5) takes the source pixel under its own centre with weight 1. Empty when either count is not
/// positive.
void GetGaussianFilterSamples(std::vector<FilterSample>& samples, int sourceCount, int targetCount);

/// Filters one line (a row or a column) through `filter` from `source` into `target`, pixels
/// `sourceStride` and `targetStride` bytes apart. `SourceAlpha` and `TargetAlpha` tell whether the
/// structures carry alpha. Instances: PixelRGBA and PixelBGRA (alpha-weighted), PixelBGR and PixelBGRX.
template <bool SourceAlpha, bool TargetAlpha, typename SourcePixel, typename TargetPixel>
void Resample(unsigned char const* source, std::ptrdiff_t sourceStride, unsigned char* target,
              std::ptrdiff_t targetStride, std::vector<FilterSample> const& filter);

extern template void Resample<true, true, PixelRGBA, PixelRGBA>(unsigned char const*, std::ptrdiff_t, unsigned char*,
                                                                std::ptrdiff_t, std::vector<FilterSample> const&);
extern template void Resample<true, true, PixelBGRA, PixelBGRA>(unsigned char const*, std::ptrdiff_t, unsigned char*,
                                                                std::ptrdiff_t, std::vector<FilterSample> const&);
extern template void Resample<false, false, PixelBGR, PixelBGR>(unsigned char const*, std::ptrdiff_t, unsigned char*,
                                                                std::ptrdiff_t, std::vector<FilterSample> const&);
extern template void Resample<false, false, PixelBGRX, PixelBGRX>(unsigned char const*, std::ptrdiff_t,
                                                                  unsigned char*, std::ptrdiff_t,
                                                                  std::vector<FilterSample> const&);

} // namespace TrevSDK::Rendering
