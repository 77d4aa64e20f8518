#pragma once

#include "app/coreqt/OperationPageBase.h"
#include "app/scene/InteractiveRotateData.h"

class IPropertyBool;
class IPropertyInteger;
class IPropertyReal;

/// The "Rotate" page: typed angles per axis about the centre of the selection, and the ring tool in the
/// 3-D view while the page is open, whose running total the page shows during a drag.
class InteractiveRotatePage final : public OperationPageBase
{
public:
    explicit InteractiveRotatePage(BaseMembers& members);
    ~InteractiveRotatePage() override;

    void _Activate() override;
    void _Deactivate() override;
    void OnRotationUpdate() {}

    InteractiveRotateData& GetData() { return _data; }

private:
    void _OnApplyAxis(int axis);
    void _OnApply();
    void _UpdateLocks();

    InteractiveRotateData _data;
    IPropertyReal* _angle[3];
    IPropertyReal* _delta[3];
    IPropertyBool* _dragging;
    IPropertyBool* _snap;
    IPropertyInteger* _snapAmount;
    IPropertyBool* _lock[3];
    EventHandlerId _changedHandler;
    bool _active = false;
};
