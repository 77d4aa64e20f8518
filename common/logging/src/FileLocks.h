#pragma once

#include <mutex>
#include <string>

namespace TrevSDK::Common::Logging
{

/// The process-wide mutex of a log file path, made on first request. The key
/// is the path exactly as given, so two spellings of one file get two
/// mutexes. The mutexes live until process exit.
std::mutex& GetFileMutex(std::string const& path);

} // namespace TrevSDK::Common::Logging
