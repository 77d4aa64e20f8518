#include "fileio/sax/SAXEncryptors.h"

#include "common/pdesencrypt/PDESEncrypt.h"
#include "fileio/crypto/AES256GCM.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace TrevSDK::FileIO::Encryption
{
namespace
{

std::vector<unsigned char> LevelRecord(std::int32_t level)
{
    auto const value = static_cast<std::uint32_t>(level);
    return {static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>((value >> 8) & 0xFF),
            static_cast<unsigned char>((value >> 16) & 0xFF),
            static_cast<unsigned char>((value >> 24) & 0xFF)};
}

std::uint32_t ReadLE32(unsigned char const* data)
{
    return static_cast<std::uint32_t>(data[0]) | (static_cast<std::uint32_t>(data[1]) << 8) |
           (static_cast<std::uint32_t>(data[2]) << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
}

// The first number of a settings record; false when the record is too short.
bool RecordLevel(unsigned char const* data, std::size_t size, std::int32_t& level)
{
    if (data == nullptr || size < 4)
        return false;
    level = static_cast<std::int32_t>(ReadLE32(data));
    return true;
}

std::shared_ptr<Crypto::EncryptionParameters> ScramblerParameters(EEncryptionLevel level)
{
    return std::make_shared<Crypto::EncryptionParameters>(false, false, Crypto::NoCompression, level);
}

std::shared_ptr<Crypto::AESEncryptionParameters> OrDefault(std::shared_ptr<Crypto::AESEncryptionParameters> p)
{
    return p ? std::move(p) : CreateDefaultAESParameters();
}

} // namespace

// --- Bases -------------------------------------------------------------------

SAXEncryptorBase::SAXEncryptorBase()
    : m_parameters(
          std::make_shared<Crypto::EncryptionParameters>(false, false, Crypto::BestSpeed, eEncryptionNone))
{
}

SAXEncryptorBase::SAXEncryptorBase(std::shared_ptr<Crypto::EncryptionParameters> parameters)
    : m_parameters(std::move(parameters))
{
    if (!m_parameters)
        throw std::invalid_argument("SAXEncryptorBase: no parameters");
}

bool SAXEncryptorBase::DoesCompressBuffer() const
{
    return m_parameters->DoesCompressBuffer();
}
bool SAXEncryptorBase::DoesNeedFullBuffer() const
{
    return m_parameters->DoesNeedFullBuffer();
}
int SAXEncryptorBase::GetCompressionLevel() const
{
    return m_parameters->GetCompressionLevel();
}
EEncryptionLevel SAXEncryptorBase::GetLevel() const
{
    return m_parameters->GetEncryptionLevel();
}

bool SAXEncryptorBase::WriteSettings(char const* path)
{
    std::vector<unsigned char> const record = WriteSettings();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "wb"), &std::fclose);
    if (!file)
        return false;
    bool const written = std::fwrite(record.data(), 1, record.size(), file.get()) == record.size();
    return std::fclose(file.release()) == 0 && written;
}

SAXDecryptorBase::SAXDecryptorBase()
    : m_parameters(
          std::make_shared<Crypto::EncryptionParameters>(false, false, Crypto::BestSpeed, eEncryptionNone))
{
}

SAXDecryptorBase::SAXDecryptorBase(std::shared_ptr<Crypto::EncryptionParameters> parameters)
    : m_parameters(std::move(parameters))
{
    if (!m_parameters)
        throw std::invalid_argument("SAXDecryptorBase: no parameters");
}

bool SAXDecryptorBase::DoesNeedFullBuffer() const
{
    return m_parameters->DoesNeedFullBuffer();
}
EEncryptionLevel SAXDecryptorBase::GetLevel() const
{
    return m_parameters->GetEncryptionLevel();
}

// --- Level 0 -----------------------------------------------------------------

MSAXEncryptorDummy::MSAXEncryptorDummy() : SAXEncryptorBase(ScramblerParameters(eEncryptionNone)) {}
bool MSAXEncryptorDummy::EncryptBuffer(unsigned char*, std::size_t)
{
    return true;
}
bool MSAXEncryptorDummy::EncryptBuffer(std::string& out, std::string const& in)
{
    out = in;
    return true;
}
std::vector<unsigned char> MSAXEncryptorDummy::WriteSettings()
{
    return LevelRecord(eEncryptionNone);
}

MSAXDecryptorDummy::MSAXDecryptorDummy() : SAXDecryptorBase(ScramblerParameters(eEncryptionNone)) {}
bool MSAXDecryptorDummy::DecryptBuffer(unsigned char*, std::size_t)
{
    return true;
}
bool MSAXDecryptorDummy::DecryptBuffer(std::string& out, std::string const& in)
{
    out = in;
    return true;
}
bool MSAXDecryptorDummy::ReadSettings(unsigned char const*, std::size_t)
{
    return true;
}

// --- 32-bit levels -------------------------------------------------------------

