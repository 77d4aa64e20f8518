#pragma once
// A notification service that records the codes of the warnings it is asked to show.

#include "app/frameworkqt/UINotificationService.h"

#include <vector>

namespace PrinterTest
{

class WarningRecorder final : public IUINotificationService
{
public:
    void ShowWarning(EWarningCode code) override { shown.push_back(static_cast<int>(code)); }
    std::vector<int> shown;
};

} // namespace PrinterTest
