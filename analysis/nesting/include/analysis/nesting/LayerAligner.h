#pragma once

#include "math/mathcore/MMPoint3d.h"
#include "math/mathcore/MMTransformMatrix.h"

namespace NesterImpl
{

/// Computes the z shift that moves a part's lowest point onto the nearest multiple of the layer
/// thickness (halfway cases away from zero) and gives it as a transform. Internal units.
class LayerAligner
{
public:
    struct MParams
    {
        long layerThickness = 0;     ///< internal units
        MMTransformMatrix transform; ///< brings the part's points into the frame layers are counted in
    };

    /// Shift 0, thickness 0, identity transform.
    LayerAligner() = default;

    /// Copies layer thickness and transform.
    void SetParams(MParams const& params);

    /// Sets the shift from the part's points: any range of points with x, y and z members (internal
    /// units), each carried through the transform. A thickness that is not positive or a range without
    /// points gives shift 0.
    template <class Iterator> void SetShiftFromPoints(Iterator first, Iterator last)
    {
        _StartPoints();
        for (; first != last; ++first)
        {
            auto const& p = *first;
            _AddPoint(static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z));
        }
        _FinishPoints();
    }

    long GetShift() const { return _shift; }
    long GetLayerThickness() const { return _layerThickness; }
    /// The identity followed by the translation (0, 0, shift).
    MMTransformMatrix GetTransform() const;

    void _StartPoints();
    void _AddPoint(double x, double y, double z);
    void _FinishPoints();

private:
    long _shift = 0;
    long _layerThickness = 0;
    MMTransformMatrix _transform;
    // The lowest z seen since _StartPoints, and whether any point was seen.
    long _zMin = 0;
    bool _anyPoint = false;
};

} // namespace NesterImpl
