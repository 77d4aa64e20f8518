#pragma once
// The program's build-processor client, made while the application context is built.

#include "app/core/ApplicationContext.h"

#include <functional>

class IPropertySet;

namespace Printer
{

/// Launches the build processor from the application directory and stores in `members` (which must hold the
/// scene, the databases, the command manager, the network service and the selected platform) the client,
/// its view models (published in `properties`), the print preview on their build parameters and the
/// profile editor's client, which follows the printer selection. Returns what stops the build processor;
/// when it cannot be started the error is logged, the context has no printer client, view models, print
/// preview or profile editor, and the result is empty.
std::function<void()> CreatePrinterClient(ApplicationContext& context, ApplicationContext::Members& members,
                                          IPropertySet& properties);

} // namespace Printer
