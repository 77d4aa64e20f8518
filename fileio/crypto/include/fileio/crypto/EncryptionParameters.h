#pragma once

#include "fileio/crypto/EncryptionLevel.h"

#include <array>
#include <cstdint>

namespace TrevSDK::FileIO::Crypto
{

/// zlib compression level: -1 is zlib's default, 0 stores only, 9 is smallest.
enum ECompressionLevel : std::int32_t
{
    DefaultCompression = -1,
    NoCompression = 0,
    BestSpeed = 1,
    BestCompression = 9,
};

/// Selects the key of the AES operations: -1 the key set on the parameters,
/// 0 to 3 one of the four library keys (see BuiltInKeys.h). Any other value
/// makes every operation throw std::out_of_range("KeyType error").
enum EKeyType : std::int32_t
{
    UserKey = -1,
    LibraryKey0 = 0,
    LibraryKey1 = 1,
    LibraryKey2 = 2,
    LibraryKey3 = 3,
};

/// Describes what the cipher of an encryption level needs. Immutable after
/// construction.
class EncryptionParameters
{
public:
    /// `compress_buffer`: the cipher compresses the data itself;
    /// `needs_full_buffer`: the cipher must see the whole content at once;
    /// `compression_level`: generic level of the parameters;
    /// `encryption_level`: the structured-file level these parameters belong to.
    EncryptionParameters(bool compress_buffer, bool needs_full_buffer, ECompressionLevel compression_level,
                         Encryption::EEncryptionLevel encryption_level);
    virtual ~EncryptionParameters();

    /// True when the cipher compresses the data itself.
    bool DoesCompressBuffer() const { return _compress_buffer; }
    /// True when the cipher cannot work on pieces of the content.
    bool DoesNeedFullBuffer() const { return _needs_full_buffer; }
    /// The generic compression level given at construction.
    ECompressionLevel GetCompressionLevel() const { return _compression_level; }
    /// The encryption level given at construction.
    Encryption::EEncryptionLevel GetEncryptionLevel() const { return _encryption_level; }

private:
    bool _compress_buffer;
    bool _needs_full_buffer;
    ECompressionLevel _compression_level;
    Encryption::EEncryptionLevel _encryption_level;
};

/// Parameters of AES-256-GCM (level 7): compresses, needs the full buffer,
/// generic compression level 1. Holds the key, the key type and the zlib level
/// of the compressing operations.
class AESEncryptionParameters : public EncryptionParameters
{
public:
    using IV = std::array<unsigned char, 16>;
    using Key = std::array<unsigned char, 32>;

    /// Key and IV all zero, key type -1 (UserKey), zlib level 0 (storing).
    AESEncryptionParameters();
    ~AESEncryptionParameters() override;

    /// Stores a 16-byte initialisation vector. Encryption never uses it: every
    /// message gets a fresh random IV that is stored in front of its
    /// ciphertext, and decryption reads it from there. Kept so that callers
    /// that set one keep compiling.
    void SetIV(IV const& iv) { _iv = iv; }
    /// The value last given to SetIV (all zero by default).
    IV const& GetIV() const { return _iv; }

    /// The 32-byte key used when the key type is UserKey. Copied, not checked.
    void SetKey(Key const& key) { _key = key; }
    Key const& GetKey() const { return _key; }

    /// Selects the key (see EKeyType). Not checked here; the operations check it.
    void SetKeyType(EKeyType type) { _key_type = type; }
    EKeyType GetKeyType() const { return _key_type; }

    /// zlib level of the CompressAndEncrypt operations (-1..9). Separate from
    /// the generic level of the base class.
    void SetCompressionLevel(ECompressionLevel level) { _zlib_level = level; }
    ECompressionLevel GetZlibCompressionLevel() const { return _zlib_level; }

private:
    IV _iv{};
    Key _key{};
    EKeyType _key_type = UserKey;
    ECompressionLevel _zlib_level = NoCompression;
};

} // namespace TrevSDK::FileIO::Crypto
