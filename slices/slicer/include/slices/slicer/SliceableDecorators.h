#pragma once

#include "math/mathcore/MMPoint2d.h"
#include "slices/processing/M2DSliceOperatorFix.h"
#include "slices/slicedata/M2DSliceRescale.h"
#include "slices/slicedata/M2DSliceTransformation.h"
#include "slices/slicer/ISliceable.h"
#include "slices/slicer/ZScales.h"

#include <cstdint>
#include <memory>
#include <vector>

class M2DSlice;

// The frame of the decorators: a sliceable that wraps one inner sliceable (shared), lets it slice into
// the caller's context and then changes every target slice in place. Every hook but the slicing is
// forwarded to the inner through its public operations. Chained by wrapping: the outermost runs last.
class SliceableDecorator : public ISliceable
{
public:
    // Throws std::invalid_argument for an empty inner.
    explicit SliceableDecorator(std::shared_ptr<ISliceable const> inner);

protected:
    unsigned long _GetNumPreferredTargets() const override { return m_inner->GetNumPreferredTargets(); }
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override
    {
        m_inner->GetExtremes(xMin, xMax, yMin, yMax, zMin, zMax);
    }
    void _OnCreateSliceStackBegin(ContextSliceStack& c) const override { m_inner->CreateSliceStackBegin(c); }
    void _OnCreateSliceStackEnd(ContextSliceStack& c) const override { m_inner->CreateSliceStackEnd(c); }
    bool _OnPreSliceCheck(ContextPreSliceCheck& c) const override { return m_inner->PreSliceCheck(c); }
    // The inner slices into the context, then every slice of its targets is processed; true.
    bool _OnSliceContext(ContextSlice& context) const override;
    // Called once per request before the slices are processed.
    virtual void _OnPrepare(ContextSlice const&) const {}
    // The decorator's change of one target slice.
    virtual void _OnProcessSlice(M2DSlice& slice) const = 0;
    // The worker copy of a decorator whose settings are plain values: a copy of `self` over the inner's
    // worker copy; null when the inner has none.
    template <class Decorator>
    static std::shared_ptr<ISliceable const> _CopyOverInnerCopy(Decorator const& self)
    {
        std::shared_ptr<ISliceable const> inner = self.m_inner->CreateWorkerCopy();
        if (inner == nullptr)
            return nullptr;
        auto copy = std::make_shared<Decorator>(self);
        static_cast<SliceableDecorator&>(*copy).m_inner = std::move(inner);
        return copy;
    }

    std::shared_ptr<ISliceable const> m_inner;
};

// Moves every slice through a 2D transformation and reports the extremes of the transformed XY box.
class SliceableWithTransform : public SliceableDecorator
{
public:
    explicit SliceableWithTransform(std::shared_ptr<ISliceable const> inner) : SliceableDecorator(std::move(inner)) {}
    void SetTransformation(std::shared_ptr<M2DSliceUtilities::iTransformation const> transformation)
    {
        m_transformation = std::move(transformation);
    }
    void SetOptions(M2DSliceUtilities::TransformOptions options) { m_options = options; }

protected:
    // Throw std::logic_error before a transformation is set.
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override;
    void _OnPrepare(ContextSlice const&) const override;
    void _OnProcessSlice(M2DSlice& slice) const override;

private:
    std::shared_ptr<M2DSliceUtilities::iTransformation const> m_transformation;
    M2DSliceUtilities::TransformOptions m_options;
};

// Scales the part about a centre in x and y and through a z scale in z: the inner is cut at the unscaled
// height with the unscaled thickness and the slices are scaled back.
class SliceableWithScaling : public SliceableDecorator
{
public:
    explicit SliceableWithScaling(std::shared_ptr<ISliceable const> inner) : SliceableDecorator(std::move(inner)) {}
    void SetScalingXY(MMPoint2d<double> const& factors, MMPoint2d<double> const& centre);
    // A linear z scale of factor + gradient * z.
    void SetScalingZ(double factor, double gradient);
    void SetScalingZ(std::shared_ptr<IZScale const> zScale) { m_zScale = std::move(zScale); }

protected:
    // Throw std::logic_error before a z scale is set, std::domain_error for a z factor that cannot be
    // divided by or a result outside the 64-bit range.
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override;
    bool _OnSliceContext(ContextSlice& context) const override;
    void _OnProcessSlice(M2DSlice& slice) const override;

private:
    IZScale const& _ZScale() const;

    double m_factor[2] = {1.0, 1.0};
    double m_centre[2] = {0.0, 0.0};
    std::shared_ptr<IZScale const> m_zScale;
};

// Rescales every slice about the platform centre by a factor that depends on each point's distance to
// the nearest platform edge and, per calibration point, on the slice height.
class SliceableWithAdvancedRescale : public SliceableDecorator
{
public:
    struct Parameters
    {
        struct CalibrationPoint
        {
            std::int64_t edgeDistance = 0;                               // from the nearest edge, internal units
            M2DSliceUtilities::RescaleLookupTable<long, double> factorOverZ; // factor by z
        };
        std::vector<CalibrationPoint> calibrationPoints;
    };

