/*
 * Keeps zero-terminated text in a heap array that the object owns, where _capacity counts the
 * terminator and _length does not. Assignments and appends go through _AssignText and _Append,
 * which reuse the array when it is large enough and _mode is not 1, and otherwise build a new one
 * and pass it to _Adopt. After _Free the array is null, so code that touches _data has to allow
 * for that. In an MFile the text is a 16-bit length followed by its characters.
 */
#include "common/filesystem/MString.h"

#include "common/filesystem/MFile.h"

#include <cstring>
#include <string>

// Construction, assignment, concatenation and persistence of MString.

namespace
{

char* NewArray(unsigned long bytes)
{
    return new char[bytes]();
}

unsigned long LengthOf(char const* text)
{
    return text == nullptr ? 0 : std::strlen(text);
}

} // namespace

MString::MString() : _data(NewArray(1)), _length(0), _capacity(1) {}

MString::MString(char const* text) : MString()
{
    if (text != nullptr)
        _AssignText(text, std::strlen(text));
}

MString::MString(MString const& other) : MString()
{
    if (other._data != nullptr)
        _AssignText(other._data, other._length);
}

MString::~MString()
{
    _Free();
}

void MString::_Free()
{
    delete[] _data;
    _data = nullptr;
    _length = 0;
    _capacity = 0;
}

// Takes ownership of `data`, which must come from new[]. Whatever the caller still needs from the
// old array has to be copied before this call.
void MString::_Adopt(char* data, unsigned long length, unsigned long capacity)
{
    delete[] _data;
    _data = data;
    _length = length;
    _capacity = capacity;
}

void MString::_AssignText(char const* text, unsigned long length)
{
    // text may point into our own array, so the old array goes last.
    if (_mode != 1 && _data != nullptr && _capacity >= length + 1)
    {
        std::memmove(_data, text, length);
        _data[length] = '\0';
        _length = length;
        return;
    }
    char* fresh = NewArray(length + 1);
    std::memcpy(fresh, text, length);
    _Adopt(fresh, length, length + 1);
}

void MString::_Append(char const* text, unsigned long length)
{
    if (text == nullptr || length == 0)
        return;
    // `s += s` works on both paths: the length was passed by value before _length changes, and the
    // source is read before _Adopt deletes the old array.
    unsigned long const total = _length + length;
    if (_mode != 1 && _data != nullptr && _capacity >= total + 1)
    {
        std::memmove(_data + _length, text, length);
        _data[total] = '\0';
        _length = total;
        return;
    }
    char* fresh = NewArray(total + 1);
    if (_data != nullptr)
        std::memcpy(fresh, _data, _length);
    std::memcpy(fresh + _length, text, length);
    _Adopt(fresh, total, total + 1);
}

MString& MString::operator=(MString const& other)
{
    // Equal pointers mean self-assignment or two strings without an array. Otherwise the copy goes
    // by pointer and ends at the first zero byte, and the target keeps its own _mode.
    if (other._data == _data)
        return *this;
    return *this = other._data;
}

MString& MString::operator=(char const* text)
{
    if (text == _data)
        return *this;
    if (text == nullptr)
    {
        // In mode 1 the array is given up altogether; in other modes the result is an empty text
        // with an array behind it.
        if (_mode == 1)
            _Free();
        else if (_data == nullptr)
            _Adopt(NewArray(1), 0, 1);
        else
        {
            _data[0] = '\0';
            _length = 0;
        }
        return *this;
    }
    _AssignText(text, std::strlen(text));
    return *this;
}

MString& MString::operator+=(MString const& other)
{
    _Append(other._data, other._data == nullptr ? 0 : other._length);
    return *this;
}

MString& MString::operator+=(char const* text)
{
    _Append(text, LengthOf(text));
    return *this;
}

MString& MString::operator+=(char c)
{
    _Append(&c, c == '\0' ? 0 : 1);
    return *this;
}

MString operator+(MString const& left, MString const& right)
{
    MString result(left);
    result += right;
    return result;
}

MString operator+(MString const& left, char const* right)
{
    MString result(left);
    result += right;
    return result;
}

MString operator+(char const* left, MString const& right)
{
    MString result(left);
    result += right;
    return result;
}

MString operator+(MString const& left, char right)
{
    MString result(left);
    result += right;
    return result;
}

MString operator+(char left, MString const& right)
{
    MString result;
    result += left;
    result += right;
    return result;
}

bool MString::WRITE(MFile& file) const
{
    char const* text = _Text();
    unsigned long const length = std::strlen(text);
    if (length > 0xFFFF)
    {
        // Refused by the file, which records why.
        file.WRITE_STRING_DATA(text);
        return false;
    }
    // The 16-bit prefix caps the text at 65535 bytes. "abc" takes 5 bytes in the file: the length
    // 3, then three characters without a terminator.
    unsigned short const stored = static_cast<unsigned short>(length);
    if (file.WriteInt16(&stored, 1) != 2)
        return false;
    return file.WRITE(text, length) == length;
}

bool MString::READ(MFile& file)
{
    unsigned short length = 0;
    if (file.ReadInt16(&length, 1) != 2)
        return false;
    // Reading into a local leaves the string's old text in place when the file holds fewer
    // characters than the prefix promises.
    std::string read(length, '\0');
    if (file.READ(read.data(), length) != length)
        return false;
    _AssignText(read.c_str(), std::strlen(read.c_str()));
    return true;
}

void _ReadStringFromMFile(std::string& text, MFile* file)
{
    // Clearing first means that a null file or a failed read yields an empty text, not the former
    // one.
    text.clear();
    MString read;
    if (file != nullptr && read.READ(*file))
        text = read.GET_DATA() != nullptr ? read.GET_DATA() : "";
}

void _WriteStringToMFile(std::string const& text, MFile* file)
{
    if (file != nullptr)
        MString(text.c_str()).WRITE(*file);
}
