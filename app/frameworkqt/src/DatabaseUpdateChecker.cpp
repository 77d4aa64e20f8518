/*
 * Finds newer databases in an RSS feed and checks a downloaded one against its signature.
 * CheckForUpdates fetches the feed and hands it to _OnFeed, which has ParseFeed turn it into items
 * and keeps the count of newer signed ones and the latest of them. Parsing is a chain of tag
 * handlers, rss to channel to item to enclosure, in which each level pushes the handler for the
 * next. The stored results stay until the next feed that downloads successfully, apart from the
 * count, which ResetUpdates clears.
 */
#include "app/frameworkqt/ProfileParameters.h"

#include "app/frameworkqt/INetworkService.h"
#include "app/frameworkqt/PlatformServices.h"

#include "fileio/crypto/DSASignature.h"
#include "server/xml/XMLDocument.h"
#include "server/xml/XMLParsing.h"

#include <QByteArray>

#include <iostream>

namespace ProfileParameters
{
namespace
{

using VersionUpdateInfo = DatabaseUpdateChecker::VersionUpdateInfo;

bool _ItemTag(VersionUpdateInfo::Item& item, IParser& parser, std::string const& name)
{
    if (name == "enclosure")
    {
        parser.ReadAttribute("url", item.url);
        parser.ReadAttribute("dsaSignature", item.dsaSignature);
        std::string version;
        parser.ReadAttribute("version", version);
        item.version = VersionInfo(version);
    }
    return true;
}

bool _ChannelTag(VersionUpdateInfo& info, IParser& parser, std::string const& name)
{
    if (name == "item")
    {
        info.items.emplace_back();
        // The handler keeps working on this one element of the list. _ItemTag adds no items
        // itself, so nothing nested in the item can move it while its fields are filled.
        parser.PushTagHandlerLambdaData(info.items.back(), _ItemTag);
    }
    return true;
}

bool _RssTag(VersionUpdateInfo& info, IParser& parser, std::string const& name)
{
    if (name == "channel")
        parser.PushTagHandlerLambdaData(info, _ChannelTag);
    return true;
}

// The handler of the top of the feed: traces every element that reaches it and
// starts the chain at an "rss" element.
class VersionInfoParser : public ITagHandler
{
public:
    explicit VersionInfoParser(VersionUpdateInfo& info) : _info(info) {}
    bool HandleTag(IParser& parser, std::string const& name) override
    {
        std::cerr << name << "\n";
        if (name == "rss")
            parser.PushTagHandlerLambdaData(_info, _RssTag);
        return true;
    }

private:
    VersionUpdateInfo& _info;
};

} // namespace

VersionInfo GetVersionInfo(std::string const& path)
{
    // A missing file, an unreadable document and a root without a "Version" attribute give the
    // same result, a default VersionInfo.
    if (!PlatformServices::FileExists(path))
        return {};
    auto const document = LoadXMLDocument(path);
    if (!document || document->GetDocumentRoot() == nullptr)
        return {};
    for (auto const& attribute : document->GetDocumentRoot()->attributes)
        if (attribute.name == "Version")
            return VersionInfo(attribute.value);
    return {};
}

DatabaseUpdateChecker::DatabaseUpdateChecker(INetworkService& service) : _service(service)
{
}

DatabaseUpdateChecker::~DatabaseUpdateChecker() = default;

void DatabaseUpdateChecker::SetUpdatesChangedHandler(std::function<void()> handler)
{
    _handler = std::move(handler);
}

void DatabaseUpdateChecker::CheckForUpdates(VersionInfo const& installed, std::string const& address)
{
    if (address.empty())
        return;
    // The answer comes later, so the installed version is captured by value, and the checker must
    // still exist when the callback runs. A failed download changes nothing and does not call the
    // handler.
    _service.DownloadData(address, [this, installed](std::vector<unsigned char>& bytes, bool ok) {
        if (ok)
            _OnFeed(installed, bytes);
    });
}

DatabaseUpdateChecker::VersionUpdateInfo DatabaseUpdateChecker::ParseFeed(std::vector<unsigned char> const& feed)
{
    VersionUpdateInfo info;
    try
    {
        std::unique_ptr<ITagHandler> top = std::make_unique<VersionInfoParser>(info);
        ParseXMLData(feed, top);
    }
    catch (...)
    {
        // The parse errors of the XML layer are no std::exception; any failure means no items.
        info.items.clear();
    }
    return info;
}

void DatabaseUpdateChecker::_OnFeed(VersionInfo const& installed, std::vector<unsigned char> const& feed)
{
    auto const info = ParseFeed(feed);
    int count = 0;
    std::optional<Item> latest;
    for (auto const& item : info.items)
    {
        // An unsigned database could not be checked before installing, so it is no update.
        if (item.dsaSignature.empty() || !(installed < item.version))
            continue;
        ++count;
        // On equal versions the later item in the feed wins. With version 3 installed and signed
        // items 2, 4, 6 and 5, the count ends at 3 and the latest is 6.
        if (!latest || !(item.version < latest->version))
            latest = item;
    }
    // Both results are replaced before the handler runs, so it reads the new ones. A feed that
    // could not be parsed arrives here without items and gives 0 and no latest item.
    _updates = count;
    _latest = std::move(latest);
    if (_handler)
        _handler();
}

int DatabaseUpdateChecker::GetUpdates() const
{
    return _updates;
}

void DatabaseUpdateChecker::ResetUpdates()
{
    // Clears the count only; GetLatestUpdate still returns the item found last.
    _updates = 0;
}

std::optional<DatabaseUpdateChecker::Item> DatabaseUpdateChecker::GetLatestUpdate() const
{
    return _latest;
}

bool DatabaseUpdateChecker::VerifyDatabase(std::vector<unsigned char> const& database, Item const& item,
                                           std::string const& makerPublicKeyPem)
{
    QByteArray const signature =
        QByteArray::fromBase64(QByteArray::fromStdString(item.dsaSignature), QByteArray::AbortOnBase64DecodingErrors);
    // Decoding yields an empty array on malformed Base64, so this refuses a broken signature as
    // well as a missing one.
    if (signature.isEmpty())
        return false;
    return TrevSDK::FileIO::Crypto::VerifyDSASignature(database.data(), database.size(), signature.toStdString(),
                                                       makerPublicKeyPem);
}

} // namespace ProfileParameters
