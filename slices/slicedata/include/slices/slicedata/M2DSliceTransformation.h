#pragma once

#include "slices/slicedata/M2DSliceLayers.h"
#include "slices/slicedata/M2DSliceXYArea.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <vector>

class MMTransformMatrix;

namespace M2DSliceUtilities
{

// A plane transformation of internal-unit coordinates held in doubles. Applying it never changes it, so
// one instance may be applied from several threads at once.
class iTransformation
{
public:
    virtual ~iTransformation() = default;
    // Maps (x, y) in place.
    void Transform(double& x, double& y) const { _Transform(x, y); }
    // A new heap copy of the same dynamic type; the caller owns it.
    iTransformation* Clone() const { return _Clone(); }

protected:
    virtual iTransformation* _Clone() const = 0;
    virtual void _Transform(double& x, double& y) const = 0;
};

// The affine map x' = a x + b y + tx, y' = c x + d y + ty; new ones are the identity.
class TransformationMatrix : public iTransformation
{
public:
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, tx = 0.0, ty = 0.0;

    TransformationMatrix() = default;
    // Turns clockwise (y up) by the angle in degrees: a = d = cos, b = sin, c = -sin, no translation.
    void MakeRotation(double angleDegrees);
    // Exact quarter turns (as MakeRotation of 90, 180, 270 without rounding); no translation.
    void MakeRotation90();
    void MakeRotation180();
    void MakeRotation270();
    // The pure translation by (dx, dy).
    void MakeTranslation(double dx, double dy);
    // True when a == 1, b == 0, c == 0 and d == 1 exactly; then writes tx and ty (else writes nothing).
    bool IsTranslation(double& dx, double& dy) const;

protected:
    iTransformation* _Clone() const override { return new TransformationMatrix(*this); }
    void _Transform(double& x, double& y) const override
    {
        double const ox = x;
        double const oy = y;
        x = a * ox + b * oy + tx;
        y = c * ox + d * oy + ty;
    }
};

// An ordered list of transformations applied one after another; empty is the identity.
class TransformationVector : public iTransformation
{
public:
    using Element = boost::shared_ptr<iTransformation const>;

