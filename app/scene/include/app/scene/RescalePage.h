#pragma once

#include "app/coreqt/OperationPageBase.h"
#include "app/scene/RescaleData.h"

class IPropertyBool;
class IPropertyReal;

/// The "Rescale" page: sizes in millimetres and factors in per cent per axis, linked to each other (and
/// across the axes with uniform rescale); apply scales the selection with every part's bottom kept.
class RescalePage final : public OperationPageBase
{
public:
    explicit RescalePage(BaseMembers& members);
    ~RescalePage() override;

    void _Activate() override;
    void _Deactivate() override;
    /// Shows the selection's extents as sizes and resets the factors to 100.
    void OnBoundingBoxUpdate();
    /// Follows an edit of axis `axis`'s size (or factor) with its partner and, uniform, the other axes.
    /// A size or factor that gives no positive finite scale is refused: the field goes back.
    void _UpdateValues(int axis, double value, bool isFactor);

private:
    void _OnApply();
    Vector3 _Extents() const;

    RescaleData _data;
    IPropertyReal* _size[3];
    IPropertyReal* _factor[3];
    IPropertyBool* _uniform;
    bool _updating = false;
};
