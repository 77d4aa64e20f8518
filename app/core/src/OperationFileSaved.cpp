#include "app/core/OperationFileSaved.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

OperationFileSaved::OperationFileSaved(std::string const& name, std::string path, std::string error)
    : OperationBaseAsync(name), _path(std::move(path)), _error(std::move(error))
{
}

std::string OperationFileSaved::GetOutputFilePath() const
{
    if (!_error.empty())
        return {};
    return std::filesystem::path(_path).parent_path().string();
}

void OperationFileSaved::_Execute(IExecuteContext&)
{
    if (_error.empty())
        MarkComplete(SavedTo(_path), true, "");
    else
        MarkComplete("", false, _error);
}

std::string DescribeUnwritableFile(std::string const& path)
{
    std::filesystem::path const folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    if (!folder.empty() && !std::filesystem::is_directory(folder, error))
        return "The folder " + folder.string() + " does not exist.";
    if (::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0)
        return "The folder " + folder.string() + " cannot be written to.";
    return "The file could not be written there.";
}
