#include "quillmark/profiles/ApplicationContext.h"

#include "app/core/OEM.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/IPropertySet.h"

namespace Quillmark
{

ApplicationContext::ApplicationContext(std::string folder, IPropertySet& propertySet,
                                       std::function<void()> wakeUp)
    : m_folder(std::move(folder))
{
    propertySet.AddString("m_dir_exe", m_folder);
    m_services.push_back(CreateUIUpdateManager(std::move(wakeUp)));
    m_serviceList.push_back(m_services.back().get());
}

ApplicationContext::~ApplicationContext() = default;

ApplicationContextQt::ApplicationContextQt(QGuiApplication& application, QQmlEngine& engine)
    : ApplicationContextBaseQt(application, engine)
{
    // Work posted while the context was being made runs once the event loop does.
    emit _DoUIThreadWork();
}

ApplicationContext* ApplicationContextQt::GetApplicationContext() const
{
    return static_cast<ApplicationContext*>(ApplicationContextBaseQt::GetApplicationContext());
}

} // namespace Quillmark

std::unique_ptr<IApplicationContext> CreateApplicationContext(std::string const& folder,
                                                              IPropertySet& propertySet,
                                                              std::function<void()> wakeUp)
{
    return std::make_unique<Quillmark::ApplicationContext>(folder, propertySet, std::move(wakeUp));
}

std::string GetUserDataSubFolder()
{
    return "Trevalis/" + OEM::_GetUserDataFolderName();
}
