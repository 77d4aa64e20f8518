/*
 * Offers the profile database to QML and keeps the object tree in step with it. UpdateContext
 * loads the file into a new Context, and UpdateDatabase builds one QtGroup for each group in it.
 * The tree points into the model, so whatever may replace profiles calls ReleaseTree first and
 * ends in UpdateDatabase, called here or by the updater's handler. The export selection is a
 * separate tree that lives from onExportProfile until it is exported, cancelled or the context is
 * replaced.
 */
#include "quillmark/ui/QtDatabase.h"

#include "app/core/IApplicationContext.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/PlatformServices.h"
#include "quillmark/profiles/Preferences.h"
#include "quillmark/profiles/ProfileFile.h"
#include "quillmark/ui/EditorMessages.h"
#include "quillmark/ui/QtExport.h"
#include "quillmark/ui/QtTree.h"

#include <QtDebug>

#include <iostream>

namespace
{
// Returns the first service that implements the queue. A context without one is a setup error and
// throws, which makes the delegating constructor fail.
IUIUpdateQueue& FindUIQueue(IApplicationContext& application)
{
    for (IService* service : application._GetServices())
        if (auto* queue = dynamic_cast<IUIUpdateQueue*>(service))
            return *queue;
    throw std::logic_error("the application context has no UI update queue");
}

std::string LocalPath(QUrl const& url)
{
    // toLocalFile gives an empty string for a URL that is not a local file.
    return url.toLocalFile().toStdString();
}
} // namespace

// Leaves the object without queue, network or context. The methods check for this, so it reads as
// valid, with version 0.0 and no updates.
QtDatabase::QtDatabase(QObject* parent)
{
    setParent(parent);
}

QtDatabase::QtDatabase(TrevSDK::IPC::ICommunicationChannel* channel, IApplicationContext& application)
    : QtDatabase(channel, FindUIQueue(application),
                 PlatformServices::GetUserDataFolder(true) + "/Profiles/fdm.bpprof",
                 CreateNetworkService(ParseProxySettingsFromPreferences()))
{
}

QtDatabase::QtDatabase(TrevSDK::IPC::ICommunicationChannel* channel, IUIUpdateQueue& ui, std::string path,
                       std::unique_ptr<INetworkService> network)
    : m_channel(channel), m_ui(&ui), m_path(std::move(path)),
      m_meta(MetaParameters::ParseDatabase(ReadXmlFromResource(":/resources/xml/profiles_meta.xml"))),
      m_network(std::move(network))
{
    // UpdateContext dereferences m_meta, so an unreadable resource is replaced by an empty
    // description.
    if (!m_meta)
        m_meta = std::make_unique<MetaParameters::Database>();
    UpdateContext();
    if (m_channel)
    {
        auto handler = std::make_unique<Handler_PrinterChanged>(*this);
        m_channel->AddMessageHandler(handler);
    }
}

QtDatabase::~QtDatabase()
{
    // The tree and the selection let go of the database before it goes.
    ReleaseTree();
    DropExport();
    // Reset here, in the body, because the context was built with a reference to *m_network and
    // must go before the members are destroyed.
    m_context.reset();
}

void QtDatabase::DropExport()
{
    // QML may still hold the selection within the current event.
    if (m_export)
        m_export.release()->deleteLater();
}

void QtDatabase::ReleaseTree()
{
    // The listener captures this and would otherwise report changes for a tree that is being taken
    // apart. UpdateDatabase sets it again.
    if (m_context)
        m_context->SetValidityChangedListener(nullptr);
    DeleteChildren();
}

bool QtDatabase::IsValid() const
{
    return m_context ? m_context->GetDatabase().IsValid() : true;
}

int QtDatabase::GetMajor() const
{
    return m_context ? static_cast<int>(m_context->GetDatabase().m_version.major) : 0;
}

int QtDatabase::GetMinor() const
{
    return m_context ? static_cast<int>(m_context->GetDatabase().m_version.minor) : 0;
}

int QtDatabase::GetUpdates() const
{
    return m_context ? m_context->GetDatabaseUpdater().GetUpdates() : 0;
}

QVariant QtDatabase::GetExportData() const
{
    // Without a selection this is a null object pointer, which QML can test for.
    return QVariant::fromValue(static_cast<QObject*>(m_export.get()));
}

