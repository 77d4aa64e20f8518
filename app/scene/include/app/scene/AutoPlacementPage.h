#pragma once

#include "app/coreqt/OperationPageBase.h"
#include "app/operations/AutoplacementData.h"

class AutoplacementPreferences;
class IPropertyBool;
class IPropertyReal;

/// The "Autoplace" page: all visible or only the selected parts, with a part distance and a platform
/// margin, arranged on the selected printer's platform. The values live in the autoplacement preferences
/// and are read again at each apply.
class AutoPlacementPage final : public OperationPageBase
{
public:
    explicit AutoPlacementPage(BaseMembers& members);

private:
    void _OnApply();

    AutoplacementPreferences* _preferences;
    AutoplacementData _data;
};
