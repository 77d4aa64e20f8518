/*
 * Seals and opens whole files with AES-256-GCM, holding the complete content in memory between
 * reading and writing. _Encrypt and _Decrypt share their options: ivInFile decides whether the IV
 * stands in front of the data or is known to both sides, and in the first case the IV is copied
 * back into the options. RavorOvo turns its settings into options of the second kind and hands
 * them to the general export and import.
 */
#include "am/qrxfileio/StlPlatformXML.h"

#include "fileio/crypto/AES256GCM.h"

#include <sys/random.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace TrevAM::StlPlatformXML
{
namespace
{

using TrevSDK::FileIO::Crypto::AES_256_GCM_IVSize;
using TrevSDK::FileIO::Crypto::AESEncryptionParameters;

AESEncryptionParameters ParametersOf(EncryptOptions const& options)
{
    AESEncryptionParameters parameters;
    parameters.SetKeyType(TrevSDK::FileIO::Crypto::UserKey);
    parameters.SetKey(options.key);
    return parameters;
}

// An empty file gives an empty string and true; false means that it could not be opened or that
// the stream went bad while reading.
bool ReadWhole(std::string const& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteWhole(std::string const& path, std::string const& bytes)
{
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed before the test, because buffered bytes may fail to reach the disk only at this
        // point. The block then ends the stream before a failed file is removed.
        out.close();
        if (out)
            return true;
    }
    std::remove(path.c_str());
    return false;
}

} // namespace

bool _Encrypt(std::string const& in, std::string const& out, EncryptOptions& options)
{
    std::string plain;
    if (!ReadWhole(in, plain))
        return false;
    std::string sealed;
    try
    {
        if (options.ivInFile)
        {
            // A fresh IV, stored in front of the data, and kept in the options.
            TrevSDK::FileIO::Crypto::Encryption::AES_256_GCM(sealed, plain, ParametersOf(options));
            std::copy_n(sealed.begin(), AES_256_GCM_IVSize, options.iv.begin());
        }
        else
        {
            // The peer knows the IV (and the key) beforehand and reads no IV from the file.
            TrevSDK::FileIO::Crypto::Encryption::AES_256_GCM(sealed, plain, options.iv, ParametersOf(options));
        }
    }
    catch (std::exception const&)
    {
        return false;
    }
    return WriteWhole(out, sealed);
}

bool _Decrypt(std::string const& in, std::string const& out, EncryptOptions& options)
{
    std::string sealed;
    if (!ReadWhole(in, sealed))
        return false;
    AESEncryptionParameters const parameters = ParametersOf(options);
    std::string plain;
    bool opened = false;
    try
    {
        if (!options.ivInFile)
            opened = TrevSDK::FileIO::Crypto::Decryption::AES_256_GCM(plain, sealed, options.iv, parameters);
        // Reached with the IV in the file, or when the known IV did not open the data; no separate
        // IV is passed here. An exception from the first try skips this one.
        if (!opened)
            opened = TrevSDK::FileIO::Crypto::Decryption::AES_256_GCM(plain, sealed, parameters);
        if (opened && options.ivInFile)
            std::copy_n(sealed.begin(), AES_256_GCM_IVSize, options.iv.begin());
    }
    catch (std::exception const&)
    {
        opened = false;
    }
    return opened && WriteWhole(out, plain);
}

namespace RavorOvo
{

// A key of 5 bytes fills the first 5 and leaves 0x01 in the rest; one that is too long is cut. The
// filler is part of the key, so another value would no longer open files sealed with a short one.
Key MakeKey(Settings const& settings)
{
    Key key;
    key.fill(0x01);
    std::copy_n(settings.key.begin(), std::min(settings.key.size(), key.size()), key.begin());
    return key;
}

IV MakeIV(bool random, Settings const& settings)
{
    IV iv{};
    if (!random)
    {
        std::copy_n(settings.iv.begin(), std::min(settings.iv.size(), iv.size()), iv.begin());
        return iv;
    }
    std::size_t filled = 0;
    while (filled < iv.size())
    {
        // getrandom may deliver fewer bytes than asked, so each pass requests just the rest after
        // those already filled.
        ssize_t const got = getrandom(iv.data() + filled, iv.size() - filled, 0);
        if (got < 0)
            throw std::runtime_error("No random bytes for an initialisation vector");
        filled += static_cast<std::size_t>(got);
    }
    return iv;
}

void MakeOptions(EncryptOptions& options, Settings const& settings)
{
    options.encrypt = true;
    options.ivInFile = false;
    options.key = MakeKey(settings);
    options.iv = MakeIV(false, settings);
}

bool ExportPlatform(Platform const& platform, std::string const& xmlPath, Settings const& settings)
{
    EncryptOptions options;
    MakeOptions(options, settings);
    return StlPlatformXML::ExportPlatform(platform, xmlPath, options);
}

bool ImportPlatform(Database& database, std::string const& xmlPath, Settings const& settings)
{
    EncryptOptions options;
    MakeOptions(options, settings);
    return StlPlatformXML::ImportPlatform(database, xmlPath, options);
}

} // namespace RavorOvo
} // namespace TrevAM::StlPlatformXML
