/*
 * Scales an image in two passes, first along the rows to the target width and then along the
 * columns to the target height. GetGaussianFilterSamples lists source index, target index and
 * weight for one axis, and the templated Resample applies such a list along a byte stride, so the
 * same code serves rows and columns. The image between the passes already has the target's pixel
 * type, so format and alpha are settled in the first pass. Weights need not add up to 1, because
 * Write divides by their sum.
 */
#include "rendering/utilities/ImageConversion.h"

#include "PixelLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace TrevSDK::Rendering
{
namespace
{

// v + 0.5 capped at 255 (NaN, as from 0 / 0, becomes 255) and truncated; not above 0 gives 0.
unsigned char ToByte(double v)
{
    // The limits are tested before the cast, since converting an out-of-range double to unsigned
    // char is undefined. 127.4 gives 127 and 127.5 gives 128.
    double const rounded = v + 0.5;
    if (!(rounded <= 255.0))
        return 255;
    return rounded > 0.0 ? static_cast<unsigned char>(rounded) : 0;
}

// The sums of one target pixel.
struct Accumulator
{
    double weight = 0; // sum of w
    double alpha = 0;  // sum of w alpha
    // Colour sums, weighted by w times alpha if the source has alpha and by w alone otherwise.
    double r = 0, g = 0, b = 0;
};

template <bool SourceAlpha, typename SourcePixel>
void Accumulate(Accumulator& sum, SourcePixel const& p, double w)
{
    sum.weight += w;
    double cw = w;
    if constexpr (SourceAlpha)
    {
        // Weighting by alpha keeps the colour of transparent pixels from bleeding in: opaque red
        // and fully transparent green at equal weights give pure red with alpha 128.
        cw = w * p.a;
        sum.alpha += cw;
    }
    sum.r += cw * p.r;
    sum.g += cw * p.g;
    sum.b += cw * p.b;
}

template <bool SourceAlpha, bool TargetAlpha, typename TargetPixel>
void Write(Accumulator const& sum, TargetPixel& out)
{
    if constexpr (SourceAlpha)
    {
        // Colour weighted by alpha; the alpha itself by the plain weights.
        double const alpha = sum.alpha / sum.weight;
        // If all contributing pixels are fully transparent this is 0 / 0, and ToByte turns the NaN
        // into 255, so the pixel comes out white for either kind of target.
        double r = sum.r / sum.alpha, g = sum.g / sum.alpha, b = sum.b / sum.alpha;
        if constexpr (TargetAlpha)
        {
            out.a = ToByte(alpha);
        }
        else
        {
            // Composited onto opaque white with the filtered alpha.
            double const a = alpha / 255.0;
            // Black with a filtered alpha of 51 has a = 0.2 and becomes 204 in each channel.
            r = r * a + 255.0 * (1.0 - a);
            g = g * a + 255.0 * (1.0 - a);
            b = b * a + 255.0 * (1.0 - a);
        }
        out.r = ToByte(r);
        out.g = ToByte(g);
        out.b = ToByte(b);
    }
    else
    {
        // The division makes up for windows cut off at the image border, whose weights add up to
        // less than the others.
        out.r = ToByte(sum.r / sum.weight);
        out.g = ToByte(sum.g / sum.weight);
        out.b = ToByte(sum.b / sum.weight);
        if constexpr (TargetAlpha)
            out.a = 255;
    }
}

// The row pass from the source into the intermediate image, then the column pass into the target.
template <typename Source, typename Target>
void ResampleImage(ReadOnlyImageDescription const& source, ImageDescription const& target)
{
    constexpr bool sourceAlpha = detail::kHasAlpha<Source>;
    constexpr bool targetAlpha = detail::kHasAlpha<Target>;
    std::uint32_t const sourceHeight = source.size.height;
    std::uint32_t const targetWidth = target.size.width;
    std::size_t const sourcePitch = detail::RowPitch(source);
    std::size_t const targetPitch = detail::RowPitch(target);
    std::size_t const middlePitch = static_cast<std::size_t>(targetWidth) * sizeof(Target);
    auto middle = std::make_unique<unsigned char[]>(middlePitch * sourceHeight);
    // A difference in row order is settled while the rows are written to the intermediate image,
    // so the column pass works in the target's order throughout.
    bool const sameOrder = source.rowOrder == target.rowOrder;

    std::vector<FilterSample> filter;
    GetGaussianFilterSamples(filter, static_cast<int>(source.size.width), static_cast<int>(targetWidth));
    auto const* in = static_cast<unsigned char const*>(source.data);
    for (std::uint32_t y = 0; y < sourceHeight; ++y)
        Resample<sourceAlpha, targetAlpha, Source, Target>(
            in + y * sourcePitch, sizeof(Source), middle.get() + detail::MatchingRow(y, sourceHeight, sameOrder) * middlePitch,
            sizeof(Target), filter);

    // The list is cleared and refilled for the vertical axis, so the row pass must be complete
    // before this call.
    GetGaussianFilterSamples(filter, static_cast<int>(sourceHeight), static_cast<int>(target.size.height));
    auto* out = static_cast<unsigned char*>(target.data);
    // Each column is walked by using the pitches as strides. Source and target types are both
    // Target here, so an alpha made in the first pass is filtered like any other.
    for (std::uint32_t x = 0; x < targetWidth; ++x)
        Resample<targetAlpha, targetAlpha, Target, Target>(middle.get() + x * sizeof(Target),
                                                           static_cast<std::ptrdiff_t>(middlePitch),
                                                           out + x * sizeof(Target),
                                                           static_cast<std::ptrdiff_t>(targetPitch), filter);
}

} // namespace

// Sums consecutive samples of the same target and writes the pixel when the target index changes.
// The list must therefore keep the samples of one target together; a split group would overwrite
// its own earlier result. An empty list writes nothing.
template <bool SourceAlpha, bool TargetAlpha, typename SourcePixel, typename TargetPixel>
void Resample(unsigned char const* source, std::ptrdiff_t sourceStride, unsigned char* target,
              std::ptrdiff_t targetStride, std::vector<FilterSample> const& filter)
{
    Accumulator sum;
    for (std::size_t i = 0; i < filter.size(); ++i)
    {
        FilterSample const& sample = filter[i];
        auto const* p = reinterpret_cast<SourcePixel const*>(source + sample.source * sourceStride);
        Accumulate<SourceAlpha>(sum, *p, sample.weight);
        // The end test comes first, so filter[i + 1] is not read past the last sample.
        if (i + 1 == filter.size() || filter[i + 1].target != sample.target)
        {
            Write<SourceAlpha, TargetAlpha>(sum, *reinterpret_cast<TargetPixel*>(target + sample.target * targetStride));
            sum = Accumulator();
        }
    }
}

// The template body is in a source file, so these explicit instantiations are what other source
// files can link against. Using a further combination elsewhere needs another one here.
template void Resample<true, true, PixelRGBA, PixelRGBA>(unsigned char const*, std::ptrdiff_t, unsigned char*,
                                                         std::ptrdiff_t, std::vector<FilterSample> const&);
template void Resample<true, true, PixelBGRA, PixelBGRA>(unsigned char const*, std::ptrdiff_t, unsigned char*,
                                                         std::ptrdiff_t, std::vector<FilterSample> const&);
template void Resample<false, false, PixelBGR, PixelBGR>(unsigned char const*, std::ptrdiff_t, unsigned char*,
                                                         std::ptrdiff_t, std::vector<FilterSample> const&);
template void Resample<false, false, PixelBGRX, PixelBGRX>(unsigned char const*, std::ptrdiff_t, unsigned char*,
                                                           std::ptrdiff_t, std::vector<FilterSample> const&);

// Fills the list in ascending target order, with at least one sample per target, as the templated
// Resample requires. Counts of zero or less leave it empty.
void GetGaussianFilterSamples(std::vector<FilterSample>& samples, int sourceCount, int targetCount)
{
    samples.clear();
    if (sourceCount <= 0 || targetCount <= 0)
        return;
    double const n = targetCount;
    double const N = sourceCount;
    // This is the square root of 2 times a standard deviation of a quarter target pixel, the form
    // erf needs, so mass gives the share of the bell curve left of x. Both axes are scaled to run
    // from 0 to 1.
    double const s = std::sqrt(2.0) / (4.0 * n);
    auto const mass = [s](double x, double m) { return (std::erf((x - m) / s) + 1.0) / 2.0; };
    for (int t = 0; t < targetCount; ++t)
    {
        // The window is 1.5 target pixels wide, a quarter pixel beyond the target on each side.
        double const a = (t - 0.25) / n;
        double const b = (t + 1.25) / n;
        double const m = (a + b) / 2.0;
        // Selects source pixels whose centres lie in the window, lower edge included and upper
        // edge excluded. Going from 4 to 2 pixels, target 0 takes sources 0 and 1, and target 1
        // takes 1 to 3.
        int const first = std::max(0, static_cast<int>(std::ceil(N * a - 0.5)));
        int const last = std::min(sourceCount, static_cast<int>(std::ceil(N * b - 0.5)));
        for (int j = first; j < last; ++j)
        {
            // A source pixel that sticks out of the window counts only with the part inside.
            double const x0 = std::max(j / N, a);
            double const x1 = std::min((j + 1) / N, b);
            samples.push_back({j, t, mass(x1, m) - mass(x0, m)});
        }
        // Happens when enlarging: from 1 to 4 pixels, the window of target 0 ends at 0.3125,
        // before the only source centre at 0.5. Without a sample that target pixel would not be
        // written.
        if (first >= last)
        {
            // No source centre in the window: the source pixel under the target's centre alone.
            int const under = std::min(sourceCount - 1, std::max(0, static_cast<int>(std::floor(N * m))));
            samples.push_back({under, t, 1.0});
        }
    }
}

void Resample(ReadOnlyImageDescription source, ImageDescription target)
{
    if (!detail::IsWalkable(source, source.data) || !detail::IsWalkable(target, target.data))
        return;
    // Without pixels on one side there is nothing to read or write, so the target stays as it is.
    if (source.size.width == 0 || source.size.height == 0 || target.size.width == 0 || target.size.height == 0)
        return;
    detail::WithPixel(source.format, [&](auto s) {
        detail::WithPixel(target.format, [&](auto t) { ResampleImage<decltype(s), decltype(t)>(source, target); });
    });
}

} // namespace TrevSDK::Rendering
