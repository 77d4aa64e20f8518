#pragma once

#include <memory>
#include <string>

class IPropertySet;

/// The warnings the main window knows; 0 and unknown codes show nothing.
enum class EWarningCode : int
{
    None = 0,
    Warning1 = 1,
    Warning2 = 2,
    OutputFileNotCreated = 3,
    Warning4 = 4,
    Warning5 = 5,
    BadPartsLoaded = 7,
    NoVisiblePartLoaded = 8,
    Warning9 = 9,
    Warning10 = 10,
    PrinterNotConnected = 11,
    OperationStillRunning = 12,
    ProfilesMissing = 13,
    JobStillRunning = 14,
    PartsOutsidePlatform = 15,
    ProfilesSetAside = 16,
};

/// Lets models warn the user without knowing the user interface. UI thread only.
class IUINotificationService
{
public:
    /// Asks the main window to show the warning of `code`; a warning raised
    /// while the window still shows one changes the code but opens nothing new.
    virtual void ShowWarning(EWarningCode code) = 0;
    /// The same, with `detail` (a sentence or a few on what the warning is about) shown below the
    /// warning's text. A service without room for details shows the warning alone.
    virtual void ShowWarningDetail(EWarningCode code, std::string const& detail)
    {
        static_cast<void>(detail);
        ShowWarning(code);
    }
    virtual ~IUINotificationService() = default;
};

/// A service that publishes "m_notification_service" (with the integer
/// "m_notification_code", the flag "m_notification_show" and the text
/// "m_notification_detail", empty for a warning without one) in `set`, which
/// owns those properties and must outlive the service.
std::unique_ptr<IUINotificationService> CreateUINotificationService(IPropertySet& set);