void QtDatabase::UpdateContext()
{
    if (!m_ui || !m_network)
        return;
    std::string warning;
    std::unique_ptr<ProfileParameters::Database> database = ProfileParameters::ParseDatabase(*m_meta, m_path, &warning);
    // A warning does not stop the load; the database that was returned is used.
    if (!warning.empty())
        qWarning("%s", warning.c_str());
    // The new context is complete before the old one is touched. The tree and the selection are
    // then released while the old database they refer to still exists, and only the assignment to
    // m_context ends it.
    auto context = std::make_unique<Context>(std::move(database), *m_network, *m_ui, m_channel);

    ReleaseTree();
    if (m_export)
    {
        DropExport();
        emit exportChanged();
    }
    m_context = std::move(context);

    ProfileParameters::DatabaseUpdater& updater = m_context->GetDatabaseUpdater();
    // Both handlers capture this and belong to the updater of this context, so they are set again
    // after each reload.
    updater.SetUpdateDatabaseHandler([this] { UpdateDatabase(); });
    updater.SetUpdatesChangedHandler([this] { emit versionChanged(); });
    UpdateDatabase();
}

void QtDatabase::UpdateDatabase()
{
    if (!m_context)
        return;
    ReleaseTree();
    for (auto const& group : m_context->GetDatabase().m_groups)
        AppendChild(new QtGroup(*group));
    // Set only once the groups exist, so a validity change is not reported for a half-built tree.
    // The signals that follow make QML read the finished state.
    m_context->SetValidityChangedListener([this] { emit validityChanged(); });
    emit versionChanged();
    emit validityChanged();
    emit listChanged();
}

bool QtDatabase::saveDatabase()
{
    if (!m_context)
        return false;
    bool const saved = m_context->SaveDatabase();
    if (!saved)
        qWarning("The profiles could not be saved to %s", m_path.c_str());
    return saved;
}

void QtDatabase::updateOEMProfileFile()
{
    if (!m_context)
        return;
    // A merge may replace profiles: the tree lets go of them first and is
    // rebuilt by the updater's handler, or here when nothing was merged.
    ReleaseTree();
    if (!m_context->GetDatabaseUpdater().UpdateOEMProfileFile(m_context->GetDatabase()))
        UpdateDatabase();
}

void QtDatabase::onImportProfile(QUrl const& url)
{
    if (!m_context)
        return;
    bool conflicts = false;
    // This step only reports whether there are conflicts, through hasConflicts; the merge is done
    // by importProfile. An unreadable file gives a warning and no signal.
    if (!m_context->GetDatabaseUpdater().TryLoadDatabase(conflicts, LocalPath(url), m_context->GetDatabase()))
    {
        qWarning("Error: Invalid file");
        return;
    }
    emit hasConflicts(conflicts);
}

void QtDatabase::importProfile(QUrl const& url, int i_merge_option, bool i_machine_settings,
                               bool i_printing_settings)
{
    // The option arrives as a plain int, so its range is checked before the cast to the enum
    // below.
    if (!m_context || i_merge_option < ProfileParameters::KeepBoth || i_merge_option > ProfileParameters::DontImport)
        return;
    // As for an update: after a merge the updater's handler rebuilds the tree.
    ReleaseTree();
    if (!m_context->GetDatabaseUpdater().ImportDatabase(
            m_context->GetDatabase(), LocalPath(url),
            static_cast<ProfileParameters::EMergeOption>(i_merge_option), i_machine_settings,
            i_printing_settings))
        UpdateDatabase();
}

void QtDatabase::onExportProfile(bool i_start_export)
{
    // An earlier selection is dropped in either case, so passing false cancels the export and
    // passing true starts from a fresh selection.
    DropExport();
    if (i_start_export && m_context)
        m_export = std::make_unique<QtExportDatabase>(m_context->GetDatabase());
    emit exportChanged();
}

bool QtDatabase::exportProfile(QUrl const& url)
{
    if (!m_export || !m_context)
        return false;
    std::vector<int> ids;
    // The ids are collected before DropExport gives the selection up. The selection goes even when
    // writing fails, so another attempt has to begin with onExportProfile(true).
    m_export->CollectFilter(ids);
    bool const written = m_context->ExportProfile(LocalPath(url), ids);
    if (!written)
        qWarning("The profiles could not be exported to %s", qPrintable(url.toString()));
    DropExport();
    emit exportChanged();
    return written;
}

void QtDatabase::PrinterChanged(std::string const& printer)
{
    // The profiles are read again from m_path before the update check, so the check works on the
    // new context's database.
    UpdateContext();
    if (m_context)
        m_context->GetDatabaseUpdater().CheckForUpdates(m_context->GetDatabase(), printer);
}
