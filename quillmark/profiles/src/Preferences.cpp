#include "quillmark/profiles/Preferences.h"

#include "app/framework/Encryption.h"
#include "app/frameworkqt/PlatformServices.h"
#include "common/logging/Logging.h"
#include "fileio/sax/MSAXError.h"
#include "server/xml/XMLDocument.h"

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

ProxySetting ParseProxySettingsFromPreferences(std::string const& path)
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
            settings.username = text;
        else if (child->name == "proxy_password")
            password = text;
    }

    std::istringstream stream(port);
    stream.imbue(std::locale::classic());
    long long number = 0;
    if (!(stream >> number))
        number = 0;
    // A port the setting cannot hold becomes 0, so that requests through the proxy fail rather than reach
    // another port; the proxy stays as chosen, so that nothing goes out around it.
    settings.port = number >= 0 && number <= 65535 ? static_cast<std::uint16_t>(number) : 0;
    if (settings.enabled && (number < 1 || number > 65535))
        Log().Warning("The proxy port in the preferences is not between 1 and 65535; requests through the proxy "
                      "will fail.");
    if (!password.empty() && !Encryption::DecryptFromBase64(settings.password, password))
        Log().Warning("The proxy password in the preferences could not be decrypted; an empty one is used.");
    return settings;
}

ProxySetting ParseProxySettingsFromPreferences()
{
    return ParseProxySettingsFromPreferences(PlatformServices::GetUserDataFolder(true) + "/preferences.xml");
}
