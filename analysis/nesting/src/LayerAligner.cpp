#include "analysis/nesting/LayerAligner.h"

#include <cmath>
#include <limits>

namespace NesterImpl
{

void LayerAligner::SetParams(MParams const& params)
{
    _layerThickness = params.layerThickness;
    _transform = params.transform;
}

void LayerAligner::_StartPoints()
{
    _zMin = std::numeric_limits<long>::max();
    _anyPoint = false;
}

void LayerAligner::_AddPoint(double x, double y, double z)
{
    double const zt = _transform.TransformZ(x, y, z, false);
    if (std::isnan(zt))
        return;
    // Truncation toward zero; a z beyond the range of the coordinates is held at its end.
    long value;
    if (zt >= 9223372036854775807.0)
        value = std::numeric_limits<long>::max();
    else if (zt <= -9223372036854775808.0)
        value = std::numeric_limits<long>::min();
    else
        value = static_cast<long>(zt);
    if (!_anyPoint || value < _zMin)
        _zMin = value;
    _anyPoint = true;
}

void LayerAligner::_FinishPoints()
{
    long const t = _layerThickness;
    if (t <= 0 || !_anyPoint)
    {
        _shift = 0;
        return;
    }
    // In 128 bits: z_min + half may leave the 64-bit range at its ends.
    __int128 const half = _zMin >= 0 ? t / 2 : -(t / 2);
    __int128 const remainder = (static_cast<__int128>(_zMin) + half) % t;
    _shift = static_cast<long>(half - remainder);
}

MMTransformMatrix LayerAligner::GetTransform() const
{
    MMTransformMatrix m;
    m.AddTranslation(MMPoint3d<double>(0.0, 0.0, static_cast<double>(_shift)));
    return m;
}

} // namespace NesterImpl
