#include "quillmark/profiles/Preferences.h"

#include "app/frameworkqt/PlatformServices.h"
#include "common/logging/Logging.h"
#include "fileio/crypto/AES256GCM.h"
#include "fileio/sax/MSAXError.h"
#include "server/xml/XMLDocument.h"

#include <QByteArray>
#include <QFile>

#include <locale>
#include <sstream>

namespace
{

TrevSDK::Common::Logging::ILogger& Log()
{
    return TrevSDK::Common::Logging::GetLogger("Quillmark.Profiles");
}

IXMLDocument::Node* _GetChildNode(IXMLDocument::Node* node, std::string const& name)
{
    return node ? GetFirstChildElement(*node, name) : nullptr;
}

} // namespace

std::vector<unsigned char> ReadXmlFromResource(std::string const& path)
{
    QFile file(QString::fromUtf8(path.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray const bytes = file.readAll();
    file.close();
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

namespace Encryption
{

bool DecryptFromBase64(std::string& result, std::string const& stored, Key const& key)
{
    result.clear();
    auto const decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(stored),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    TrevSDK::FileIO::Crypto::AESEncryptionParameters parameters;
    parameters.SetKeyType(TrevSDK::FileIO::Crypto::UserKey);
    parameters.SetKey(key);
    std::string plain;
    if (!TrevSDK::FileIO::Crypto::Decryption::AES_256_GCM(plain, (*decoded).toStdString(), parameters))
        return false;
    result = std::move(plain);
    return true;
}

} // namespace Encryption

ProxySetting ParseProxySettingsFromPreferences(std::string const& path, Encryption::Key const& key)
{
    ProxySetting settings;
    std::unique_ptr<IXMLDocument> document;
    try
    {
        document = LoadXMLDocument(path);
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const&)
    {
        return settings;
    }
    IXMLDocument::Node* network =
        _GetChildNode(_GetChildNode(document ? document->GetDocumentRoot() : nullptr, "general"), "network");
    if (!network)
        return settings;

    std::string port;
    std::string password;
    for (auto const& child : network->children)
    {
        std::string const& text = child->value;
        if (child->name == "proxy_enabled")
            settings.enabled = text == "true" || text == "true " || text == "True" || text == "True ";
        else if (child->name == "proxy_host")
            settings.host = text;
        else if (child->name == "proxy_port")
            port = text;
        else if (child->name == "proxy_username")
            settings.userName = text;
        else if (child->name == "proxy_password")
            password = text;
    }

    std::istringstream stream(port);
    stream.imbue(std::locale::classic());
    long long number = 0;
    if (!(stream >> number))
        number = 0;
    settings.port = number >= 0 && number <= 65535 ? static_cast<std::int32_t>(number) : 0;
    if (settings.enabled && (number < 1 || number > 65535))
    {
        Log().Warning("The proxy port in the preferences is not between 1 and 65535; no proxy is used.");
        settings.enabled = false;
    }
    if (!password.empty() && !Encryption::DecryptFromBase64(settings.password, password, key))
        Log().Warning("The proxy password in the preferences could not be decrypted; an empty one is used.");
    return settings;
}

ProxySetting ParseProxySettingsFromPreferences(Encryption::Key const& key)
{
    return ParseProxySettingsFromPreferences(PlatformServices::GetUserDataFolder(true) + "/preferences.xml",
                                             key);
}
