#include "quillmark/profiles/DatabaseUpdater.h"

#include "app/framework/UIUpdateQueue.h"
#include "app/oem/OEM.h"
#include "fileio/sax/MSAXError.h"
#include "quillmark/profiles/ProfileFile.h"

namespace ProfileParameters
{

DatabaseUpdater::DatabaseUpdater(INetworkService& network, IUIUpdateQueue& ui, FeedAddress feedAddress)
    : m_network(network), m_ui(ui), m_feedAddress(std::move(feedAddress)),
      m_checker(std::make_unique<DatabaseUpdateChecker>(network, ui))
{
    if (!m_feedAddress)
        m_feedAddress = OEM::_GetVersionUpdateURL;
}

DatabaseUpdater::~DatabaseUpdater()
{
    m_pending.reset();
    m_checker.reset();
}

void DatabaseUpdater::SetUpdateKey(std::string key)
{
    m_key = std::move(key);
}

void DatabaseUpdater::CheckForUpdates(Database& database, std::string const& printerModel)
{
    m_checker->SetUpdatesChangedHandler([this, &database] { _OnUpdatesArrived(database); });
    m_checker->CheckForUpdates(database.m_version, m_feedAddress(printerModel));
}

void DatabaseUpdater::_OnUpdatesArrived(Database& database)
{
    auto const* latest = m_checker->GetLatestUpdate();
    if (!latest)
        return;
    std::weak_ptr<int> alive = m_alive;
    IUIUpdateQueue* ui = &m_ui;
    Database* target = &database;
    m_network.DownloadData(latest->url,
                           [this, alive, ui, target](std::vector<unsigned char> bytes, bool success) {
                               // The bytes cross to the UI thread whole; the updater may be gone by then.
                               auto shared = std::make_shared<std::vector<unsigned char>>(std::move(bytes));
                               ui->RunOnUIThread([this, alive, target, shared, success] {
                                   if (!alive.expired())
                                       _OnDownloaded(*target, *shared, success);
                               });
                           });
}

void DatabaseUpdater::_OnDownloaded(Database& database, std::vector<unsigned char> const& bytes, bool success)
{
    if (!success)
        return;
    auto const* latest = m_checker->GetLatestUpdate();
    std::unique_ptr<Database> update;
    if (latest && VerifySignature(m_key, bytes, latest->signature))
    {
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
    }
    else
    {
        // A download that fails verification counts as a failed one.
        return;
    }
    m_pending = std::move(update);
    if (m_updatesChanged)
        m_updatesChanged();
}

void DatabaseUpdater::UpdateOEMProfileFile(Database& database)
{
    if (m_checker->GetUpdates() == 0 || !m_pending)
        return;
    m_checker->ResetUpdates();
    MergeDatabase(database, *m_pending, Replace, true, true);
    database.m_version = m_pending->m_version;
    if (m_updateDatabase)
        m_updateDatabase();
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
