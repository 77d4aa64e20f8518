#include "app/frameworkqt/UINotificationService.h"

#include "app/frameworkqt/IPropertySet.h"

namespace
{
class UINotificationService final : public IUINotificationService
{
public:
    explicit UINotificationService(IPropertySet& set)
        : _set(set), _map(*_set.AddMap("m_notification_service")),
          _code(*_map.AddInteger("m_notification_code", 0)),
          _show(*_map.AddBoolean("m_notification_show", false)),
          _detail(*_map.AddString("m_notification_detail", ""))
    {
    }

    void ShowWarning(EWarningCode code) override { ShowWarningDetail(code, {}); }

    void ShowWarningDetail(EWarningCode code, std::string const& detail) override
    {
        // The window reads the detail when the flag turns; a warning shown meanwhile keeps its own.
        if (!_show.GetValue())
            _detail.SetValue(detail);
        _code.SetValue(static_cast<int>(code));
        _show.SetValue(true);
    }

private:
    IPropertySet& _set;
    IPropertyMap& _map;
    IPropertyInteger& _code;
    IPropertyBool& _show;
    IPropertyString& _detail;
};
}

std::unique_ptr<IUINotificationService> CreateUINotificationService(IPropertySet& set)
{
    return std::make_unique<UINotificationService>(set);
}
