#include "app/framework/Encryption.h"

#include "Base64.h"

#include "common/string/StringConversion.h"
#include "fileio/crypto/AES256GCM.h"

#include <algorithm>
#include <exception>
#include <mutex>

namespace
{

using TrevSDK::FileIO::Crypto::AESEncryptionParameters;

// The values configured when the program sets none: 32 and 16 printable characters.
constexpr char kDefaultKey[] = "q7Vr#2LmX!d9Tz@4Kp$8Wn%1Hs^6Jc&3";
constexpr char kDefaultLegacyIV[] = "Ge5*Ub0(Ry7)Fo2+";
static_assert(sizeof(kDefaultKey) == 33 && sizeof(kDefaultLegacyIV) == 17);

struct Settings
{
    std::mutex mutex;
    EncryptionSettings values{kDefaultKey, kDefaultLegacyIV};
};

Settings& _Settings()
{
    static Settings settings;
    return settings;
}

// Level 0, the caller's key (key type -1), the configured key and IV.
AESEncryptionParameters _Parameters(EncryptionSettings const& settings)
{
    AESEncryptionParameters parameters;
    AESEncryptionParameters::Key key;
    std::copy_n(settings.key.begin(), key.size(), key.begin());
    AESEncryptionParameters::IV iv;
    std::copy_n(settings.legacyIV.begin(), iv.size(), iv.begin());
    parameters.SetKey(key);
    parameters.SetIV(iv);
    parameters.SetKeyType(TrevSDK::FileIO::Crypto::UserKey);
    parameters.SetCompressionLevel(TrevSDK::FileIO::Crypto::NoCompression);
    return parameters;
}

} // namespace

bool Encryption::Configure(EncryptionSettings const& settings)
{
    if (settings.key.size() != std::tuple_size_v<AESEncryptionParameters::Key> ||
        settings.legacyIV.size() != std::tuple_size_v<AESEncryptionParameters::IV>)
        return false;
    auto& shared = _Settings();
    std::lock_guard lock(shared.mutex);
    shared.values = settings;
    return true;
}

EncryptionSettings Encryption::GetSettings()
{
    auto& shared = _Settings();
    std::lock_guard lock(shared.mutex);
    return shared.values;
}

void Encryption::ResetSettings()
{
    Configure({kDefaultKey, kDefaultLegacyIV});
}

bool Encryption::EncryptToBase64(std::string& out, std::string const& in)
{
    try
    {
        auto const parameters = _Parameters(GetSettings());
        std::string sealed;
        TrevSDK::FileIO::Crypto::Encryption::AES_256_GCM(
            sealed, StringConversion::ConvertTrevStringToMultiByteString(in), parameters);
        out = StringConversion::ConvertMultiByteStringToTrevString(Base64::Encode(sealed));
        return true;
    }
    catch (std::exception const&)
    {
        return false;
    }
}

bool Encryption::DecryptFromBase64(std::string& out, std::string const& in)
{
    if (in.empty())
        return false;
    try
    {
        auto const settings = GetSettings();
        auto const parameters = _Parameters(settings);
        auto const sealed = Base64::Decode(StringConversion::ConvertTrevStringToMultiByteString(in));
        std::string plain;
        if (TrevSDK::FileIO::Crypto::Decryption::AES_256_GCM(plain, sealed, parameters) ||
            TrevSDK::FileIO::Crypto::Decryption::AES_256_GCM(plain, sealed, parameters.GetIV(), parameters))
        {
            out = StringConversion::ConvertMultiByteStringToTrevString(plain);
            return true;
        }
    }
    catch (std::exception const&)
    {
    }
    out.clear();
    return false;
}
