#include "app/frameworkqt/UINotificationService.h"

#include "app/frameworkqt/IPropertySet.h"

namespace
{
class UINotificationService final : public IUINotificationService
{
public:
    explicit UINotificationService(IPropertySet& set)
        : _set(set)
        , _map(*_set.AddMap("m_notification_service"))
        , _code(*_map.AddInteger("m_notification_code", 0))
        , _show(*_map.AddBoolean("m_notification_show", false))
    {
    }

    void ShowWarning(EWarningCode code) override
    {
        _code.SetValue(static_cast<int>(code));
        _show.SetValue(true);
    }

private:
    IPropertySet& _set;
    IPropertyMap& _map;
    IPropertyInteger& _code;
    IPropertyBool& _show;
};
}

std::unique_ptr<IUINotificationService> CreateUINotificationService(IPropertySet& set)
{
    return std::make_unique<UINotificationService>(set);
}
