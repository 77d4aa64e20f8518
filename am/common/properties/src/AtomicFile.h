#pragma once

#include <cstddef>
#include <string>

namespace TrevAM::Detail
{

/// A file written beside its target and renamed over it once complete, so an
/// existing target is never lost to a failed write. Not committed, the
/// temporary file is removed when the object goes.
class AtomicFile
{
public:
    /// Creates the temporary file in the target's folder (which must exist);
    /// IsOpen() tells whether that worked.
    explicit AtomicFile(std::string target);
    ~AtomicFile();
    AtomicFile(AtomicFile const&) = delete;
    AtomicFile& operator=(AtomicFile const&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    /// Appends bytes; false when not all were written.
    bool Write(char const* data, std::size_t size);
    /// Closes the temporary file and renames it over the target; false when
    /// any write, the close or the rename failed (the target is then unchanged).
    bool Commit();

private:
    std::string m_target;
    std::string m_temporary;
    int m_fd = -1;
    bool m_failed = false;
};

/// Creates the parent folders of `path`; false when that fails.
bool CreateParentFolders(std::string const& path);

} // namespace TrevAM::Detail
