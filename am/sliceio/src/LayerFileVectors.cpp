// The conversion of a block's file coordinates to internal vectors, the inner loop of the binary layer
// readers.

#include "FileVectorRange.h"
#include "LayerFileSupport.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define LAYER_VECTORS_AVX2 1
#endif

namespace
{
// One value as ToInternal converts it, without a branch; a refused value clears `ok` and gives 0.
inline std::int64_t _PlainValue(float f, double scale, bool& ok)
{
    double const v = double(f) * scale;
    bool const usable = std::fabs(v) <= 4.0e18;
    ok &= usable;
    // The cast must not see a refused value: its result is dropped anyway.
    double const w = usable ? v : 0.0;
    std::int64_t const t = static_cast<std::int64_t>(w);
    double const rest = w - double(t);
    return t + std::int64_t(rest >= 0.5) - std::int64_t(rest <= -0.5);
}

inline bool _PlainVector(float const* c, double scale, M2DSliceVector& v)
{
    bool ok = true;
    v.x1 = _PlainValue(c[0], scale, ok);
    v.y1 = _PlainValue(c[1], scale, ok);
    v.x2 = _PlainValue(c[2], scale, ok);
    v.y2 = _PlainValue(c[3], scale, ok);
    return ok;
}

#ifdef LAYER_VECTORS_AVX2
// Four values below 2^51 in magnitude rounded half away from zero: the truncation t, the rest v - t and
// its double are exact in doubles, and the truncated double of the rest (-1, 0 or 1) is the step of the
// rounding.
__attribute__((target("avx2"))) inline __m256d _Round(__m256d v)
{
    __m256d const t = _mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    __m256d const rest = _mm256_sub_pd(v, t);
    return _mm256_add_pd(t,
                         _mm256_round_pd(_mm256_add_pd(rest, rest), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
}

// Widens the extent (x low, x high, y low, y high) by the running minimum and maximum of rounded values in
// lanes x y x y.
__attribute__((target("avx2"))) inline void _WidenByRounded(__m256d low, __m256d high, std::int64_t extent[4])
{
    double l[4], h[4];
    _mm256_storeu_pd(l, low);
    _mm256_storeu_pd(h, high);
    extent[0] = std::min(extent[0], std::int64_t(std::min(l[0], l[2])));
    extent[1] = std::max(extent[1], std::int64_t(std::max(h[0], h[2])));
    extent[2] = std::min(extent[2], std::int64_t(std::min(l[1], l[3])));
    extent[3] = std::max(extent[3], std::int64_t(std::max(h[1], h[3])));
}

// Four values at a time, rounded as _Round rounds them; 1.5 * 2^52 added to the rounded value leaves it in
// the low bits of the sum. A vector with a larger or a refused value goes the plain way. The extent is
// kept in lanes x1 x2 y1 y2 of a running minimum and maximum.
__attribute__((target("avx2"))) bool _Avx2Vectors(float const* c, std::size_t count, std::size_t step,
                                                  double scale, M2DSliceVector* out, std::int64_t extent[4])
{
    __m256d const factor = _mm256_set1_pd(scale);
    __m256d const magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
    __m256d const exactBelow = _mm256_set1_pd(2251799813685248.0); // 2^51
    __m256d const shift = _mm256_set1_pd(6755399441055744.0);      // 1.5 * 2^52
    __m256i const shiftBits = _mm256_castpd_si256(shift);
    // The extent of the vectors of the vector path in the rounded doubles (lanes x1 y1 x2 y2, exact
    // integers), that of the plain way's in integers.
    __m256d low = _mm256_set1_pd(std::numeric_limits<double>::infinity());
    __m256d high = _mm256_set1_pd(-std::numeric_limits<double>::infinity());
    bool fast = false;
    std::int64_t plain[4] = {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
                             std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()};
    bool ok = true;
    for (std::size_t k = 0; k < count; ++k, c += step)
    {
        __m256d const v = _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(c)), factor);
        // NaN compares false, so it takes the plain way too.
        __m256d const small = _mm256_cmp_pd(_mm256_and_pd(v, magnitude), exactBelow, _CMP_LT_OQ);
        if (_mm256_movemask_pd(small) != 0xF)
        {
            ok &= _PlainVector(c, scale, out[k]);
            LayerFileSupport::WidenByVectors(&out[k], 1, plain);
            continue;
        }
        __m256d const rounded = _Round(v);
        low = _mm256_min_pd(low, rounded);
        high = _mm256_max_pd(high, rounded);
        fast = true;
        __m256i const values = _mm256_sub_epi64(_mm256_castpd_si256(_mm256_add_pd(rounded, shift)), shiftBits);
        // x1 y1 x2 y2 as read, stored in the vector's order x1 x2 y1 y2.
        __m256i const ordered = _mm256_permute4x64_epi64(values, _MM_SHUFFLE(3, 1, 2, 0));
        static_assert(sizeof(M2DSliceVector) == 32 && offsetof(M2DSliceVector, x2) == 8 &&
                      offsetof(M2DSliceVector, y1) == 16 && offsetof(M2DSliceVector, y2) == 24);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(&out[k]), ordered);
    }
    std::copy(plain, plain + 4, extent);
    if (fast)
    {
        _WidenByRounded(low, high, extent);
    }
    return ok;
}

