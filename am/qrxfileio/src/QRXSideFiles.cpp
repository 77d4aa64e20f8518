/*
 * Hands out part file names and temporary paths for one save, then renames the pending files in
 * Commit or deletes them in the destructor.
 */
#include "QRXSideFiles.h"

#include "am/assemblies/SafePaths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace TrevAM
{

namespace
{

std::string Lower(std::string text)
{
    // tolower needs a value in the unsigned char range; a negative char would be undefined
    // behaviour.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

QRXSideFiles::~QRXSideFiles()
{
    for (auto const& [temporary, target] : m_pending)
    {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    }
}

std::string QRXSideFiles::ReserveName(std::string const& name)
{
    std::string const base = SafePaths::SafeBaseName(name, "UniquePart");
    std::string candidate = base + ".TrevQRX";
    // insert reports false for a name already taken, and on success it has reserved the name as
    // well. Base "Bolt" followed by base "bolt" gives "Bolt.TrevQRX" and "bolt(2).TrevQRX".
    for (int n = 2; !m_names.insert(Lower(candidate)).second; ++n)
        candidate = base + "(" + std::to_string(n) + ").TrevQRX";
    return candidate;
}

std::string QRXSideFiles::TemporaryPath(std::string const& folder, std::string const& fileName)
{
    std::filesystem::path const target = std::filesystem::path(folder) / fileName;
    // The process id and the running count keep temporary names apart, and staying in the target's
    // folder lets Commit use a plain rename.
    std::filesystem::path const temporary = std::filesystem::path(folder) /
        ("." + fileName + "." + std::to_string(::getpid()) + "." + std::to_string(m_pending.size()) + ".part");
    m_pending.emplace_back(temporary.string(), target.string());
    return temporary.string();
}

bool QRXSideFiles::Commit()
{
    bool ok = true;
    for (auto const& [temporary, target] : m_pending)
    {
        std::error_code error;
        std::filesystem::rename(temporary, target, error);
        ok = ok && !error;
    }
    m_pending.clear();
    return ok;
}

} // namespace TrevAM
