/*
 * Converts blocks of slice vectors to a file's float units, giving the same floats as the
 * one-value operator of FileFloats. Vectors and Ends first try _Pairs, which handles two values at
 * a time and gathers, without branching, whether a value was too large or a product lay too near a
 * rounding boundary. If so, the whole block is converted again value by value.
 */
#include "FileFloats.h"

#include "slices/slicedata/M2DSliceBlocks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace LayerFileSupport
{
#if defined(__SSE2__)
namespace
{
// Doubles exactly equal to two 64-bit integers in [-2^51, 2^51): the integer added to the pattern of
// 1.5 * 2^52 fills that double's fraction, and subtracting 1.5 * 2^52 leaves the integer.
inline __m128d Exact(__m128i v)
{
    __m128i const magic = _mm_set1_epi64x(0x4338000000000000);
    return _mm_sub_pd(_mm_castsi128_pd(_mm_add_epi64(v, magic)), _mm_set1_pd(6755399441055744.0));
}
} // namespace

// On false, `out` may already hold wrong floats, so the caller must overwrite the entire block.
template <bool OnlyEnds> bool FileFloats::_Pairs(M2DSliceVector const* v, std::size_t n, float* out) const
{
    static_assert(sizeof(M2DSliceVector) == 32, "x1, x2, y1, y2 of 64 bits each");
    __m128d const inverse = _mm_set1_pd(m_inverse);
    // Adding 2^51 maps the range Exact can take to 0 up to 2^52 - 1; a value outside it sets a bit
    // from 52 upward, which survives the or-ing.
    __m128i const offset = _mm_set1_epi64x(std::int64_t(1) << 51);
    __m128i const margin = _mm_set1_epi32(static_cast<int>(Margin));
    __m128i const window = _mm_set1_epi32(static_cast<int>(WindowMask));
    __m128i const half = _mm_set1_epi32(static_cast<int>(Half));
    __m128i range = _mm_setzero_si128(); // every value plus 2^51, or-ed: below 2^52 when all fit
    __m128i near = _mm_setzero_si128();  // low words of products near a halfway point
    auto convert = [&](__m128i values) {
        range = _mm_or_si128(range, _mm_add_epi64(values, offset));
        __m128d const p = _mm_mul_pd(Exact(values), inverse);
        // Adding 32 bits at a time is enough: the test looks at the lowest 29 bits, and a carry
        // out of the low word cannot change them.
        __m128i const low = _mm_and_si128(_mm_add_epi32(_mm_castpd_si128(p), margin), window);
        near = _mm_or_si128(near, _mm_cmpeq_epi32(low, half));
        return _mm_cvtpd_ps(p);
    };
    auto load = [](std::int64_t const* at) { return _mm_loadu_si128(reinterpret_cast<__m128i const*>(at)); };
    std::size_t i = 0;
    if (OnlyEnds)
        for (; i + 2 <= n; i += 2, out += 4)
        {
            // Each load takes x1 and x2 of one vector; the high halves of two loads are the x2 of
            // two vectors.
            __m128i const x = _mm_unpackhi_epi64(load(&v[i].x1), load(&v[i + 1].x1));
            __m128i const y = _mm_unpackhi_epi64(load(&v[i].y1), load(&v[i + 1].y1));
            _mm_storeu_ps(out, _mm_unpacklo_ps(convert(x), convert(y)));
        }
    else
        for (; i < n; ++i, out += 4)
            _mm_storeu_ps(out, _mm_unpacklo_ps(convert(load(&v[i].x1)), convert(load(&v[i].y1))));
    // Takes the last vector of an odd count when only ends are wanted: with n = 5, vectors 0 to 3
    // went in pairs and vector 4 goes here. The operator makes its own halfway test, so `near` and
    // `range` need nothing from it.
    for (; i < n; ++i, out += 2)
    {
        out[0] = (*this)(v[i].x2);
        out[1] = (*this)(v[i].y2);
    }
    // Only the low words of the near test count; the high words compare their zero with the half.
    bool const anyNear = (_mm_movemask_ps(_mm_castsi128_ps(near)) & 0x5) != 0;
    __m128i const fits = _mm_cmpeq_epi32(_mm_srli_epi64(range, 52), _mm_setzero_si128());
    bool const outOfRange = _mm_movemask_epi8(fits) != 0xFFFF;
    return !anyNear && !outOfRange;
}
#else
// Without SSE2 the answer is false, which sends the callers to their loops.
template <bool OnlyEnds> bool FileFloats::_Pairs(M2DSliceVector const*, std::size_t, float*) const
{
    return false;
}
#endif

void FileFloats::Vectors(M2DSliceVector const* v, std::size_t n, float* out) const
{
    // `out` is passed by value, so after a failed attempt the loop below starts again at the first
    // float.
    if (m_fast && _Pairs<false>(v, n, out))
        return;
    for (std::size_t i = 0; i < n; ++i, out += 4)
    {
        out[0] = (*this)(v[i].x1);
        out[1] = (*this)(v[i].y1);
        out[2] = (*this)(v[i].x2);
        out[3] = (*this)(v[i].y2);
    }
}

void FileFloats::Ends(M2DSliceVector const* v, std::size_t n, float* out) const
{
    if (m_fast && _Pairs<true>(v, n, out))
        return;
    for (std::size_t i = 0; i < n; ++i, out += 2)
    {
        out[0] = (*this)(v[i].x2);
        out[1] = (*this)(v[i].y2);
    }
}
} // namespace LayerFileSupport
