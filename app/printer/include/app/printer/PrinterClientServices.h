#pragma once
// The program's build-processor client, made while the application context is built.

#include "app/core/ApplicationContext.h"

#include <functional>

namespace Printer
{

/// Launches the build processor from the application directory and stores the client in `members`
/// (which must hold the scene, the databases, the network service and the selected platform). Returns what
/// stops the build processor; when it cannot be started the error is logged, the context has no printer
/// client and the result is empty.
std::function<void()> CreatePrinterClient(ApplicationContext& context, ApplicationContext::Members& members);

} // namespace Printer