// Both ends of each vector: lanes x1 x2 y1 y2 of the running minimum and maximum.
__attribute__((target("avx2"))) void _Avx2Widen(M2DSliceVector const* vectors, std::size_t count,
                                                std::int64_t bounds[4])
{
    __m256i low = _mm256_setr_epi64x(bounds[0], bounds[0], bounds[2], bounds[2]);
    __m256i high = _mm256_setr_epi64x(bounds[1], bounds[1], bounds[3], bounds[3]);
    for (std::size_t k = 0; k < count; ++k)
    {
        __m256i const v = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(&vectors[k]));
        low = _mm256_blendv_epi8(low, v, _mm256_cmpgt_epi64(low, v));
        high = _mm256_blendv_epi8(high, v, _mm256_cmpgt_epi64(v, high));
    }
    std::int64_t l[4], h[4];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(l), low);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(h), high);
    bounds[0] = std::min(l[0], l[1]);
    bounds[1] = std::max(h[0], h[1]);
    bounds[2] = std::min(l[2], l[3]);
    bounds[3] = std::max(h[2], h[3]);
}

// A chain of points two points at a time: register j holds points 2j and 2j + 1, which make vector 2j, and
// vector 2j - 1 joins the upper point of register j - 1 to the lower one of register j, so that every point
// is converted once. From a register with a value off the vector path on, and for a last vector whose
// upper point has no partner, the chain goes on through _Avx2Vectors.
__attribute__((target("avx2"))) bool _Avx2Chain(float const* c, std::size_t count, double scale,
                                                M2DSliceVector* out, std::int64_t extent[4])
{
    __m256d const factor = _mm256_set1_pd(scale);
    __m256d const magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
    __m256d const exactBelow = _mm256_set1_pd(2251799813685248.0); // 2^51
    __m256d const shift = _mm256_set1_pd(6755399441055744.0);      // 1.5 * 2^52
    __m256i const shiftBits = _mm256_castpd_si256(shift);
    __m256d low = _mm256_set1_pd(std::numeric_limits<double>::infinity());
    __m256d high = _mm256_set1_pd(-std::numeric_limits<double>::infinity());
    __m256i previous = _mm256_setzero_si256();
    std::size_t j = 0;
    for (; 2 * j + 1 <= count; ++j)
    {
        __m256d const v = _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(c + 4 * j)), factor);
        __m256d const small = _mm256_cmp_pd(_mm256_and_pd(v, magnitude), exactBelow, _CMP_LT_OQ);
        if (_mm256_movemask_pd(small) != 0xF)
            break;
        __m256d const rounded = _Round(v);
        low = _mm256_min_pd(low, rounded);
        high = _mm256_max_pd(high, rounded);
        // x y of point 2j, x y of point 2j + 1.
        __m256i const points = _mm256_sub_epi64(_mm256_castpd_si256(_mm256_add_pd(rounded, shift)), shiftBits);
        if (j > 0)
        {
            __m256i const joined = _mm256_permute2x128_si256(previous, points, 0x21);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(&out[2 * j - 1]),
                                _mm256_permute4x64_epi64(joined, _MM_SHUFFLE(3, 1, 2, 0)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(&out[2 * j]),
                            _mm256_permute4x64_epi64(points, _MM_SHUFFLE(3, 1, 2, 0)));
        previous = points;
    }
    std::size_t const done = j > 0 ? 2 * j - 1 : 0;
    bool const ok = _Avx2Vectors(c + 2 * done, count - done, 2, scale, out + done, extent);
    if (j > 0)
    {
        _WidenByRounded(low, high, extent);
    }
    return ok;
}

