#pragma once

#include "fileio/sax/SAXEncryption.h"

/// The encryptors and decryptors of the built-in levels. Usually made through
/// CreateNewEncryptor / CreateNewDecryptor.
namespace TrevSDK::FileIO::Encryption
{

/// Level 0: leaves every byte as it is.
class MSAXEncryptorDummy : public SAXEncryptorBase
{
public:
    MSAXEncryptorDummy();
    using SAXEncryptorBase::WriteSettings;
    bool EncryptBuffer(unsigned char* data, std::size_t size) override;
    bool EncryptBuffer(std::string& out, std::string const& in) override;
    std::vector<unsigned char> WriteSettings() override;
};

class MSAXDecryptorDummy : public SAXDecryptorBase
{
public:
    MSAXDecryptorDummy();
    bool DecryptBuffer(unsigned char* data, std::size_t size) override;
    bool DecryptBuffer(std::string& out, std::string const& in) override;
    bool ReadSettings(unsigned char const* data, std::size_t size) override;
};

/// Level 1 (and the base of the fixed-key levels): the 32-bit scrambler with
/// one key, applied word by word in place.
class MSAXEncryptorTrev32 : public SAXEncryptorBase
{
public:
    /// Level 1 with key 0.
    MSAXEncryptorTrev32();
    MSAXEncryptorTrev32(EEncryptionLevel level, unsigned key);
    using SAXEncryptorBase::WriteSettings;
    bool EncryptBuffer(unsigned char* data, std::size_t size) override;
    bool EncryptBuffer(std::string& out, std::string const& in) override;
    /// The level and the key (8 bytes).
    std::vector<unsigned char> WriteSettings() override;
    unsigned GetKey() const { return m_key; }

private:
    unsigned m_key;
};

class MSAXDecryptorTrev32 : public SAXDecryptorBase
{
public:
    /// Level 1; the key comes from ReadSettings.
    MSAXDecryptorTrev32();
    MSAXDecryptorTrev32(EEncryptionLevel level, unsigned key);
    bool DecryptBuffer(unsigned char* data, std::size_t size) override;
    bool DecryptBuffer(std::string& out, std::string const& in) override;
    /// True and the key taken over when the record is 8 bytes or more and
    /// begins with level 1.
    bool ReadSettings(unsigned char const* data, std::size_t size) override;
    unsigned GetKey() const { return m_key; }

protected:
    unsigned m_key;
};

/// Levels 2 to 6: a key known to the library; the record is the level alone.
class MSAXEncryptorTrev32Fixed : public MSAXEncryptorTrev32
{
public:
    MSAXEncryptorTrev32Fixed(EEncryptionLevel level, unsigned key);
    using MSAXEncryptorTrev32::WriteSettings;
    std::vector<unsigned char> WriteSettings() override;
};

class MSAXDecryptorTrev32Fixed : public MSAXDecryptorTrev32
{
public:
    MSAXDecryptorTrev32Fixed(EEncryptionLevel level, unsigned key);
    /// True when the record begins with this decryptor's level.
    bool ReadSettings(unsigned char const* data, std::size_t size) override;
};

/// Level 7: compresses and encrypts the whole text with AES-256-GCM.
class MSAXEncryptorAES : public SAXEncryptorBase
{
public:
    /// Default level-7 parameters (CreateDefaultAESParameters).
    MSAXEncryptorAES();
    explicit MSAXEncryptorAES(std::shared_ptr<Crypto::AESEncryptionParameters> parameters);
    using SAXEncryptorBase::WriteSettings;
    /// Always false: the level needs the whole text.
    bool EncryptBuffer(unsigned char* data, std::size_t size) override;
    bool EncryptBuffer(std::string& out, std::string const& in) override;
    std::vector<unsigned char> WriteSettings() override;

private:
    std::shared_ptr<Crypto::AESEncryptionParameters> m_aes;
};

class MSAXDecryptorAES : public SAXDecryptorBase
{
public:
    MSAXDecryptorAES();
    explicit MSAXDecryptorAES(std::shared_ptr<Crypto::AESEncryptionParameters> parameters);
    /// Always false.
    bool DecryptBuffer(unsigned char* data, std::size_t size) override;
    /// False on a wrong tag or damaged data (out then unchanged).
    bool DecryptBuffer(std::string& out, std::string const& in) override;
    bool ReadSettings(unsigned char const* data, std::size_t size) override;

private:
    std::shared_ptr<Crypto::AESEncryptionParameters> m_aes;
};

} // namespace TrevSDK::FileIO::Encryption
