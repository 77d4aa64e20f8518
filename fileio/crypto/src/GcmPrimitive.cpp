/*
 * Wraps Crypto++ GCM for the encryption code: selects a key, draws an IV, and encrypts or decrypts
 * one complete message. Seal and Open use the same mode and layout, ciphertext then tag, and build
 * a new cipher object per call, so no cipher state carries over from one message to the next.
 */
#include "GcmPrimitive.h"

#include "fileio/crypto/AES256GCM.h"
#include "fileio/crypto/BuiltInKeys.h"

#include "CryptoPP.h"

#include <climits>
#include <stdexcept>

namespace TrevSDK::FileIO::Crypto::Detail
{
namespace
{

using GcmMode = CryptoPP::GCM<CryptoPP::AES, CryptoPP::GCM_64K_Tables>;

int _IVLength(std::size_t iv_size)
{
    // Bounds the length so the cast to int cannot overflow; 0 and INT_MAX + 1 both throw.
    if (iv_size == 0 || iv_size > static_cast<std::size_t>(INT_MAX))
        throw std::invalid_argument("AES-256-GCM: invalid IV length");
    return static_cast<int>(iv_size);
}

} // namespace

AESEncryptionParameters::Key SelectKey(AESEncryptionParameters const& parameters)
{
    auto const type = parameters.GetKeyType();
    if (type == UserKey)
        return parameters.GetKey();
    if (type < LibraryKey0 || type > LibraryKey3)
        throw std::out_of_range("KeyType error");
    return GetLibraryKey(type);
}

void DrawRandomIV(unsigned char* iv)
{
    CryptoPP::OS_GenerateRandomBlock(false, iv, AES_256_GCM_IVSize);
}

void Seal(AESEncryptionParameters::Key const& key, unsigned char const* iv, std::size_t iv_size,
          unsigned char const* in, std::size_t size, unsigned char* out)
{
    GcmMode::Encryption gcm;
    gcm.SetKeyWithIV(key.data(), key.size(), iv, static_cast<std::size_t>(_IVLength(iv_size)));
    // An empty message skips this, so `in` is not read then; the tag is still written.
    if (size > 0)
        gcm.ProcessData(out, in, size);
    gcm.TruncatedFinal(out + size, AES_256_GCM_TagSize);
}

bool Open(AESEncryptionParameters::Key const& key, unsigned char const* iv, std::size_t iv_size,
          unsigned char const* in, std::size_t size, unsigned char* out)
{
    // Cipher errors become false, but std::invalid_argument from _IVLength is not a
    // CryptoPP::Exception and passes through.
    try
    {
        GcmMode::Decryption gcm;
        gcm.SetKeyWithIV(key.data(), key.size(), iv, static_cast<std::size_t>(_IVLength(iv_size)));
        if (size > 0)
            gcm.ProcessData(out, in, size);
        // The tag can be checked only after all ciphertext has been processed, so `out` is already
        // filled when this fails.
        return gcm.TruncatedVerify(in + size, AES_256_GCM_TagSize);
    }
    catch (CryptoPP::Exception const&)
    {
        return false;
    }
}

} // namespace TrevSDK::FileIO::Crypto::Detail
