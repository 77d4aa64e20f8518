#include "quillmark/profiles/DatabaseUpdater.h"

#include "app/core/OEM.h"
#include "app/framework/UIUpdateQueue.h"
#include "fileio/sax/MSAXError.h"
#include "quillmark/profiles/ProfileFile.h"

namespace ProfileParameters
{
namespace
{

bool IsWebAddress(std::string const& url)
{
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

} // namespace

DatabaseUpdater::DatabaseUpdater(INetworkService& network, IUIUpdateQueue& ui, FeedAddress feedAddress)
    : m_network(network), m_ui(ui), m_feedAddress(std::move(feedAddress))
{
    if (!m_feedAddress)
        m_feedAddress = [](std::string const& model) { return OEM::_GetVersionUpdateURL(model); };
}

DatabaseUpdater::~DatabaseUpdater()
{
    m_pending.reset();
}

int DatabaseUpdater::CountUpdates(std::vector<unsigned char> const& feed, VersionInfo const& installed,
                                  std::optional<DatabaseUpdateChecker::Item>& latest)
{
    latest.reset();
    int count = 0;
    for (auto const& item : DatabaseUpdateChecker::ParseFeed(feed).items)
    {
        if (item.dsaSignature.empty() || !(installed < item.version))
            continue;
        ++count;
        if (!latest || !(item.version < latest->version))
            latest = item;
    }
    return count;
}

void DatabaseUpdater::_Download(std::string const& url,
                                std::function<void(std::vector<unsigned char> const&, bool)> done)
{
    if (!IsWebAddress(url))
    {
        done({}, false);
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    IUIUpdateQueue* ui = &m_ui;
    m_network.DownloadData(
        url, [alive, ui, done = std::move(done)](std::vector<unsigned char>& bytes, bool success) {
            // The bytes cross to the UI thread whole, which alone touches the updater.
            bool const ok = success && bytes.size() <= kMaxUpdateDownloadBytes;
            auto shared = std::make_shared<std::vector<unsigned char>>(ok ? std::move(bytes)
                                                                          : std::vector<unsigned char>());
            ui->RunOnUIThread([alive, done, shared, ok] {
                if (!alive.expired())
                    done(*shared, ok);
            });
        });
}

void DatabaseUpdater::CheckForUpdates(Database& database, std::string const& printerModel)
{
    std::string const address = m_feedAddress(printerModel);
    if (address.empty())
        return;
    Database* target = &database;
    _Download(address, [this, target](std::vector<unsigned char> const& feed, bool success) {
        if (success)
            _OnFeed(*target, feed);
    });
}

void DatabaseUpdater::_OnFeed(Database& database, std::vector<unsigned char> const& feed)
{
    m_updates = CountUpdates(feed, database.m_version, m_latest);
    if (!m_latest)
        return;
    Database* target = &database;
    _Download(m_latest->url, [this, target](std::vector<unsigned char> const& bytes, bool success) {
        if (success)
            _OnDownloaded(*target, bytes);
    });
}

void DatabaseUpdater::_OnDownloaded(Database& database, std::vector<unsigned char> const& bytes)
{
    // A download that fails verification counts as a failed one.
    if (!m_latest || m_key.empty() || !DatabaseUpdateChecker::VerifyDatabase(bytes, *m_latest, m_key))
        return;
    std::unique_ptr<Database> update;
    try
    {
        update = ParseDatabase(database.GetMeta(), bytes);
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const&)
    {
        update.reset();
    }
    if (update)
        update->m_path = database.m_path;
    m_pending = std::move(update);
    if (m_updatesChanged)
        m_updatesChanged();
}

bool DatabaseUpdater::UpdateOEMProfileFile(Database& database)
{
    if (m_updates == 0 || !m_pending)
        return false;
    m_updates = 0;
    MergeDatabase(database, *m_pending, Replace, true, true);
    database.m_version = m_pending->m_version;
    if (m_updateDatabase)
        m_updateDatabase();
    return true;
}

bool DatabaseUpdater::TryLoadDatabase(bool& hasConflicts, std::string const& path,
                                      Database const& database) const
{
    auto const read = TryParseDatabaseFile(database.GetMeta(), path);
    if (!read)
        return false;
    hasConflicts = HasConflicts(database, *read);
    return true;
}

bool DatabaseUpdater::ImportDatabase(Database& database, std::string const& path, EMergeOption option,
                                     bool importMachineSettings, bool importPrintingSettings)
{
    auto const read = TryParseDatabaseFile(database.GetMeta(), path);
    if (!read)
        return false;
    MergeDatabase(database, *read, option, importMachineSettings, importPrintingSettings);
    if (m_updateDatabase)
        m_updateDatabase();
    return true;
}

} // namespace ProfileParameters
