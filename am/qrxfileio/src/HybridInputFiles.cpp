/*
 * Walks a folder tree and sorts the files it meets by extension into lists of part, platform,
 * project, QRX and property files, plus one combined list. SetInputFolder offers each entry that
 * is not a folder to _OnAddFile, which ignores kinds it does not know. What _IsValid accepts
 * depends on these lists alone.
 */
#include "am/qrxfileio/HybridInputFiles.h"

#include "am/common/objects/ExternalProperties.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace TrevAM
{
namespace
{

namespace fs = std::filesystem;

// Keeps the dot, so "Job.PPart" gives ".ppart"; a name without an extension gives an empty string.
std::string LowerExtension(std::string const& path)
{
    std::string extension = fs::path(path).extension().string();
    // The lambda takes unsigned char because std::tolower is undefined for negative char values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return extension;
}

} // namespace

bool HybridInputFiles::SetInputFolder(std::string const& folder)
{
    std::error_code error;
    // The plain iterator does not descend through links to folders, so a link cannot make it loop.
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
    for (fs::recursive_directory_iterator end; !error && walk != end; walk.increment(error))
    {
        fs::directory_entry const& entry = *walk;
        std::error_code kind;
        if (entry.is_directory(kind) || kind)
            continue;
        _OnAddFile(entry.path().string());
    }
    return IsValid();
}

bool HybridInputFiles::_OnAddFile(std::string const& path)
{
    std::string const extension = LowerExtension(path);
    std::vector<DataFile>* list = nullptr;
    int kind = 0;
    if (extension == ".pelorinpart" || extension == ".ppart")
        list = &m_partFiles, kind = ePart;
    else if (extension == ".pelorinplatform")
        list = &m_platformFiles, kind = ePlatform;
    else if (extension == ".pelorin")
        list = &m_projectFiles, kind = eProject;
    else if (extension == ".trevqrx" || extension == ".orvk")
        list = &m_qrxFiles, kind = eQRX;
    else if (extension == ".xml" && DatabaseExternalProperties::IsValidPropertyFile(path))
        list = &m_propertyFiles, kind = eProperties;
    // An .xml file that is no property file also ends here and enters no list.
    if (list == nullptr)
        return false;
    list->push_back({path, kind});
    m_allFiles.push_back({path, kind});
    return true;
}

bool HybridInputFiles::_IsValid() const
{
    // Part and property files alone do not make a valid set.
    return !m_allFiles.empty() &&
           (!m_projectFiles.empty() || !m_qrxFiles.empty() || !m_platformFiles.empty());
}

} // namespace TrevAM
