#pragma once
// Saving the parts of the platform as a QRX project file.

#include <chrono>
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
/// the part was analysed) and visibility. Every part's mesh is locked for the whole call; a mesh that
/// another thread holds is waited for up to `patience` (the 3D view holds a new part's mesh while it builds
/// its geometry), and a part to export whose mesh is still busy then makes the call fail; one that has no mesh
/// makes it fail at once. The file is
/// replaced only by a complete one. False when nothing was written; failures are logged as warnings. Any
/// thread.
bool Export(std::string const& path, PartDatabase& parts, TrevSDK::Common::Logging::ILogger& logger, bool visibleOnly,
            std::chrono::milliseconds patience = std::chrono::seconds(10));

} // namespace TrevQRXIO
