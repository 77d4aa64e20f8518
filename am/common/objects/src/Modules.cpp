#include "am/common/objects/Modules.h"

#include "am/common/objects/Settings.h"

#include <memory>
#include <stdexcept>

namespace TrevAM
{

namespace
{

std::size_t IndexOf(eModule module, std::size_t count)
{
    auto const index = static_cast<std::size_t>(static_cast<int>(module));
    if (static_cast<int>(module) < 0 || index >= count)
        throw std::out_of_range("Unknown module " + std::to_string(static_cast<int>(module)) + ".");
    return index;
}

} // namespace

Modules::Modules(DebugSettings const& settings) : m_modules(7)
{
    DebugSettings::SliceModules const& forced = settings.sliceModules;
    bool const debug[] = {forced.base,
                          forced.assemblies,
                          forced.textures,
                          forced.structures,
                          forced.labels,
                          forced.graphs,
                          settings.exports.slicesTrevQRX};
    for (std::size_t i = 0; i < m_modules.size(); ++i)
        m_modules[i].debugEnabled = debug[i];
}

Modules& Modules::GetModules()
{
    static std::once_flag create;
    static std::unique_ptr<Modules> pg_modules;
    std::call_once(create, [] { pg_modules = std::make_unique<Modules>(GetDebugSettings()); });
    return *pg_modules;
}

bool Modules::IsEnabled(eModule module) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    ModuleInfo const& info = m_modules[IndexOf(module, m_modules.size())];
    return info.enabled || info.debugEnabled;
}

void Modules::Enable(eModule module, bool on)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_modules[IndexOf(module, m_modules.size())].enabled = on;
}

void Modules::EnableAll(bool on)
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (ModuleInfo& info : m_modules)
        info.enabled = on;
}

ModuleInfo Modules::GetInfo(eModule module) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_modules[IndexOf(module, m_modules.size())];
}

bool ModuleEnabled(eModule module)
{
    return Modules::GetModules().IsEnabled(module);
}

void EnableModule(eModule module, bool on)
{
    Modules::GetModules().Enable(module, on);
}

void EnableAllModules(bool on)
{
    Modules::GetModules().EnableAll(on);
}

} // namespace TrevAM
