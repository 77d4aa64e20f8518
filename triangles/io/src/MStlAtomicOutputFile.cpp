/*
 * Writes a file under a temporary name and moves it onto the target at the end, with _open and a
 * non-empty _temporary recording what still has to be closed or removed.
 */
#include "MStlAtomicOutputFile.h"

#include <cstdio>
#include <random>

MStlAtomicOutputFile::~MStlAtomicOutputFile()
{
    Discard();
}

bool MStlAtomicOutputFile::Open(bool text)
{
    // A second Open drops the earlier temporary first, so none is left behind.
    Discard();
    std::random_device device;
    static char const digits[] = "0123456789abcdef";
    std::string suffix;
    for (int i = 0; i < 12; ++i)
        suffix.push_back(digits[device() % 16]);
    _temporary = _target + "." + suffix + ".tmp";
    _open = text ? _file.OPEN_ASCII_WRITE(_temporary.c_str()) : _file.OPEN_WRITE(_temporary.c_str());
    // With the name cleared, Discard does not try to remove a file that was never opened.
    if (!_open)
        _temporary.clear();
    return _open;
}

bool MStlAtomicOutputFile::Commit()
{
    if (!_open)
        return false;
    bool const closed = _file.CLOSE() && _file.GET_RESULT() == 0;
    _open = false;
    if (!closed || std::rename(_temporary.c_str(), _target.c_str()) != 0)
    {
        std::remove(_temporary.c_str());
        _temporary.clear();
        return false;
    }
    _temporary.clear();
    return true;
}

void MStlAtomicOutputFile::Discard()
{
    if (_open)
    {
        _file.CLOSE();
        _open = false;
    }
    if (!_temporary.empty())
    {
        std::remove(_temporary.c_str());
        _temporary.clear();
    }
}
