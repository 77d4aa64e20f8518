/*
 * Keeps a size and a percentage factor per axis in step while either is edited, and passes the
 * factors on when the user applies them. The bounding box held by _data is the reference: 100
 * percent means its present extents. An edit enters through _UpdateValues, which works out one
 * scale, rewrites the partner field and, in uniform mode, the other two axes. While the page
 * writes fields itself, _updating keeps the change handlers from treating those writes as edits.
 */
#include "app/scene/RescalePage.h"

#include "app/core/ApplicationContext.h"
#include "app/frameworkqt/IPropertySet.h"

#include "PageLog.h"
#include "SelectionGeometry.h"

#include <cmath>

using namespace SelectionGeometry;

namespace
{

/// Sets the flag for its lifetime and clears it again, also on an exception.
class UpdatingGuard
{
public:
    // The flag is set and cleared, not counted: a second guard on the same flag would clear it
    // when the inner scope ends. _UpdateValues therefore tests the flag before it creates its
    // guard.
    explicit UpdatingGuard(bool& flag) : _flag(flag) { _flag = true; }
    ~UpdatingGuard() { _flag = false; }
    UpdatingGuard(UpdatingGuard const&) = delete;
    UpdatingGuard& operator=(UpdatingGuard const&) = delete;

private:
    bool& _flag;
};

// Also catches a division by a flat extent in _UpdateValues: 5 / 0 is infinite and 0 / 0 is not a
// number, and both are refused here.
bool IsUsableScale(double scale) { return std::isfinite(scale) && scale > 0.0; }

} // namespace

RescalePage::RescalePage(BaseMembers& members)
    : OperationPageBase(members), _data(_GetApplicationContext().GetPartDatabase(), *this)
{
    IPropertySet& set = _GetPropertySet();
    _size[0] = set.AddReal("m_x", 0.0);
    _size[1] = set.AddReal("m_y", 0.0);
    _size[2] = set.AddReal("m_z", 0.0);
    _factor[0] = set.AddReal("m_x_factor", 100.0, 3, 3, 0.0, 0.0);
    _factor[1] = set.AddReal("m_y_factor", 100.0, 3, 3, 0.0, 0.0);
    _factor[2] = set.AddReal("m_z_factor", 100.0, 3, 3, 0.0, 0.0);
    _uniform = set.AddBoolean("m_uniform_rescale", true);
    set.AddAction("m_action_apply", [this] { _OnApply(); });
    for (int axis = 0; axis < 3; ++axis)
    {
        _size[axis]->RegisterValueChangedHandler([this, axis](double& v) { _UpdateValues(axis, v, false); });
        _factor[axis]->RegisterValueChangedHandler([this, axis](double& v) { _UpdateValues(axis, v, true); });
    }
}

RescalePage::~RescalePage() { _data.Deactivate(); }

void RescalePage::_Activate() { _data.Activate(); }

void RescalePage::_Deactivate() { _data.Deactivate(); }

Vector3 RescalePage::_Extents() const
{
    BoundingBox const& b = _data.GetBoundingBox();
    return {b.maxX - b.minX, b.maxY - b.minY, b.maxZ - b.minZ};
}

// The new box becomes the new 100 percent. With an extent of 20 and a factor of 150 the size reads
// 30; once the box itself measures 30, the factor returns to 100.
void RescalePage::OnBoundingBoxUpdate()
{
    UpdatingGuard const guard(_updating);
    Vector3 const e = _Extents();
    for (int axis = 0; axis < 3; ++axis)
    {
        _size[axis]->SetValue(Component(e, axis));
        _factor[axis]->SetValue(100.0);
    }
}

void RescalePage::_UpdateValues(int axis, double value, bool isFactor)
{
    if (_updating)
        return;
    UpdatingGuard const guard(_updating);
    Vector3 const e = _Extents();
    double const extent = Component(e, axis);
    // For an extent of 40, a size of 60 gives scale 1.5 and thus factor 150; a factor of 50 gives
    // scale 0.5 and size 20.
    double const scale = isFactor ? value / 100.0 : value / extent;
    if (!IsUsableScale(scale))
    {
        // Back to what the partner field says: the size of the current factor, or the factor of the size.
        if (isFactor)
        {
            double const previous = extent > 0.0 ? 100.0 * _size[axis]->GetValue() / extent : 100.0;
            _factor[axis]->SetValue(IsUsableScale(previous / 100.0) ? previous : 100.0);
        }
        else
            _size[axis]->SetValue(extent * _factor[axis]->GetValue() / 100.0);
        return;
    }
    if (isFactor)
        _size[axis]->SetValue(extent * scale);
    else
        _factor[axis]->SetValue(100.0 * scale);
    if (!_uniform->GetValue())
        return;
    // The scale applies to the box extents, not to the values now in the fields, so separate
    // factors set earlier on the other axes are overwritten. Extents 40, 20, 10 at 1.5 become 60,
    // 30, 15.
    for (int other = 0; other < 3; ++other)
        if (other != axis)
        {
            _size[other]->SetValue(Component(e, other) * scale);
            _factor[other]->SetValue(100.0 * scale);
        }
}

void RescalePage::_OnApply()
{
    TraceLine(_GetApplicationContext().GetLogger(), "on rescale ok ");
    // One zero size stops the whole step. That is the case for a selection flat along an axis, and
    // for the initial field values before a box has arrived.
    if (_size[0]->GetValue() == 0.0 || _size[1]->GetValue() == 0.0 || _size[2]->GetValue() == 0.0)
        return;
    _data.RescaleSelectedParts(
        {_factor[0]->GetValue() / 100.0, _factor[1]->GetValue() / 100.0, _factor[2]->GetValue() / 100.0});
}
