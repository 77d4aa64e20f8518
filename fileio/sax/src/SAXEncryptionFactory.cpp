#include "fileio/sax/MSAXError.h"
#include "fileio/sax/SAXEncryptors.h"

#include "common/zip/MZipArchive.h"

#include <atomic>
#include <mutex>
#include <random>
#include <stdexcept>

namespace TrevSDK::FileIO::Encryption
{
namespace
{

// Name of the settings entry of a zip container.
char const* const kSettingsEntry = "blob_0000";

// Largest settings record that is read.
constexpr unsigned long kMaxSettingsSize = 1024;

// Process-wide settings. The hooks and keys are single words and are read and
// written atomically; the AES key is guarded by a lock.
std::atomic<SAXEncryptorCreator> g_encryptor_creator{nullptr};
std::atomic<SAXDecryptorCreator> g_decryptor_creator{nullptr};
std::atomic<unsigned> g_external_key{0x3C5A9E17u};
std::atomic<unsigned> g_fixed_key{0x71C3A95Du};

std::mutex& AESKeyMutex()
{
    static std::mutex mutex;
    return mutex;
}

Crypto::AESEncryptionParameters::Key& AESKey()
{
    static Crypto::AESEncryptionParameters::Key key{};
    return key;
}

// A fresh per-file key for level 1.
unsigned RandomKey()
{
    std::random_device device;
    return static_cast<unsigned>(device());
}

} // namespace

ISAXEncryptor* CreateNewEncryptor(EEncryptionLevel level)
{
    switch (static_cast<int>(level))
    {
    case 0:
        return new MSAXEncryptorDummy();
    case 1:
        return new MSAXEncryptorTrev32(eEncryptionTrev32Bit, RandomKey());
    case 2:
    case 4:
    case 5:
    case 6:
        return new MSAXEncryptorTrev32Fixed(level, GetFixedKey());
    case 3:
        return new MSAXEncryptorTrev32Fixed(level, GetExternalKey());
    case 7:
        return new MSAXEncryptorAES();
    default:
        break;
    }
    SAXEncryptorCreator const creator = g_encryptor_creator.load();
    return creator != nullptr ? creator(level) : nullptr;
}

ISAXDecryptor* CreateNewDecryptor(EEncryptionLevel level)
{
    switch (static_cast<int>(level))
    {
    case 0:
        return new MSAXDecryptorDummy();
    case 1:
        return new MSAXDecryptorTrev32();
    case 2:
    case 4:
    case 5:
    case 6:
        return new MSAXDecryptorTrev32Fixed(level, GetFixedKey());
    case 3:
        return new MSAXDecryptorTrev32Fixed(level, GetExternalKey());
    case 7:
        return new MSAXDecryptorAES();
    default:
        break;
    }
    if (SAXDecryptorCreator const creator = g_decryptor_creator.load())
        if (ISAXDecryptor* decryptor = creator(level))
            return decryptor;
    throw MSAXError::MDecryptUnknownLevel();
}

ISAXEncryptor* CreateNewEncryptor()
{
    return nullptr;
}
ISAXDecryptor* CreateNewDecryptor()
{
    return nullptr;
}

namespace
{

// The coder `parameters` ask for: the AES coder `AESCoder` built on them for
// level 7, otherwise `by_level`'s coder for their level.
template <class AESCoder, class Coder>
std::shared_ptr<Coder> CreateFromParameters(std::shared_ptr<Crypto::EncryptionParameters> const& parameters,
                                            Coder* (*by_level)(EEncryptionLevel))
{
    if (!parameters)
        return {};
    if (parameters->GetEncryptionLevel() == eEncryptionAES256GCM)
    {
        auto aes = std::dynamic_pointer_cast<Crypto::AESEncryptionParameters>(parameters);
        if (!aes)
            throw std::invalid_argument("Level 7 needs AES parameters");
        return std::make_shared<AESCoder>(aes);
    }
    return std::shared_ptr<Coder>(by_level(parameters->GetEncryptionLevel()));
}

} // namespace

std::shared_ptr<ISAXEncryptor> CreateNewEncryptor(
    std::shared_ptr<Crypto::EncryptionParameters> const& parameters)
{
    return CreateFromParameters<MSAXEncryptorAES, ISAXEncryptor>(parameters, &CreateNewEncryptor);
}

std::shared_ptr<ISAXDecryptor> CreateNewDecryptor(
    std::shared_ptr<Crypto::EncryptionParameters> const& parameters)
{
    return CreateFromParameters<MSAXDecryptorAES, ISAXDecryptor>(parameters, &CreateNewDecryptor);
}

ISAXDecryptor* CreateNewDecryptor(MZipArchive& archive)
{
    MZipFile entry;
    try
    {
        entry = archive.FileOpenRead(kSettingsEntry);
    }
    catch (MZipArchiveError::MFileNotFound const&)
    {
        return new MSAXDecryptorDummy();
    }
    unsigned char record[kMaxSettingsSize];
    unsigned long size = 0;
    try
    {
        while (size < kMaxSettingsSize)
        {
            unsigned long const n = archive.FileExtractBuffer(entry, record + size, kMaxSettingsSize - size);
            if (n == 0)
                break;
            size += n;
        }
    }
    catch (MZipArchiveError::MGeneric const&)
    {
        archive.FileCloseRead(entry);
        throw MSAXError::MDecrypt();
    }
    archive.FileCloseRead(entry);
    if (size < 4)
        throw MSAXError::MDecrypt();
    auto const level = static_cast<EEncryptionLevel>(static_cast<std::int32_t>(
        static_cast<std::uint32_t>(record[0]) | (static_cast<std::uint32_t>(record[1]) << 8) |
        (static_cast<std::uint32_t>(record[2]) << 16) | (static_cast<std::uint32_t>(record[3]) << 24)));
    std::unique_ptr<ISAXDecryptor> decryptor(CreateNewDecryptor(level));
    decryptor->ReadSettings(record, size);
    return decryptor.release();
}

SAXEncryptorCreator SetSAXEncryptorCreator(SAXEncryptorCreator creator)
{
    return g_encryptor_creator.exchange(creator);
}
SAXDecryptorCreator SetSAXDecryptorCreator(SAXDecryptorCreator creator)
{
    return g_decryptor_creator.exchange(creator);
}

void SetExternalKey(unsigned key)
{
    g_external_key = key;
}
unsigned GetExternalKey()
{
    return g_external_key;
}
void SetFixedKey(unsigned key)
{
    g_fixed_key = key;
}
unsigned GetFixedKey()
{
    return g_fixed_key;
}

void SetDefaultAESKey(Crypto::AESEncryptionParameters::Key const& key)
{
    std::lock_guard<std::mutex> lock(AESKeyMutex());
    AESKey() = key;
}

Crypto::AESEncryptionParameters::Key GetDefaultAESKey()
{
    std::lock_guard<std::mutex> lock(AESKeyMutex());
    return AESKey();
}

std::shared_ptr<Crypto::AESEncryptionParameters> CreateDefaultAESParameters()
{
    auto parameters = std::make_shared<Crypto::AESEncryptionParameters>();
    parameters->SetKeyType(Crypto::UserKey);
    parameters->SetKey(GetDefaultAESKey());
    return parameters;
}

bool GetEncryptionLevelName(EEncryptionLevel level, std::string& name)
{
    switch (static_cast<int>(level))
    {
    case 0:
        name = "No Encryption";
        return true;
    case 1:
        name = "Trevalis 32 Bit";
        return true;
    case 2:
        name = "Trevalis 32 Bit Fixed";
        return true;
    case 3:
        name = "Trevalis 32 Bit Fixed OEM";
        return true;
    case 7:
        name = "Trevalis AES-256-GCM";
        return true;
    default:
        name = "Invalid";
        return false;
    }
}

} // namespace TrevSDK::FileIO::Encryption