MSAXEncryptorTrev32::MSAXEncryptorTrev32() : MSAXEncryptorTrev32(eEncryptionTrev32Bit, 0) {}
MSAXEncryptorTrev32::MSAXEncryptorTrev32(EEncryptionLevel level, unsigned key)
    : SAXEncryptorBase(ScramblerParameters(level)), m_key(key)
{
}

bool MSAXEncryptorTrev32::EncryptBuffer(unsigned char* data, std::size_t size)
{
    TrevCryptography::PDESEncryptData(data, static_cast<unsigned long>(size), m_key);
    return true;
}

bool MSAXEncryptorTrev32::EncryptBuffer(std::string& out, std::string const& in)
{
    out = in;
    return EncryptBuffer(reinterpret_cast<unsigned char*>(out.data()), out.size());
}

std::vector<unsigned char> MSAXEncryptorTrev32::WriteSettings()
{
    std::vector<unsigned char> record = LevelRecord(eEncryptionTrev32Bit);
    std::vector<unsigned char> const key = LevelRecord(static_cast<std::int32_t>(m_key));
    record.insert(record.end(), key.begin(), key.end());
    return record;
}

MSAXDecryptorTrev32::MSAXDecryptorTrev32() : MSAXDecryptorTrev32(eEncryptionTrev32Bit, 0) {}
MSAXDecryptorTrev32::MSAXDecryptorTrev32(EEncryptionLevel level, unsigned key)
    : SAXDecryptorBase(ScramblerParameters(level)), m_key(key)
{
}

bool MSAXDecryptorTrev32::DecryptBuffer(unsigned char* data, std::size_t size)
{
    TrevCryptography::PDESDecryptData(data, static_cast<unsigned long>(size), m_key);
    return true;
}

bool MSAXDecryptorTrev32::DecryptBuffer(std::string& out, std::string const& in)
{
    out = in;
    return DecryptBuffer(reinterpret_cast<unsigned char*>(out.data()), out.size());
}

bool MSAXDecryptorTrev32::ReadSettings(unsigned char const* data, std::size_t size)
{
    std::int32_t level = 0;
    if (!RecordLevel(data, size, level) || level != eEncryptionTrev32Bit || size < 8)
        return false;
    m_key = ReadLE32(data + 4);
    return true;
}

MSAXEncryptorTrev32Fixed::MSAXEncryptorTrev32Fixed(EEncryptionLevel level, unsigned key)
    : MSAXEncryptorTrev32(level, key)
{
}

std::vector<unsigned char> MSAXEncryptorTrev32Fixed::WriteSettings()
{
    return LevelRecord(GetLevel());
}

MSAXDecryptorTrev32Fixed::MSAXDecryptorTrev32Fixed(EEncryptionLevel level, unsigned key)
    : MSAXDecryptorTrev32(level, key)
{
}

bool MSAXDecryptorTrev32Fixed::ReadSettings(unsigned char const* data, std::size_t size)
{
    std::int32_t level = 0;
    return RecordLevel(data, size, level) && level == GetLevel();
}

// --- Level 7 -------------------------------------------------------------------

MSAXEncryptorAES::MSAXEncryptorAES() : MSAXEncryptorAES(nullptr) {}
MSAXEncryptorAES::MSAXEncryptorAES(std::shared_ptr<Crypto::AESEncryptionParameters> parameters)
    : SAXEncryptorBase(OrDefault(parameters)),
      m_aes(std::static_pointer_cast<Crypto::AESEncryptionParameters>(GetEncryptionParameters()))
{
}

bool MSAXEncryptorAES::EncryptBuffer(unsigned char*, std::size_t)
{
    return false;
}

bool MSAXEncryptorAES::EncryptBuffer(std::string& out, std::string const& in)
{
    try
    {
        std::string result;
        Crypto::CompressAndEncrypt::AES_256_GCM(result, in, *m_aes);
        out.swap(result);
        return true;
    }
    catch (std::exception const&)
    {
        return false;
    }
}

std::vector<unsigned char> MSAXEncryptorAES::WriteSettings()
{
    return LevelRecord(eEncryptionAES256GCM);
}

MSAXDecryptorAES::MSAXDecryptorAES() : MSAXDecryptorAES(nullptr) {}
MSAXDecryptorAES::MSAXDecryptorAES(std::shared_ptr<Crypto::AESEncryptionParameters> parameters)
    : SAXDecryptorBase(OrDefault(parameters)),
      m_aes(std::static_pointer_cast<Crypto::AESEncryptionParameters>(GetEncryptionParameters()))
{
}

bool MSAXDecryptorAES::DecryptBuffer(unsigned char*, std::size_t)
{
    return false;
}

bool MSAXDecryptorAES::DecryptBuffer(std::string& out, std::string const& in)
{
    try
    {
        return Crypto::DecryptAndDecompress::AES_256_GCM(out, in, *m_aes);
    }
    catch (std::exception const&)
    {
        return false;
    }
}

bool MSAXDecryptorAES::ReadSettings(unsigned char const* data, std::size_t size)
{
    std::int32_t level = 0;
    return RecordLevel(data, size, level) && level == GetLevel();
}

} // namespace TrevSDK::FileIO::Encryption
