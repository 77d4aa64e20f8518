#pragma once
// The editor's context: the database being edited, its updater and the
// channel to the main program. UI thread only.

#include "quillmark/profiles/DatabaseUpdater.h"
#include "quillmark/profiles/ProfileDatabase.h"

#include <memory>
#include <string>
#include <vector>

namespace TrevSDK::IPC
{
class ICommunicationChannel;
}

class IContext
{
public:
    virtual ~IContext() = default;
    virtual ProfileParameters::Database& GetDatabase() = 0;
    virtual ProfileParameters::DatabaseUpdater& GetDatabaseUpdater() const = 0;
    /// Writes the database to its path; on success tells the main program
    /// (when there is a channel) with "Quillmark.ProfileUpdated". False when
    /// the file could not be written; then nothing is sent.
    virtual bool SaveDatabase() = 0;
    /// Writes only the profiles with the given ids (and every group's default
    /// profile) to `path`; false on failure.
    virtual bool ExportProfile(std::string const& path, std::vector<int> const& ids) const = 0;
    /// Installs the listener on the database.
    virtual void SetValidityChangedListener(ProfileParameters::Listener listener) = 0;
};

class Context final : public IContext
{
public:
    /// Takes `database` over; `network`, `ui` and `channel` (may be null) outlive the context.
    Context(std::unique_ptr<ProfileParameters::Database> database, INetworkService& network,
            IUIUpdateQueue& ui, TrevSDK::IPC::ICommunicationChannel* channel);
    ~Context() override;

    ProfileParameters::Database& GetDatabase() override { return *m_database; }
    ProfileParameters::DatabaseUpdater& GetDatabaseUpdater() const override { return *m_updater; }
    bool SaveDatabase() override;
    bool ExportProfile(std::string const& path, std::vector<int> const& ids) const override;
    void SetValidityChangedListener(ProfileParameters::Listener listener) override;

private:
    std::unique_ptr<ProfileParameters::Database> m_database;
    std::unique_ptr<ProfileParameters::DatabaseUpdater> m_updater;
    TrevSDK::IPC::ICommunicationChannel* m_channel;
};
