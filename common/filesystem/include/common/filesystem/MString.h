#pragma once

#include <string>

class MFile;

/// The SDK's older owning C-string class, kept for texts persisted in binary
/// files (16-bit length, then the characters; see READ and WRITE).
///
/// The text is a zero-terminated heap array, which may be null after some
/// operations (null counts as the empty text everywhere). In allocation mode 1
/// (the mode every constructor sets) a change of length reallocates the array
/// to exactly length + 1 bytes; other modes reuse a large enough array.
/// Positions are character indexes; 65535 (NotFound) stands for no match.
/// Nothing throws but the allocator.
class MString
{
public:
    static constexpr unsigned long NotFound = 65535;

    /// The empty text (an array of 1 byte).
    MString();
    /// A copy of text; null gives the empty text.
    MString(char const* text);
    /// A copy of other's text in an exact-size array (mode 1).
    MString(MString const& other);
    /// Frees the array.
    ~MString();

    /// Copies other's text; assigning the object's own array does nothing. A
    /// null source gives null data in mode 1 and an empty text otherwise.
    MString& operator=(MString const& other);
    MString& operator=(char const* text);

    /// Appends; a null source or a zero character appends nothing.
    MString& operator+=(MString const& other);
    MString& operator+=(char const* text);
    MString& operator+=(char c);

    /// The text (may be null, see the class comment).
    char const* GET_DATA() const { return _data; }
    /// Characters before the terminator.
    unsigned long GET_LENGTH() const { return _length; }

    /// Writes the 16-bit length of the text up to its first zero byte, then
    /// the characters. A text longer than 65535 characters is not written: the
    /// answer is false and the file records MFile::RESULT_INVALID_PARAMETER.
    /// True when everything was written.
    bool WRITE(MFile& file) const;
    /// Reads the 16-bit form; on a short read answers false and leaves the
    /// string unchanged, else the text becomes the characters up to the first
    /// zero byte.
    bool READ(MFile& file);

    /// Converts every character in place (C library case functions).
    void TOUPPER();
    void TOLOWER();
    /// Ends the text at n characters when it is longer; returns the data.
    char* TRUNCATE(unsigned long n);
    /// Keeps the characters first..last (inclusive; last clamped to the final
    /// character). Keeping nothing (last below first, or first outside the
    /// text) leaves null data.
    void CROP(unsigned long first, unsigned long last);
    /// A new string (mode 1) with what CROP would keep; this one is unchanged.
    MString SUBSTRING(unsigned long first, unsigned long last) const;
    /// Removes characters for which isNoise answers non-zero from the front
    /// and/or the back. isNoise must answer 0 for the zero character.
    void TRIM_NOISE(bool front, bool back, int (*isNoise)(int));
    /// Replaces the first occurrence of find by replacement (compared in lower
    /// case unless exactCase). False when the data is null, find is empty or
    /// nothing is found.
    bool REPLACE(char const* find, char const* replacement, bool exactCase);
    /// Returns an array of at least n + 1 bytes for the caller to write into,
    /// then RELEASE. A mode other than 0 becomes the allocation mode. Outside
    /// mode 1 a large enough array stays (cleared when clear is true); otherwise
    /// a new zeroed array of n + 1 bytes replaces it and its old text is gone.
    /// The length follows the text left in the array.
    char* RESERVE(unsigned long n, bool clear, unsigned long mode);
    /// After writing into the reserved array: terminates its last byte, takes
    /// the text's length, stores a mode other than 0, and in mode 1 shrinks the
    /// array to exactly length + 1 bytes. Does nothing without an array.
    void RELEASE(unsigned long mode);

    /// First / last position of c, or NotFound.
    unsigned long FIND(char c) const;
    unsigned long RFIND(char c) const;
    /// First position of the first patternLength characters of pattern
    /// (65535: all of it), or NotFound for an empty pattern, one longer than
    /// the text, or no match. Without exactCase compared in lower case.
    unsigned long FIND(char const* pattern, unsigned long patternLength, bool exactCase) const;

    /// Number conversions of the text (decimal; 0 when there is no number).
    /// INT clamps to the 32-bit range.
    int INT() const;
    long LONG() const;
    short SHORT() const;
    unsigned short USHORT() const;
    unsigned long ULONG() const;
    double DOUBLE() const;
    float FLOAT() const;

    /// Byte-wise comparisons (strcmp); null and empty are equal.
    bool operator==(MString const& other) const;
    bool operator!=(MString const& other) const;
    bool operator<(MString const& other) const;
    bool operator>(MString const& other) const;
    bool operator<=(MString const& other) const;
    bool operator>=(MString const& other) const;
    bool operator==(char const* other) const;
    bool operator!=(char const* other) const;
    bool operator<(char const* other) const;
    bool operator>(char const* other) const;
    bool operator<=(char const* other) const;
    bool operator>=(char const* other) const;

private:
    void _Free();
    void _Adopt(char* data, unsigned long length, unsigned long capacity);
    void _AssignText(char const* text, unsigned long length);
    void _Append(char const* text, unsigned long length);
    int _Compare(char const* other) const;
    char const* _Text() const { return _data != nullptr ? _data : ""; }

    char* _data = nullptr;
    unsigned long _length = 0;
    unsigned long _capacity = 0;
    unsigned long _mode = 1;
};

/// Concatenations; each gives a new string in mode 1. A null C string and a
/// zero character contribute nothing.
MString operator+(MString const& left, MString const& right);
MString operator+(MString const& left, char const* right);
MString operator+(char const* left, MString const& right);
MString operator+(MString const& left, char right);
MString operator+(char left, MString const& right);

/// Reads an MString from file into text (the empty text when the read fails).
/// A null file leaves text empty.
void _ReadStringFromMFile(std::string& text, MFile* file);
/// Writes text in the MString form; the file's result code tells of failures.
void _WriteStringToMFile(std::string const& text, MFile* file);
