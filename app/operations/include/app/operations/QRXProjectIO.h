#pragma once
// Saving the parts of the platform as a QRX project file.

#include <string>

class PartDatabase;

namespace TrevSDK::Common::Logging
{
class ILogger;
}

namespace TrevQRXIO
{

/// Writes the parts (only the visible ones with `visibleOnly`) as one platform of a QRX project: one unique
/// part and one instance per part, with its placement, name, nozzle, colour, inverted-normal count (when
/// the part was analysed) and visibility. Every part's mesh is locked for the whole call; a part whose mesh
/// is missing or busy makes the call fail. The file is replaced only by a complete one. False when nothing
/// was written; failures are logged as warnings. Any thread.
bool Export(std::string const& path, PartDatabase& parts, TrevSDK::Common::Logging::ILogger& logger, bool visibleOnly);

} // namespace TrevQRXIO
