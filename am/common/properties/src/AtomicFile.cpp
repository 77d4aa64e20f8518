/*
 * Writes a file under a temporary name in the target's own folder and renames it over the target
 * once complete. The constructor opens the temporary file, Write appends and remembers the first
 * error, and Commit closes and renames. m_fd carries the state: 0 or more means open and not yet
 * committed, and then the destructor still has a file to close and delete.
 */
#include "AtomicFile.h"

#include <boost/filesystem.hpp>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace TrevAM::Detail
{

AtomicFile::AtomicFile(std::string target) : m_target(std::move(target))
{
    boost::filesystem::path const path(m_target);
    boost::filesystem::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";
    // A few attempts in case a generated name is taken; O_EXCL never reuses a file.
    for (int attempt = 0; attempt < 8 && m_fd < 0; ++attempt)
    {
        boost::system::error_code error;
        // Each % becomes a random hex digit, so "a/b.txt" may give "a/.b.txt.1f3c09ae.tmp".
        // Staying in the target's folder keeps the later rename within one directory.
        boost::filesystem::path const candidate =
            folder / boost::filesystem::unique_path("." + path.filename().string() + ".%%%%%%%%.tmp", error);
        if (error)
            return;
        m_temporary = candidate.string();
        m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST)
            return;
    }
}

AtomicFile::~AtomicFile()
{
    if (m_fd >= 0)
    {
        ::close(m_fd);
        ::unlink(m_temporary.c_str());
    }
}

bool AtomicFile::Write(char const* data, std::size_t size)
{
    if (m_fd < 0)
        return false;
    while (size > 0 && !m_failed)
    {
        ssize_t const written = ::write(m_fd, data, size);
        if (written < 0)
        {
            // A signal came before any byte went out; the same bytes are tried again.
            if (errno == EINTR)
                continue;
            m_failed = true;
            break;
        }
        // write may take only part of the bytes; the loop goes on with the rest.
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return !m_failed;
}

bool AtomicFile::Commit()
{
    if (m_fd < 0)
        return false;
    int const fd = m_fd;
    // Cleared first, so that the destructor does not close the descriptor a second time.
    m_fd = -1;
    bool ok = !m_failed;
    if (::close(fd) != 0)
        ok = false;
    if (ok && std::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        ok = false;
    if (!ok)
        ::unlink(m_temporary.c_str());
    return ok;
}

bool CreateParentFolders(std::string const& path)
{
    boost::filesystem::path const parent = boost::filesystem::path(path).parent_path();
    if (parent.empty())
        return true;
    boost::system::error_code error;
    boost::filesystem::create_directories(parent, error);
    // create_directories also returns false when the folder already exists, so its result is not
    // used.
    return !error && boost::filesystem::is_directory(parent, error);
}

} // namespace TrevAM::Detail
