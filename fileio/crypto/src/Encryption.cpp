/*
 * Encrypts and decrypts whole messages with AES-256-GCM for strings, streams and byte vectors. A
 * message is a fresh IV, the ciphertext and the tag, except in the two overloads that take an IV,
 * whose stored form leaves it out. The overloads pick the key with Detail::SelectKey, hold the
 * whole input in memory and pass it to Seal or Open. String and vector output is appended, and
 * decryption cuts it back to its old length when the tag does not match.
 */
#include "fileio/crypto/AES256GCM.h"

#include "GcmPrimitive.h"
#include "StreamHelpers.h"

#include <istream>
#include <ostream>

namespace TrevSDK::FileIO::Crypto
{
namespace
{

// Writes IV, ciphertext and tag of `size` bytes at `data` to `out`, which has
// room for size + AES_256_GCM_Overhead bytes.
void _SealMessage(AESEncryptionParameters::Key const& key, unsigned char const* data, std::size_t size,
                  unsigned char* out)
{
    Detail::DrawRandomIV(out);
    Detail::Seal(key, out, AES_256_GCM_IVSize, data, size, out + AES_256_GCM_IVSize);
}

// Decrypts a message of `size` bytes at `in` into `out` (size - overhead bytes).
bool _OpenMessage(AESEncryptionParameters::Key const& key, unsigned char const* in, std::size_t size,
                  unsigned char* out)
{
    // Must come before the subtraction below: sizes are unsigned, so 31 - 32 would wrap to a huge
    // length.
    if (size < AES_256_GCM_Overhead)
        return false;
    return Detail::Open(key, in, AES_256_GCM_IVSize, in + AES_256_GCM_IVSize, size - AES_256_GCM_Overhead,
                        out);
}

unsigned char const* _Bytes(std::string const& text)
{
    return reinterpret_cast<unsigned char const*>(text.data());
}

// The encrypted form of `text`.
std::string _Sealed(AESEncryptionParameters::Key const& key, std::string const& text)
{
    std::string sealed(text.size() + AES_256_GCM_Overhead, '\0');
    _SealMessage(key, _Bytes(text), text.size(), reinterpret_cast<unsigned char*>(sealed.data()));
    return sealed;
}

// Appends the plaintext of `in` to `out`, decrypting straight into the grown tail. `in` must not
// be `out` itself, because the resize would change the input.
bool _AppendPlaintext(std::string& out, std::string const& in, AESEncryptionParameters::Key const& key)
{
    if (in.size() < AES_256_GCM_Overhead)
        return false;
    auto const old_size = out.size();
    out.resize(old_size + in.size() - AES_256_GCM_Overhead);
    if (_OpenMessage(key, _Bytes(in), in.size(), reinterpret_cast<unsigned char*>(out.data() + old_size)))
        return true;
    // Open may have written unverified plaintext before the tag failed, so the tail is cut off
    // again.
    out.resize(old_size);
    return false;
}

} // namespace

namespace Encryption
{

void AES_256_GCM(std::string& out, std::string const& in, AESEncryptionParameters const& parameters)
{
    // The message is complete in a temporary before `out` grows, so a throw from key selection or
    // sealing leaves `out` as it was, and `in` may be the same string.
    out += _Sealed(Detail::SelectKey(parameters), in);
}

void AES_256_GCM(std::ostream& out, std::istream& in, AESEncryptionParameters const& parameters)
{
    // Chosen before reading, so a bad key type throws with the input stream still unconsumed.
    auto const key = Detail::SelectKey(parameters);
    std::string const sealed = _Sealed(key, Detail::ReadToEnd(in));
    Detail::WriteAll(out, sealed.data(), sealed.size());
}

void AES_256_GCM(std::ostream& out, std::string const& in, AESEncryptionParameters const& parameters)
{
    std::string const sealed = _Sealed(Detail::SelectKey(parameters), in);
    Detail::WriteAll(out, sealed.data(), sealed.size());
}

void AES_256_GCM(std::vector<unsigned char>& out, unsigned char const* data, std::size_t size,
                 AESEncryptionParameters const& parameters)
{
    auto const key = Detail::SelectKey(parameters);
    auto const old_size = out.size();
    // This may reallocate, so `data` must not point into `out`. For 2 old bytes and 4 new ones the
    // size becomes 2 + 4 + 32 = 38.
    out.resize(old_size + size + AES_256_GCM_Overhead);
    try
    {
        _SealMessage(key, data, size, out.data() + old_size);
    }
    catch (...)
    {
        out.resize(old_size);
        throw;
    }
}

// The caller keeps the IV and must hand the same one to the matching Decryption overload. An IV
// must never be used twice under one key, as GCM then loses both secrecy and authenticity.
void AES_256_GCM(std::string& out, std::string const& in, AESEncryptionParameters::IV const& iv,
                 AESEncryptionParameters const& parameters)
{
    auto const key = Detail::SelectKey(parameters);
    std::string sealed(in.size() + AES_256_GCM_TagSize, '\0');
    Detail::Seal(key, iv.data(), iv.size(), _Bytes(in), in.size(), reinterpret_cast<unsigned char*>(sealed.data()));
    out += sealed;
}

} // namespace Encryption

namespace Decryption
{

bool AES_256_GCM(std::string& out, std::string const& in, AESEncryptionParameters const& parameters)
{
    return _AppendPlaintext(out, in, Detail::SelectKey(parameters));
}

bool AES_256_GCM(std::ostream& out, std::istream& in, AESEncryptionParameters const& parameters)
{
    // Outside the try block: a bad key type still throws, while a failed read gives false.
    auto const key = Detail::SelectKey(parameters);
    // Holds the plaintext back until the tag has matched, so nothing unverified reaches `out`.
    std::string plain;
    try
    {
        if (!_AppendPlaintext(plain, Detail::ReadToEnd(in), key))
            return false;
    }
    catch (std::exception const&)
    {
        return false;
    }
    return plain.empty() ||
           static_cast<bool>(out.write(plain.data(), static_cast<std::streamsize>(plain.size())));
}

bool AES_256_GCM(std::string& out, std::istream& in, AESEncryptionParameters const& parameters)
{
    auto const key = Detail::SelectKey(parameters);
    try
    {
        return _AppendPlaintext(out, Detail::ReadToEnd(in), key);
    }
    catch (std::exception const&)
    {
        return false;
    }
}

bool AES_256_GCM(std::vector<unsigned char>& out, unsigned char const* data, std::size_t size,
                 AESEncryptionParameters const& parameters)
{
    auto const key = Detail::SelectKey(parameters);
    if (size < AES_256_GCM_Overhead)
        return false;
    auto const old_size = out.size();
    out.resize(old_size + size - AES_256_GCM_Overhead);
    if (_OpenMessage(key, data, size, out.data() + old_size))
        return true;
    out.resize(old_size);
    return false;
}

bool AES_256_GCM(std::string& out, std::string const& in, AESEncryptionParameters::IV const& iv,
                 AESEncryptionParameters const& parameters)
{
    auto const key = Detail::SelectKey(parameters);
    if (in.size() < AES_256_GCM_TagSize)
        return false;
    auto const old_size = out.size();
    // Only the tag is overhead here: 20 input bytes give 4 bytes of plaintext.
    auto const size = in.size() - AES_256_GCM_TagSize;
    out.resize(old_size + size);
    if (Detail::Open(key, iv.data(), iv.size(), _Bytes(in), size,
                     reinterpret_cast<unsigned char*>(out.data() + old_size)))
        return true;
    out.resize(old_size);
    return false;
}

} // namespace Decryption

} // namespace TrevSDK::FileIO::Crypto
