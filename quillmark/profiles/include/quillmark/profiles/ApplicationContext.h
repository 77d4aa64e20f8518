#pragma once
// The profile editor's application context and its Qt side.

#include "app/core/IApplicationContext.h"
#include "app/frameworkqt/ApplicationContextBaseQt.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IPropertySet;

// In a namespace of its own: TrevBuilder's core has its own ApplicationContext, and both are linked into
// one process where the editor uses the core's edition hooks.
namespace Quillmark
{

/// The editor's context: the program folder and one service, the UI update queue.
class ApplicationContext final : public IApplicationContext
{
public:
    /// Publishes `folder` to QML as "m_dir_exe" and makes the UI update queue
    /// over `wakeUp` on the calling (UI) thread.
    ApplicationContext(std::string folder, IPropertySet& propertySet, std::function<void()> wakeUp);
    ~ApplicationContext() override;

    void OnApplicationClosed() override {}
    std::vector<IService*> const& _GetServices() const override { return m_serviceList; }
    std::string GetApplicationDirectory() const override { return m_folder; }

private:
    std::string m_folder;
    std::vector<std::unique_ptr<IService>> m_services;
    std::vector<IService*> m_serviceList;
};

/// The editor's Qt application context.
class ApplicationContextQt : public ApplicationContextBaseQt
{
    Q_OBJECT
public:
    ApplicationContextQt(QGuiApplication& application, QQmlEngine& engine);
    /// The editor's context (owned by the base).
    ApplicationContext* GetApplicationContext() const;
};

} // namespace Quillmark

/// "Trevalis/" and the edition's user-data folder name, as the main program uses.
std::string GetUserDataSubFolder();
