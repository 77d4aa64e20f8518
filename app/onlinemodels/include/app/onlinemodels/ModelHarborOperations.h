#pragma once
// Moving files between the platform and the online model service: downloading a model as a part, and
// uploading a part, optionally having the service repair it and putting the repaired model in its place.

#include <string>

class ApplicationContext;
class JsonTree;

namespace ModelHarbor
{

/// "DownloadModel": "modelID" (number). Downloads into a fresh temporary folder and imports the file
/// once it arrived.
void ImportCloudModel(ApplicationContext& context, JsonTree const& parameters);
/// "UploadModel" (repair false) and "RepairModel" (repair true): "id" (a part), "name", "description"
/// (texts), "units", "licensing" (numbers), "tags" (texts, optional). "m_repair_state" follows the stages;
/// a failure sets it to 0 with a message in "m_last_error".
void _UploadModel(ApplicationContext& context, JsonTree const& parameters, bool repair);

/// `name` as a file name of one folder: the part after the last "/" or "\", control characters and double
/// quotes replaced by "_"; "part" for an empty name, "." or "..".
std::string SafeBaseName(std::string const& name);
/// A new folder of its own (owner-only) in the program's temporary folder; throws std::runtime_error
/// when it cannot be made.
std::string MakeChainFolder();

} // namespace ModelHarbor
