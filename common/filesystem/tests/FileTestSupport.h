/*
 * Gives file tests a folder that removes itself, whole-file reading and writing, and predictable
 * data. ScratchFolder supplies the paths, WriteAll and ReadAll move the bytes, and Pattern makes
 * contents whose value at each offset can be computed.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace FileTestSupport
{

using Bytes = std::vector<unsigned char>;

/// A private folder for one test, removed with its contents afterwards.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "filesystem-test-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        _path = pattern;
    }
    ~ScratchFolder()
    {
        // The error_code overload reports filesystem errors without throwing, as an exception
        // leaving a destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    // A copy's destructor would remove the folder while the other object still uses it.
    ScratchFolder(ScratchFolder const&) = delete;
    ScratchFolder& operator=(ScratchFolder const&) = delete;

    std::string File(std::string const& name) const { return (_path / name).string(); }
    std::filesystem::path const& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

inline Bytes ReadAll(std::string const& path)
{
    // A file that cannot be opened yields an empty vector, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(std::string const& path, Bytes const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteAll(std::string const& path, std::string const& text)
{
    WriteAll(path, Bytes(text.begin(), text.end()));
}

/// Bytes 0, 1, 2, ... wrapping at 251 (a prime, so buffer sizes never line up with the pattern).
inline Bytes Pattern(std::size_t n, unsigned seed = 0)
{
    // `seed` shifts the start: Pattern(3, 250) gives 250, 0, 1.
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>((i + seed) % 251);
    return bytes;
}

} // namespace FileTestSupport