// Eight values at a time: the lanes of even index hold x, the others y. A value is finite when its bits
// without the sign lie below those of infinity.
__attribute__((target("avx2"))) bool _Avx2PairExtent(float const* f, std::size_t n, float lo[2], float hi[2])
{
    __m256 low = _mm256_setr_ps(f[0], f[1], f[0], f[1], f[0], f[1], f[0], f[1]);
    __m256 high = low;
    __m256i const magnitude = _mm256_set1_epi32(0x7FFFFFFF), largest = _mm256_set1_epi32(0x7F7FFFFF);
    __m256i refused = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        __m256 const v = _mm256_loadu_ps(f + i);
        low = _mm256_min_ps(low, v);
        high = _mm256_max_ps(high, v);
        __m256i const bits = _mm256_and_si256(_mm256_castps_si256(v), magnitude);
        refused = _mm256_or_si256(refused, _mm256_cmpgt_epi32(bits, largest));
    }
    float l[8], h[8];
    _mm256_storeu_ps(l, low);
    _mm256_storeu_ps(h, high);
    bool finite = _mm256_testz_si256(refused, refused) != 0;
    for (int k = 0; k < 2; ++k)
    {
        lo[k] = std::min({l[k], l[k + 2], l[k + 4], l[k + 6]});
        hi[k] = std::max({h[k], h[k + 2], h[k + 4], h[k + 6]});
    }
    for (; i < n; ++i)
    {
        finite = finite && std::isfinite(f[i]);
        lo[i & 1] = std::min(lo[i & 1], f[i]);
        hi[i & 1] = std::max(hi[i & 1], f[i]);
    }
    return finite;
}

bool _HasAvx2()
{
    static bool const has = __builtin_cpu_supports("avx2");
    return has;
}
#endif
} // namespace

bool LayerFileSupport::ToInternalVectorsPlain(float const* c, std::size_t count, std::size_t step, double scale,
                                              M2DSliceVector* out, std::int64_t extent[4])
{
    bool ok = true;
    extent[0] = extent[2] = std::numeric_limits<std::int64_t>::max();
    extent[1] = extent[3] = std::numeric_limits<std::int64_t>::min();
    for (std::size_t k = 0; k < count; ++k, c += step)
        ok &= _PlainVector(c, scale, out[k]);
    WidenByVectors(out, count, extent);
    return ok;
}

bool LayerFileSupport::ToInternalVectors(float const* c, std::size_t count, std::size_t step, double scale,
                                         M2DSliceVector* out, std::int64_t extent[4])
{
#ifdef LAYER_VECTORS_AVX2
    if (_HasAvx2())
        return step == 2 ? _Avx2Chain(c, count, scale, out, extent) : _Avx2Vectors(c, count, step, scale, out, extent);
#endif
    return ToInternalVectorsPlain(c, count, step, scale, out, extent);
}

void LayerFileSupport::WidenByVectors(M2DSliceVector const* vectors, std::size_t count, std::int64_t bounds[4])
{
#ifdef LAYER_VECTORS_AVX2
    if (_HasAvx2())
    {
        _Avx2Widen(vectors, count, bounds);
        return;
    }
#endif
    for (std::size_t k = 0; k < count; ++k)
    {
        M2DSliceVector const& v = vectors[k];
        bounds[0] = std::min(bounds[0], std::min(v.x1, v.x2));
        bounds[1] = std::max(bounds[1], std::max(v.x1, v.x2));
        bounds[2] = std::min(bounds[2], std::min(v.y1, v.y2));
        bounds[3] = std::max(bounds[3], std::max(v.y1, v.y2));
    }
}

void LayerFileSupport::FileVectorSource::_Load(std::size_t i)
{
    m_base = i - i % Chunk;
    std::size_t const end = std::min(m_base + Chunk, Size());
    if (m_base < m_count)
    {
        std::int64_t extent[4];
        m_ok &= ToInternalVectors(m_c + m_base * m_step, std::min(end, m_count) - m_base, m_step, m_scale,
                                  _Chunk(), extent);
        m_extent[0] = std::min(m_extent[0], extent[0]);
        m_extent[1] = std::max(m_extent[1], extent[1]);
        m_extent[2] = std::min(m_extent[2], extent[2]);
        m_extent[3] = std::max(m_extent[3], extent[3]);
    }
    if (end > m_count)
    {
        _Chunk()[m_count - m_base] = *m_after;
        WidenByVectors(m_after, 1, m_extent);
    }
}

bool LayerFileSupport::PairExtentPlain(float const* f, std::size_t n, float lo[2], float hi[2])
{
    lo[0] = hi[0] = f[0];
    lo[1] = hi[1] = f[1];
    bool finite = true;
    for (std::size_t i = 0; i < n; ++i)
    {
        finite = finite && std::isfinite(f[i]);
        lo[i & 1] = std::min(lo[i & 1], f[i]);
        hi[i & 1] = std::max(hi[i & 1], f[i]);
    }
    return finite;
}

bool LayerFileSupport::PairExtent(float const* f, std::size_t n, float lo[2], float hi[2])
{
#ifdef LAYER_VECTORS_AVX2
    if (_HasAvx2())
        return _Avx2PairExtent(f, n, lo, hi);
#endif
    return PairExtentPlain(f, n, lo, hi);
}
