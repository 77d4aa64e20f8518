#pragma once

#include <string>

// Where archive entries land on disk, and the atomic writing of one entry.
namespace ExtractTarget
{

// True when `name` can be used below a folder: not empty, not absolute, no
// backslash, no drive letter and no ".." component.
bool IsSafeEntryName(std::string const& name);

// The target path of entry `name` below `folder`: folder, '/' unless
// `plainJoin`, name. With plainJoin the entry must stay within the folder
// that `folder` names or ends in. Throws MZipArchiveError::MGeneric
// ("Entry path leaves the target folder", name) when the name is unsafe or
// the target would land outside that folder.
std::string Build(std::string const& folder, std::string const& name, bool plainJoin);

// True when `path` ends in '/' or '\\' and so names a folder.
bool NamesFolder(std::string const& path);

// Creates the folder `path` names (trailing separators ignored) with its
// missing parents; answers whether it exists as a folder afterwards.
bool MakeFolder(std::string const& path);

// A new file in the folder of a target, renamed over the target once it is
// complete; removed when dropped before that.
class PendingFile
{
public:
    // Creates the file next to `target`, with the mode a new file would get
    // from "wb". Answers false (errno set) when it cannot.
    bool Create(std::string const& target);
    // Appends `n` bytes; false when the write fails.
    bool Write(void const* data, std::size_t n);
    // Closes the file, keeping it pending; false when the close fails.
    bool Close();
    // Closes the file (unless Close() did) and renames it over the target;
    // false when either fails (the file is removed then).
    bool Commit();
    // Removes the file unless committed.
    ~PendingFile();

    std::string const& Target() const { return _target; }

private:
    void _Discard();

    std::string _target;
    std::string _path;
    int _fd = -1;
    bool _pending = false;
};

} // namespace ExtractTarget
