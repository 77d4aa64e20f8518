#include "quillmark/profiles/DatabaseUpdater.h"

#include "app/framework/UIUpdateQueue.h"
#include "fileio/sax/MSAXError.h"
#include "server/xml/XMLDocument.h"

namespace ProfileParameters
{

DatabaseUpdateChecker::DatabaseUpdateChecker(INetworkService& network, IUIUpdateQueue& ui)
    : m_network(network), m_ui(ui)
{
}

DatabaseUpdateChecker::~DatabaseUpdateChecker() = default;

unsigned DatabaseUpdateChecker::ReadFeed(std::vector<unsigned char> const& bytes, VersionInfo const& version,
                                         std::unique_ptr<VersionUpdateInfo::Item>& latest)
{
    latest.reset();
    std::unique_ptr<IXMLDocument> document;
    try
    {
        document = LoadXMLDocument(bytes);
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const&)
    {
        return 0;
    }
    IXMLDocument::Node* rss = document ? document->GetDocumentRoot() : nullptr;
    if (!rss || rss->name != "rss")
        return 0;
    IXMLDocument::Node* channel = GetFirstChildElement(*rss, "channel");
    if (!channel)
        return 0;
    unsigned count = 0;
    for (auto const& item : channel->children)
    {
        if (item->name != "item")
            continue;
        IXMLDocument::Node* enclosure = GetFirstChildElement(*item, "enclosure");
        if (!enclosure)
            continue;
        VersionUpdateInfo::Item read;
        std::string text;
        if (GetAttributeValue(*enclosure, "version", text))
            read.version = VersionInfo(text);
        GetAttributeValue(*enclosure, "url", read.url);
        GetAttributeValue(*enclosure, "dsaSignature", read.signature);
        if (!read.version.IsNewerThan(version))
            continue;
        ++count;
        if (!latest || read.version.IsNewerThan(latest->version))
            latest = std::make_unique<VersionUpdateInfo::Item>(std::move(read));
    }
    return count;
}

void DatabaseUpdateChecker::CheckForUpdates(VersionInfo const& version, std::string const& url)
{
    if (url.empty())
        return;
    std::weak_ptr<int> alive = m_alive;
    IUIUpdateQueue* ui = &m_ui;
    m_network.DownloadData(url, [this, alive, ui, version](std::vector<unsigned char> bytes, bool success) {
        // Read here, stored on the UI thread, which alone touches the checker.
        auto latest = std::make_shared<std::unique_ptr<VersionUpdateInfo::Item>>();
        unsigned const count = success ? ReadFeed(bytes, version, *latest) : 0;
        ui->RunOnUIThread([this, alive, latest, count, success] {
            if (alive.expired() || !success)
                return;
            m_updates = count;
            m_latest = std::move(*latest);
            if (m_handler)
                m_handler();
        });
    });
}

} // namespace ProfileParameters
