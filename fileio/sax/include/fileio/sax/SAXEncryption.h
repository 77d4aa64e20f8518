#pragma once

#include "fileio/crypto/EncryptionLevel.h"
#include "fileio/crypto/EncryptionParameters.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MZipArchive;

/// Encryption levels of structured files: the interfaces through which the
/// element stream and the blobs are transformed, their common bases and the
/// factories that make the encryptor or decryptor of a level. Levels 1 to 6
/// are 32-bit scramblers kept for the file format (no protection); level 7 is
/// AES-256-GCM with compression.
namespace TrevSDK::FileIO::Encryption
{

/// Transforms the element stream and blobs of a file being written.
class ISAXEncryptor
{
public:
    virtual ~ISAXEncryptor() = default;
    /// True when the encryptor compresses by itself (containers then store).
    virtual bool DoesCompressBuffer() const = 0;
    /// True when the whole stream must be handed over at once (EncryptBuffer
    /// on the complete text); false when pieces may be transformed in place.
    virtual bool DoesNeedFullBuffer() const = 0;
    /// Transforms `size` bytes in place, length unchanged; false on failure.
    virtual bool EncryptBuffer(unsigned char* data, std::size_t size) = 0;
    /// Puts the encrypted form of `in` into `out`; false on failure.
    virtual bool EncryptBuffer(std::string& out, std::string const& in) = 0;
    /// Compression level the encryptor applies itself.
    virtual int GetCompressionLevel() const = 0;
    /// Writes the settings record as a new file at `path`; false when the file
    /// cannot be written completely.
    virtual bool WriteSettings(char const* path) = 0;
    /// The settings record: the level as little-endian int32 and what follows.
    virtual std::vector<unsigned char> WriteSettings() = 0;
    /// The level this encryptor implements.
    virtual EEncryptionLevel GetLevel() const = 0;
};

/// Undoes the transformation of a file being read.
class ISAXDecryptor
{
public:
    virtual ~ISAXDecryptor() = default;
    /// True when the whole stream must be handed over at once.
    virtual bool DoesNeedFullBuffer() const = 0;
    /// Transforms `size` bytes in place; false on failure.
    virtual bool DecryptBuffer(unsigned char* data, std::size_t size) = 0;
    /// Puts the decrypted form of `in` into `out`; false on failure.
    virtual bool DecryptBuffer(std::string& out, std::string const& in) = 0;
    /// Takes over what it needs from a settings record; false when the record
    /// does not fit this decryptor.
    virtual bool ReadSettings(unsigned char const* data, std::size_t size) = 0;
    /// The level this decryptor implements.
    virtual EEncryptionLevel GetLevel() const = 0;
};

/// Common base of encryptors: answers the flags and levels from a shared
/// parameter record.
class SAXEncryptorBase : public ISAXEncryptor
{
public:
    /// Parameters: no compression, no full buffer, compression level 1, level 0.
    SAXEncryptorBase();
    /// Shares `parameters` (must not be null).
    explicit SAXEncryptorBase(std::shared_ptr<Crypto::EncryptionParameters> parameters);

    bool DoesCompressBuffer() const override;
    bool DoesNeedFullBuffer() const override;
    int GetCompressionLevel() const override;
    EEncryptionLevel GetLevel() const override;
    /// Writes WriteSettings() to a new file at `path`; false when that fails.
    bool WriteSettings(char const* path) override;
    using ISAXEncryptor::WriteSettings;
    std::shared_ptr<Crypto::EncryptionParameters> const& GetEncryptionParameters() const
    {
        return m_parameters;
    }

private:
    std::shared_ptr<Crypto::EncryptionParameters> m_parameters;
};

/// Common base of decryptors, like SAXEncryptorBase.
class SAXDecryptorBase : public ISAXDecryptor
{
public:
    SAXDecryptorBase();
    explicit SAXDecryptorBase(std::shared_ptr<Crypto::EncryptionParameters> parameters);

    bool DoesNeedFullBuffer() const override;
    EEncryptionLevel GetLevel() const override;
    std::shared_ptr<Crypto::EncryptionParameters> const& GetEncryptionParameters() const
    {
        return m_parameters;
    }

private:
    std::shared_ptr<Crypto::EncryptionParameters> m_parameters;
};

/// Creator hooks for levels outside 0..7: return a new object (owned by the
/// caller) or null.
using SAXEncryptorCreator = ISAXEncryptor* (*)(EEncryptionLevel);
using SAXDecryptorCreator = ISAXDecryptor* (*)(EEncryptionLevel);

/// A new encryptor for `level`, owned by the caller. Levels outside 0..7 ask
/// the encryptor hook; null when there is none or it gives none.
ISAXEncryptor* CreateNewEncryptor(EEncryptionLevel level);
/// A new decryptor for `level`, owned by the caller. Levels outside 0..7 ask
/// the decryptor hook; throws MSAXError::MDecryptUnknownLevel when it gives none.
ISAXDecryptor* CreateNewDecryptor(EEncryptionLevel level);
/// Always null (kept for callers that ask without a level).
ISAXEncryptor* CreateNewEncryptor();
/// Always null.
ISAXDecryptor* CreateNewDecryptor();
/// Level 7: an AES encryptor sharing `parameters` (which must then be
/// AESEncryptionParameters, else std::invalid_argument); other levels: the
/// encryptor of CreateNewEncryptor(level), empty when none can be made.
std::shared_ptr<ISAXEncryptor> CreateNewEncryptor(
    std::shared_ptr<Crypto::EncryptionParameters> const& parameters);
/// The same for decryptors; an unknown level throws as CreateNewDecryptor(level).
std::shared_ptr<ISAXDecryptor> CreateNewDecryptor(
    std::shared_ptr<Crypto::EncryptionParameters> const& parameters);
/// The decryptor of a zip container open for reading, from its settings entry
/// "blob_0000": level 0 when the entry is missing; MSAXError::MDecrypt when the
/// record is shorter than a level number; MDecryptUnknownLevel for a level
/// nobody can make. Owned by the caller.
ISAXDecryptor* CreateNewDecryptor(MZipArchive& archive);

/// Installs a process-wide creator hook; returns the previous one. Set hooks
/// before files are read or written on other threads.
SAXEncryptorCreator SetSAXEncryptorCreator(SAXEncryptorCreator creator);
SAXDecryptorCreator SetSAXDecryptorCreator(SAXDecryptorCreator creator);

/// The key of level 3, taken by encryptors and decryptors when they are made.
void SetExternalKey(unsigned key);
unsigned GetExternalKey();

/// The key of levels 2, 4, 5 and 6; a setting of the process whose default is
/// the library's built-in value.
void SetFixedKey(unsigned key);
unsigned GetFixedKey();

/// The user key of the default level-7 parameters (key type UserKey); a
/// setting of the process, all zero by default.
void SetDefaultAESKey(Crypto::AESEncryptionParameters::Key const& key);
Crypto::AESEncryptionParameters::Key GetDefaultAESKey();
/// New default level-7 parameters with the current default key.
std::shared_ptr<Crypto::AESEncryptionParameters> CreateDefaultAESParameters();

/// The display name of a level: "No Encryption", "Trevalis 32 Bit", "Trevalis
/// 32 Bit Fixed", "Trevalis 32 Bit Fixed OEM", "Trevalis AES-256-GCM"; false
/// and "Invalid" for any other level.
bool GetEncryptionLevelName(EEncryptionLevel level, std::string& name);

} // namespace TrevSDK::FileIO::Encryption
