#pragma once

#include "math/mathcore/M3DBoundingBox.h"
#include "math/mathcore/MMPoint3d.h"
#include "math/mathcore/MMTransformException.h"

#include <cstddef>
#include <vector>

// Allocation base of every transform class: heap transforms (Clone, the stack's copies) are allocated
// with the global array new and freed with the global array delete through these class operators.
class MMTransformAllocator
{
public:
    // size bytes from the global array new; throws std::bad_alloc when memory runs out.
    static void* operator new(std::size_t size);
    // Frees memory from operator new above; a null pointer is ignored.
    static void operator delete(void* memory) noexcept;
};

// The abstract point transformation. Concrete transforms implement _Transform and _InverseTransform on
// double points; every other form below ends in one of those two calls. A trailing bool direction, when
// true, treats the point as a direction: the translation of an affine transform is not applied.
class MMTransform : public MMTransformAllocator
{
public:
    virtual ~MMTransform();

    // A heap copy of the same kind, owned by the caller and freed through the virtual destructor.
    virtual MMTransform* Clone() const = 0;
    // The 4x4 matrix row by row (element (r, c) at 4r + c) narrowed to float; false when the transform
    // has no single matrix (the output must then not be used).
    virtual bool ConvertToFloat16(float* matrix16) const = 0;
    // The same in double. The default widens ConvertToFloat16; on false the output is left unwritten.
    virtual bool ConvertToDouble16(double* matrix16) const;

    // The image of p. Throws MMTransformException(TransformFailed) when the transform fails.
    virtual MMPoint3d<double> operator()(MMPoint3d<double> const& p, bool direction) const;
    // The image of p through doubles, narrowed to float. Throws TransformFailed on failure.
    virtual MMPoint3d<float> operator()(MMPoint3d<float> const& p, bool direction) const;
    // Transforms every point in place (never as directions); individual failures are ignored and the
    // result is always true.
    virtual bool Transform(std::vector<MMPoint3d<double>>& points) const;
    // out becomes the images of in, in order, as points. Stops at the first failure and returns false
    // (the remaining elements of out are (0, 0, 0)); true otherwise, also for an empty input. out and in
    // may be the same vector.
    virtual bool Transform(std::vector<MMPoint3d<double>>& out,
                           std::vector<MMPoint3d<double>> const& in) const;

    // Turns the transform into its inverse; false when it has none (nothing is changed then).
    virtual bool Invert() = 0;
    // True when the transform maps every point to itself.
    virtual bool IsIdentity() const = 0;

    // Point forms. Each returns the result of _Transform (or _InverseTransform for InverseTransform).
    // The double point forms pass the caller's objects directly: on failure the output is what the
    // concrete transform left (a matrix leaves it unchanged). All other forms go through a temporary
    // double result that starts as (0, 0, 0) and is always copied into the output, so a failure writes
    // (0, 0, 0) there (or whatever the transform wrote before failing).
    bool Transform(MMPoint3d<double>& out, MMPoint3d<double> const& in, bool direction) const;
    bool Transform(MMPoint3d<double>& p, bool direction) const;
    bool Transform(MMPoint3d<float>& out, MMPoint3d<float> const& in, bool direction) const;
    bool Transform(MMPoint3d<float>& p, bool direction) const;
    bool Transform(float* out3, float const* in3, bool direction) const;
    bool Transform(float* p3, bool direction) const;
    bool Transform(float* out3, float x, float y, float z, bool direction) const;
    bool Transform(float& x, float& y, float& z, bool direction) const;
    bool Transform(double* out3, double const* in3, bool direction) const;
    bool Transform(double* p3, bool direction) const;
    bool Transform(double* out3, double x, double y, double z, bool direction) const;
    bool Transform(double& x, double& y, double& z, bool direction) const;

    bool InverseTransform(MMPoint3d<double>& out, MMPoint3d<double> const& in, bool direction) const;
    bool InverseTransform(MMPoint3d<double>& p, bool direction) const;
    bool InverseTransform(MMPoint3d<float>& out, MMPoint3d<float> const& in, bool direction) const;
    bool InverseTransform(MMPoint3d<float>& p, bool direction) const;
    bool InverseTransform(float* out3, float const* in3, bool direction) const;
    bool InverseTransform(float* p3, bool direction) const;
    bool InverseTransform(float* out3, float x, float y, float z, bool direction) const;
    bool InverseTransform(float& x, float& y, float& z, bool direction) const;
    bool InverseTransform(double* out3, double const* in3, bool direction) const;
    bool InverseTransform(double* p3, bool direction) const;
    bool InverseTransform(double* out3, double x, double y, double z, bool direction) const;
    bool InverseTransform(double& x, double& y, double& z, bool direction) const;

    // Box of the eight transformed corners of the input box (x0..x1, y0..y1, z0..z1), each corner
    // narrowed to float. Returns false, outputs unwritten, when a corner fails to transform.
    bool TransformBoundingBox(float& xMin, float& xMax, float& yMin, float& yMax, float& zMin, float& zMax,
                              float x0, float x1, float y0, float y1, float z0, float z1) const;
    // The same with the box's six values as input and output.
    bool TransformBoundingBox(M3DBoundingBox<float>& box) const;

protected:
    MMTransform() = default;
    MMTransform(MMTransform const&) = default;
    MMTransform& operator=(MMTransform const&) = default;

    // The forward transform of in into out (out and in may be the same object). Returns false when the
    // transform cannot be applied; a matrix throws MMTransformException for a zero fourth coordinate.
    virtual bool _Transform(MMPoint3d<double>& out, MMPoint3d<double> const& in, bool direction) const = 0;
    // The inverse transform; same contract.
    virtual bool _InverseTransform(MMPoint3d<double>& out, MMPoint3d<double> const& in,
                                   bool direction) const = 0;

private:
    template <typename Real>
    bool _ThroughTemporary(Real* out3, Real x, Real y, Real z, bool direction, bool inverse) const;
};

// The identity: every form maps a point (or direction) to itself.
class MMTransformIdentity : public MMTransform
{
public:
    MMTransformIdentity() = default;

    // A new MMTransformIdentity owned by the caller.
    MMTransformIdentity* Clone() const override;
    // Writes the identity row by row; true.
    bool ConvertToFloat16(float* matrix16) const override;
    // Writes the identity row by row; true.
    bool ConvertToDouble16(double* matrix16) const override;
    // The inverse of the identity is itself; true.
    bool Invert() override;
    // True.
    bool IsIdentity() const override;

protected:
    bool _Transform(MMPoint3d<double>& out, MMPoint3d<double> const& in, bool direction) const override;
    bool _InverseTransform(MMPoint3d<double>& out, MMPoint3d<double> const& in,
                           bool direction) const override;
};