    TransformationVector() = default;
    // Appends a clone of t, owned by the list.
    void AddTransformation(iTransformation const& t);
    // Appends the shared pointer itself (shared with the caller); a null pointer is ignored.
    void AddTransformation(Element const& t);
    // Empties the list, last element first.
    void Reset();
    std::vector<Element> const& GetVector() const { return m_list; }

protected:
    iTransformation* _Clone() const override;
    void _Transform(double& x, double& y) const override
    {
        for (auto const& t : m_list)
            t->Transform(x, y);
    }

private:
    std::vector<Element> m_list;
};

// Owns one transformation (empty when constructed).
class TransformationHolder
{
public:
    TransformationHolder() = default;
    explicit TransformationHolder(iTransformation* t) : m_t(t) {}
    ~TransformationHolder() { delete m_t; }
    TransformationHolder(TransformationHolder const&) = delete;
    TransformationHolder& operator=(TransformationHolder const&) = delete;
    iTransformation* Get() const { return m_t; }

private:
    iTransformation* m_t = nullptr;
};

// Options of the transform operations.
struct TransformOptions
{
    bool subdivide = false;     // split transformed edges so that they follow a non-linear transformation
    std::int64_t tolerance = 0; // internal units; subdivision only when subdivide and tolerance > 0
};

// A double written back to a 64-bit coordinate: truncated toward zero, clamped to the 64-bit range; a NaN
// keeps `previous`.
std::int64_t TruncateToInt64(double value, std::int64_t previous);
// The point rule: (x, y) through t, each truncated toward zero (see TruncateToInt64).
void TransformPoint(iTransformation const& t, std::int64_t& x, std::int64_t& y);

// The plane part of a math-core matrix: false (output untouched) unless (0,2), (1,2), (2,0), (2,1) and
// (2,3) are exactly 0.
bool ConvertTransformMatrix(MMTransformMatrix const& m, TransformationMatrix& out);

void Transform(M2DSliceContour& contour, iTransformation const& t, TransformOptions const& options);
void Transform(M2DSliceVectorBlock& block, iTransformation const& t, TransformOptions const& options);
void Transform(M2DSlicePointBlock& block, iTransformation const& t, TransformOptions const& options);
void Transform(M2DSliceContourLayer& layer, iTransformation const& t, TransformOptions const& options);
void Transform(M2DSliceVectorLayer& layer, iTransformation const& t, TransformOptions const& options);
void Transform(M2DSlicePointLayer& layer, iTransformation const& t, TransformOptions const& options);

// Integer addition of (dx, dy) to every point.
void Translate(M2DSliceContourLayer& layer, std::int64_t dx, std::int64_t dy);
void Translate(M2DSliceVectorLayer& layer, std::int64_t dx, std::int64_t dy);
void Translate(M2DSlicePointLayer& layer, std::int64_t dx, std::int64_t dy);

// Extremes: outputs start at minimum 2^31-1 and maximum -2^31; the first covered point sets both, so
// coordinates beyond +-2^31 are counted; geometry without points keeps the start values.
void GetExtremes(M2DSliceContourLayer const& g, std::int64_t& minX, std::int64_t& minY, std::int64_t& maxX, std::int64_t& maxY);
void GetExtremes(M2DSliceVectorLayer const& g, std::int64_t& minX, std::int64_t& minY, std::int64_t& maxX, std::int64_t& maxY);
void GetExtremes(M2DSlicePointLayer const& g, std::int64_t& minX, std::int64_t& minY, std::int64_t& maxX, std::int64_t& maxY);
void GetExtremes(M2DSliceContour const& g, std::int64_t& minX, std::int64_t& minY, std::int64_t& maxX, std::int64_t& maxY);
void GetExtremes(M2DSliceVectorBlock const& g, std::int64_t& minX, std::int64_t& minY, std::int64_t& maxX, std::int64_t& maxY);
void GetExtremes(M2DSlicePointBlock const& g, std::int64_t& minX, std::int64_t& minY, std::int64_t& maxX, std::int64_t& maxY);
// The same with every point mapped by the point rule first.
void GetExtremes(M2DSliceContourLayer const& g, std::int64_t& minX, std::int64_t& minY, std::int64_t& maxX, std::int64_t& maxY, iTransformation const& t);
void GetExtremes(M2DSliceVectorLayer const& g, std::int64_t& minX, std::int64_t& minY, std::int64_t& maxX, std::int64_t& maxY, iTransformation const& t);
void GetExtremes(M2DSlicePointLayer const& g, std::int64_t& minX, std::int64_t& minY, std::int64_t& maxX, std::int64_t& maxY, iTransformation const& t);
void GetExtremes(M2DSliceContour const& g, std::int64_t& minX, std::int64_t& minY, std::int64_t& maxX, std::int64_t& maxY, iTransformation const& t);
void GetExtremes(M2DSliceVectorBlock const& g, std::int64_t& minX, std::int64_t& minY, std::int64_t& maxX, std::int64_t& maxY, iTransformation const& t);
// Into an extent record (minimum x, maximum x, minimum y, maximum y), with the same start values.
void GetExtremes(M2DSliceContourLayer const& g, M2DSliceXYArea& area);
void GetExtremes(M2DSliceVectorLayer const& g, M2DSliceXYArea& area);
void GetExtremes(M2DSlicePointLayer const& g, M2DSliceXYArea& area);
void GetExtremes(M2DSliceContour const& g, M2DSliceXYArea& area);
void GetExtremes(M2DSliceVectorBlock const& g, M2DSliceXYArea& area);
void GetExtremes(M2DSlicePointBlock const& g, M2DSliceXYArea& area);

} // namespace M2DSliceUtilities
