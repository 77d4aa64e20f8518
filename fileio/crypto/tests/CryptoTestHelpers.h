/*
 * Gives the crypto tests temporary folders, whole-file reads and writes, seeded data and keys, and
 * hex conversion. The seeded functions start a new generator on each call, so equal arguments give
 * equal bytes and a failing test can be repeated. WriteFile throws when a write fails, while
 * ReadFile returns an empty string for a file it cannot open.
 */
#pragma once

#include "fileio/crypto/AES256GCM.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

namespace CryptoTest
{

/// A fresh folder under the system's temporary folder, removed with its content.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "trev-crypto-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so `pattern` holds the real folder name only
        // after this call succeeds.
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        _path = pattern;
    }
    ~ScratchFolder()
    {
        // With an error code, remove_all reports file-system errors without throwing; an exception
        // leaving a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    std::filesystem::path const& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

inline void WriteFile(std::filesystem::path const& path, std::string const& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

inline std::string ReadFile(std::filesystem::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

/// Deterministic bytes: text-like when `compressible`, uniform otherwise.
inline std::string MakeBytes(std::size_t size, unsigned seed, bool compressible = false)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    static char const words[] = "layer contour hatch support raft brim skirt nozzle ";
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] =
            compressible ? words[(i + random() % 3) % (sizeof(words) - 1)] : static_cast<char>(random());
    return bytes;
}

inline TrevSDK::FileIO::Crypto::AESEncryptionParameters MakeParameters(unsigned seed)
{
    TrevSDK::FileIO::Crypto::AESEncryptionParameters parameters;
    std::mt19937 random(seed);
    TrevSDK::FileIO::Crypto::AESEncryptionParameters::Key key;
    for (auto& byte : key)
        byte = static_cast<unsigned char>(random());
    parameters.SetKey(key);
    return parameters;
}

inline std::string Hex(std::string const& bytes)
{
    static char const digits[] = "0123456789abcdef";
    std::string hex;
    // An unsigned byte keeps both table indexes in 0 to 15: 0xaf gives digits[10] and digits[15],
    // "af". A negative char would index before the table.
    for (unsigned char c : bytes)
    {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

inline std::string FromHex(std::string const& hex)
{
    std::string bytes;
    // A last digit without a partner is ignored: "abc" gives the single byte 0xab.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

} // namespace CryptoTest
