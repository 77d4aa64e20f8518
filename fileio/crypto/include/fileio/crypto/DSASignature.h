#pragma once

#include <cstddef>
#include <string>

namespace TrevSDK::FileIO::Crypto
{

/// True when `signature` is a valid DSA signature of the SHA-256 digest of the
/// `size` bytes at `data` under `publicKeyPem`. The signature is DER-encoded
/// (r, s), as `openssl dgst -sha256 -sign` writes it; the key is a PEM
/// "PUBLIC KEY" (X.509 SubjectPublicKeyInfo), as `openssl pkey -pubout` writes
/// it. A malformed key or signature gives false; nothing throws.
bool VerifyDSASignature(unsigned char const* data, std::size_t size, std::string const& signature,
                        std::string const& publicKeyPem);

} // namespace TrevSDK::FileIO::Crypto
