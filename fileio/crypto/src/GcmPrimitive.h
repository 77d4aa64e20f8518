#pragma once

#include "fileio/crypto/EncryptionParameters.h"

#include <cstddef>

namespace TrevSDK::FileIO::Crypto::Detail
{

/// The key the parameters select: their own key for UserKey, the library key
/// for 0..3. Throws std::out_of_range("KeyType error") for any other key type.
AESEncryptionParameters::Key SelectKey(AESEncryptionParameters const& parameters);

/// Fills `iv` with AES_256_GCM_IVSize bytes from the operating system's random source.
void DrawRandomIV(unsigned char* iv);

/// Raw AES-256-GCM without additional data: encrypts `size` bytes at `in`
/// under `key` and `iv` (`iv_size` bytes, at least 1) and writes the
/// ciphertext (`size` bytes) followed by the 16-byte tag to `out`.
/// `out` must not overlap `in`.
void Seal(AESEncryptionParameters::Key const& key, unsigned char const* iv, std::size_t iv_size,
          unsigned char const* in, std::size_t size, unsigned char* out);

/// Raw AES-256-GCM decryption: `in` holds `size` bytes of ciphertext followed
/// by the 16-byte tag; writes `size` plaintext bytes to `out` and returns true
/// when the tag matches. On false the content of `out` is undefined.
bool Open(AESEncryptionParameters::Key const& key, unsigned char const* iv, std::size_t iv_size,
          unsigned char const* in, std::size_t size, unsigned char* out);

} // namespace TrevSDK::FileIO::Crypto::Detail
