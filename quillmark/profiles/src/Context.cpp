#include "quillmark/profiles/Context.h"

#include "ipc/CommunicationChannel.h"
#include "ipc/messages/ProfileEditorMessages.h"
#include "quillmark/profiles/ProfileFile.h"

Context::Context(std::unique_ptr<ProfileParameters::Database> database, INetworkService& network,
                 IUIUpdateQueue& ui, TrevSDK::IPC::ICommunicationChannel* channel)
    : m_database(std::move(database)),
      m_updater(std::make_unique<ProfileParameters::DatabaseUpdater>(network, ui)), m_channel(channel)
{
}

Context::~Context()
{
    m_updater.reset();
    m_database.reset();
}

bool Context::SaveDatabase()
{
    if (!ProfileParameters::ExportDatabase(*m_database, m_database->m_path))
        return false;
    if (m_channel)
    {
        // Paths are UTF-8 throughout the program already.
        auto message = std::make_unique<TrevSDK::IPC::Message_ProfileUpdated_Request>();
        message->path = m_database->m_path;
        std::unique_ptr<TrevSDK::IPC::IMessage> base(std::move(message));
        m_channel->_SendMessage(base);
    }
    return true;
}

bool Context::ExportProfile(std::string const& path, std::vector<int> const& ids) const
{
    ProfileParameters::ExportDatabaseFilter filter;
    filter.ids = &ids;
    filter.applies = true;
    return ProfileParameters::ExportDatabase(*m_database, path, filter);
}

void Context::SetValidityChangedListener(ProfileParameters::Listener listener)
{
    m_database->SetValidityChangedListener(std::move(listener));
}
