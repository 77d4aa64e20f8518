#pragma once

#include "app/coreqt/OperationPageBase.h"
#include "app/scene/InteractiveTranslateData.h"

class IPropertyBool;
class IPropertyInteger;
class IPropertyReal;

/// The "Move" page: typed positions of the selection's bottom centre, drop to the platform, centre on the
/// platform, and the move tool in the 3-D view while the page is open. "m_has_selection" says whether a
/// part is selected, for the page to offer its fields only then.
class InteractiveTranslatePage final : public OperationPageBase
{
public:
    explicit InteractiveTranslatePage(BaseMembers& members);
    ~InteractiveTranslatePage() override;

    void _Activate() override;
    void _Deactivate() override;
    /// Shows the axis origin in the X, Y, Z fields, and whether a part is selected.
    void OnBoundingBoxUpdate();

    InteractiveTranslateData& GetData() { return _data; }

private:
    void _OnPlatform();
    void _TranslateSelectedParts();
    void _UpdateLocks();

    InteractiveTranslateData _data;
    IPropertyReal* _x;
    IPropertyReal* _y;
    IPropertyReal* _z;
    IPropertyBool* _snap;
    IPropertyInteger* _snapAmount;
    IPropertyBool* _hasSelection;
    IPropertyBool* _lock[3];
    bool _active = false;
};
