/*
 * Appends each message as one prefixed line to a text file, opening and closing the file every
 * time, so a new name takes effect with the next message.
 */
#include "rendering/utilities/Logger.h"

#include <cstdio>

namespace TrevSDK::Rendering
{
namespace
{

char const* Prefix(LogType type)
{
    switch (type)
    {
    case LogType::Error:
        return "ERROR (rendering) : ";
    case LogType::Warning:
        return "WARNING (rendering) : ";
    case LogType::Info:
        return "Info (rendering) : ";
    case LogType::Trace:
        return "Trace (rendering) : ";
    }
    // Reached only by a value outside the four cases.
    return "Logging (rendering) : ";
}

} // namespace

FileLogger::FileLogger(char const* fileName)
{
    SetFilename(fileName);
}

void FileLogger::SetFilename(char const* fileName)
{
    // A null name becomes the empty one, which makes Log return without writing.
    _fileName = fileName != nullptr ? fileName : "";
}

void FileLogger::Log(LogType type, char const* text)
{
    if (_fileName.empty())
        return;
    std::FILE* file = std::fopen(_fileName.c_str(), "a");
    if (file == nullptr)
        return;
    std::fputs(Prefix(type), file);
    std::fputs(text != nullptr ? text : "", file);
    std::fputc('\n', file);
    std::fflush(file);
    std::fclose(file);
}

} // namespace TrevSDK::Rendering
