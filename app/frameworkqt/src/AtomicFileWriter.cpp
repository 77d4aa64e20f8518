/*
 * Writes a file under a temporary name beside its target and renames it over the target once all
 * writes and the close have succeeded. Open comes first, then Write as often as needed, then
 * Commit; Discard, which the destructor also runs, removes what was not committed.
 */
#include "AtomicFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

AtomicFileWriter::~AtomicFileWriter()
{
    Discard();
}

bool AtomicFileWriter::Open(std::string const& path)
{
    Discard();
    _path = path;
    _failed = false;
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%08x.part", static_cast<unsigned>(random()));
        std::string const name = path + suffix;
        // Mode 0666 under the umask, as for any file the user's programs make.
        int const fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            _fd = fd;
            _temporary = name;
            return true;
        }
        // Only a name already taken merits another random suffix; a missing folder would fail
        // every attempt alike.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool AtomicFileWriter::Write(char const* data, std::size_t size)
{
    if (_fd < 0 || _failed)
        return false;
    while (size > 0)
    {
        ssize_t const written = ::write(_fd, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            // Stays set until the next Open: later writes are refused and Commit discards the
            // incomplete file.
            _failed = true;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool AtomicFileWriter::Commit()
{
    if (_fd < 0)
        return false;
    int const fd = _fd;
    // Cleared before the close so that Discard below cannot close the descriptor twice.
    _fd = -1;
    bool ok = !_failed;
    if (::close(fd) != 0)
        ok = false;
    if (ok && std::rename(_temporary.c_str(), _path.c_str()) == 0)
    {
        // Leaves Discard nothing to unlink after the rename.
        _temporary.clear();
        return true;
    }
    Discard();
    return false;
}

void AtomicFileWriter::Discard()
{
    if (_fd >= 0)
    {
        ::close(_fd);
        _fd = -1;
    }
    if (!_temporary.empty())
    {
        ::unlink(_temporary.c_str());
        _temporary.clear();
    }
}
