/*
 * Sets up the settings a caller passes to the encryption functions: the base constructor stores
 * the compression and encryption choices, and the AES class passes its own defaults to it.
 */
#include "fileio/crypto/EncryptionParameters.h"

namespace TrevSDK::FileIO::Crypto
{

EncryptionParameters::EncryptionParameters(bool compress_buffer, bool needs_full_buffer,
                                           ECompressionLevel compression_level,
                                           Encryption::EEncryptionLevel encryption_level)
    : _compress_buffer(compress_buffer), _needs_full_buffer(needs_full_buffer),
      _compression_level(compression_level), _encryption_level(encryption_level)
{
}

EncryptionParameters::~EncryptionParameters() = default;

// BestSpeed is only the starting level; SetCompressionLevel replaces it.
AESEncryptionParameters::AESEncryptionParameters()
    : EncryptionParameters(true, true, BestSpeed, Encryption::eEncryptionAES256GCM)
{
}

AESEncryptionParameters::~AESEncryptionParameters() = default;

} // namespace TrevSDK::FileIO::Crypto
