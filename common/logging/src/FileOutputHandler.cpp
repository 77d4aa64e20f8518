#include "common/logging/FileOutputHandler.h"

#include "FileLocks.h"

#include <cerrno>
#include <cstring>

namespace TrevSDK::Common::Logging
{

FileOutputHandler::FileOutputHandler(std::string path, bool flush, bool append)
    : FileOutputHandler(std::move(path), std::make_shared<DefaultFormatter>("%H:%M:%S"), flush, append)
{
}

FileOutputHandler::FileOutputHandler(std::string path, std::shared_ptr<ILogInfoFormatter> formatter,
                                     bool flush, bool append)
    : _formatter(std::move(formatter)), _flush(flush), _path(std::move(path))
{
    _Open(append);
}

void FileOutputHandler::_Open(bool append)
{
    _pathMutex = &GetFileMutex(_path);
    std::FILE* file = std::fopen(_path.c_str(), append ? "a" : "w");
    if (file == nullptr)
    {
        int const error = errno;
        std::fprintf(stderr, "log file \"%s\" cannot be opened: %s; its lines are dropped\n", _path.c_str(),
                     std::strerror(error));
        return;
    }
    // Handlers of other loggers may hold their own handle on the same path:
    // each line must leave the buffer whole while the path's lock is held,
    // or buffers written out at arbitrary points would cut lines into others.
    std::setvbuf(file, nullptr, _IOLBF, BUFSIZ);
    _file.reset(file, [](std::FILE* f) {
        std::fflush(f);
        std::fclose(f);
    });
}

void FileOutputHandler::operator()(LogInfo const& info)
{
    std::lock_guard<std::mutex> guard(*_pathMutex);
    if (!_file)
        return;
    std::string const line = _formatter->FormatLogInfo(info);
    std::fwrite(line.data(), 1, line.size(), _file.get());
    if (_flush)
        std::fflush(_file.get());
}

} // namespace TrevSDK::Common::Logging
