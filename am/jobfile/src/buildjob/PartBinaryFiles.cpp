/*
 * Makes a binary file entry for each part of a job that is not skipped, with a name taken from the
 * part and unique within the run when ASCII case is ignored. The part's name is first stripped of
 * path separators and control characters, then numbered while it is taken, then joined to the
 * folder.
 */
#include "am/jobfile/buildjob/PartBinaryFiles.h"

#include <set>

namespace TrevAM
{
namespace BuildJob
{

namespace
{
std::string Folded(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string JoinPath(std::string const& folder, std::string const& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}
} // namespace

std::string SafeBinaryBaseName(std::string const& partName)
{
    if (partName.empty() || partName == "." || partName == "..")
        return "PartBinary";
    std::string name = partName;
    for (char& c : name)
    {
        // Unsigned, so that UTF-8 bytes do not count as control characters.
        unsigned char const u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f)
            c = '_';
    }
    return name;
}

void MakePartNamedBinaryFiles(Job const& job, std::string const& folder,
                              std::function<boost::shared_ptr<BinaryFile>()> const& make,
                              std::vector<boost::shared_ptr<BinaryFile>>& files,
                              std::function<bool(std::size_t)> const& skip)
{
    files.clear();
    std::set<std::string> used; // folded names of this run
    auto const& parts = job.GetParts();
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        if (skip && skip(i))
            continue;
        boost::shared_ptr<BinaryFile> file = make();
        files.push_back(file);
        auto const* part = dynamic_cast<Part const*>(parts[i].get());
        std::string const base = SafeBinaryBaseName(part != nullptr ? part->Name : std::string());
        std::string candidate = base + ".bin";
        // Parts "Cube", "cube" and "Cube" get "Cube.bin", "cube_(2).bin" and "Cube_(3).bin".
        for (unsigned long k = 2; used.count(Folded(candidate)) != 0; ++k)
            candidate = base + "_(" + std::to_string(k) + ").bin";
        used.insert(Folded(candidate));
        file->Name = candidate;
        file->Path = JoinPath(folder, candidate);
        file->XmlFile = folder;
        // The index in the job, not in `files`, so skipped parts leave gaps.
        file->ID = static_cast<std::int64_t>(i);
    }
}

} // namespace BuildJob
} // namespace TrevAM
