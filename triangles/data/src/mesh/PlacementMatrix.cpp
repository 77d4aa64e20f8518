/*
 * Works on 4x4 matrices stored row by row in 16 doubles, with the translation at 3, 7 and 11.
 * Multiply, InvertTransformation and GetTranspose build their result in a local array first, so
 * out may be the same array as an input. Unit conversion changes the translation alone, the part
 * that carries a length.
 */
#include "triangles/data/mesh/PlacementMatrix.h"

#include "common/shared/MInternalUnits.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
double UnitsPerMm()
{
    return TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
}
constexpr int TranslationIndex[3] = {3, 7, 11};
} // namespace

void AU::Multiply(double* out, double const* a, double const* b)
{
    double r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += a[4 * i + k] * b[4 * k + j];
            r[4 * i + j] = s;
        }
    std::memcpy(out, r, sizeof r);
}

void AU::ConvertFromMmToPart(double* out, double const* in)
{
    if (out != in)
        CopyConstTransformation(out, in);
    ConvertFromMmToPart(out);
}

void AU::ConvertFromMmToPart(double* matrix)
{
    double const f = UnitsPerMm();
    // Rounds to whole units, halves away from zero; the product must fit in 32 bits. If a
    // millimetre held 1000 units, 1.2346 would become 1235.
    for (int i : TranslationIndex)
        matrix[i] = static_cast<double>(static_cast<std::int32_t>(std::round(matrix[i] * f)));
}

void AU::ConvertFromPartToMm(double* matrix)
{
    double const f = UnitsPerMm();
    // The cast drops any fraction, while whole values left by ConvertFromMmToPart pass unchanged.
    for (int i : TranslationIndex)
        matrix[i] = static_cast<double>(static_cast<std::int32_t>(matrix[i])) / f;
}

void AU::CopyConstTransformation(double* out, double const* in)
{
    std::memmove(out, in, 16 * sizeof(double));
}

void AU::InvertTransformation(double* out, double const* in)
{
    if (in == nullptr)
    {
        MakeUnityTransformation(out);
        return;
    }
    double const a = in[0], b = in[1], c = in[2], d = in[4], e = in[5], f = in[6], g = in[8], h = in[9],
                 k = in[10];
    double const det = a * (e * k - f * h) - b * (d * k - f * g) + c * (d * h - e * g);
    // Without a usable determinant the result is the identity, as for null input, and the caller
    // is not told.
    if (det == 0.0 || !std::isfinite(det))
    {
        MakeUnityTransformation(out);
        return;
    }
    // Row 3 of the input is not read; the result gets 0, 0, 0, 1 there.
    double m[16] = {};
    m[0] = (e * k - f * h) / det;
    m[1] = (c * h - b * k) / det;
    m[2] = (b * f - c * e) / det;
    m[4] = (f * g - d * k) / det;
    m[5] = (a * k - c * g) / det;
    m[6] = (c * d - a * f) / det;
    m[8] = (d * h - e * g) / det;
    m[9] = (b * g - a * h) / det;
    m[10] = (a * e - b * d) / det;
    double const t[3] = {in[3], in[7], in[11]};
    // The inverse translation is the old one taken through the inverted 3x3 part and negated: a
    // scale of 2 with translation 4 along x gives 0.5 and -2.
    for (int r = 0; r < 3; ++r)
        m[4 * r + 3] = -(m[4 * r] * t[0] + m[4 * r + 1] * t[1] + m[4 * r + 2] * t[2]);
    m[15] = 1.0;
    std::memcpy(out, m, sizeof m);
}

void AU::GetTranspose(double* out, double const* in)
{
    double r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[4 * j + i] = in[4 * i + j];
    std::memcpy(out, r, sizeof r);
}

bool AU::IsUnityTransformation(double const* matrix)
{
    // Indices 0, 5, 10 and 15 are the diagonal. The comparison is exact, so a rounding residue
    // makes it false.
    for (int i = 0; i < 16; ++i)
        if (matrix[i] != ((i % 5 == 0) ? 1.0 : 0.0))
            return false;
    return true;
}

void AU::MakeUnityTransformation(double* matrix)
{
    for (int i = 0; i < 16; ++i)
        matrix[i] = (i % 5 == 0) ? 1.0 : 0.0;
}