    explicit SliceableWithAdvancedRescale(std::shared_ptr<ISliceable const> inner)
        : SliceableDecorator(std::move(inner))
    {
    }
    void SetParameters(Parameters const& parameters) { m_parameters = parameters; }
    void SetPlatformCoordinates(M2DSliceUtilities::TransformationRescale::PlatformCoordinates coordinates)
    {
        m_platform = coordinates;
    }
    void SetOptions(M2DSliceUtilities::TransformOptions options) { m_options = options; }
    // The rescale transformation for height z.
    std::shared_ptr<M2DSliceUtilities::TransformationRescale> _CreateTransformation(long z) const;

protected:
    void _OnPrepare(ContextSlice const& context) const override { m_current = _CreateTransformation(context.zArea.z); }
    void _OnProcessSlice(M2DSlice& slice) const override;

private:
    M2DSliceUtilities::TransformationRescale::PlatformCoordinates m_platform;
    M2DSliceUtilities::TransformOptions m_options;
    Parameters m_parameters;
    mutable std::shared_ptr<M2DSliceUtilities::TransformationRescale> m_current;
};

// Offsets the slice contours by the beam compensation (positive inward, rounded corners); 0 leaves the
// slices as the inner made them. The extremes are not widened.
class SliceableWithBeamCompensation : public SliceableDecorator
{
public:
    explicit SliceableWithBeamCompensation(std::shared_ptr<ISliceable const> inner)
        : SliceableDecorator(std::move(inner))
    {
    }
    void SetBeamCompensation(long distance) { m_distance = distance; }

protected:
    std::shared_ptr<ISliceable const> _OnCreateWorkerCopy() const override
    {
        return _CopyOverInnerCopy(*this);
    }
    void _OnProcessSlice(M2DSlice& slice) const override;

private:
    long m_distance = 0;
};

// Reduces contour points within a tolerance, then removes contours shorter than the threshold of their
// kind (closed outer, closed inner, open; 0 removes nothing).
class SliceableWithFiltering : public SliceableDecorator
{
public:
    explicit SliceableWithFiltering(std::shared_ptr<ISliceable const> inner) : SliceableDecorator(std::move(inner)) {}
    void SetPointReduction(bool on, long tolerance)
    {
        m_reduce = on;
        m_tolerance = tolerance;
    }
    void SetContourFilter(bool on, long closedOuter, long closedInner, long open)
    {
        m_filter = on;
        m_thresholds[0] = closedOuter;
        m_thresholds[1] = closedInner;
        m_thresholds[2] = open;
    }

protected:
    std::shared_ptr<ISliceable const> _OnCreateWorkerCopy() const override
    {
        return _CopyOverInnerCopy(*this);
    }
    void _OnProcessSlice(M2DSlice& slice) const override;

private:
    bool m_reduce = false;
    long m_tolerance = 0;
    bool m_filter = false;
    long m_thresholds[3] = {0, 0, 0};
};

// Repairs every slice with the slice fixing operator (the slice is its input and its output).
class SliceableWithFixing : public SliceableDecorator
{
public:
    explicit SliceableWithFixing(std::shared_ptr<ISliceable const> inner) : SliceableDecorator(std::move(inner)) {}
    void SetFixingParameters(M2DSliceOperatorFix::Parameters const& parameters) { m_parameters = parameters; }

protected:
    std::shared_ptr<ISliceable const> _OnCreateWorkerCopy() const override
    {
        return _CopyOverInnerCopy(*this);
    }
    void _OnProcessSlice(M2DSlice& slice) const override;

private:
    M2DSliceOperatorFix::Parameters m_parameters;
};

// Slices an inner that holds a part and its support into three targets per inner target: the part's
// contours, the support's contours and the support's vectors (by the IsSupport flag). The caller asks
// GetNumPreferredTargets first and then gives exactly that many targets (or one, unseparated).
class SliceableWithSupportSeparated : public ISliceable
{
public:
    // Throws std::invalid_argument for an empty inner.
    explicit SliceableWithSupportSeparated(std::shared_ptr<ISliceable const> inner);

protected:
    unsigned long _GetNumPreferredTargets() const override;
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override
    {
        m_inner->GetExtremes(xMin, xMax, yMin, yMax, zMin, zMax);
    }
    void _OnCreateSliceStackBegin(ContextSliceStack& context) const override;
    void _OnCreateSliceStackEnd(ContextSliceStack& c) const override { m_inner->CreateSliceStackEnd(c); }
    bool _OnPreSliceCheck(ContextPreSliceCheck& c) const override { return m_inner->PreSliceCheck(c); }
    bool _OnSliceContext(ContextSlice& context) const override;

private:
    std::shared_ptr<ISliceable const> m_inner;
    mutable unsigned long m_preferred = 0;
};
