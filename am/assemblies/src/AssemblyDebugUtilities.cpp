#include "am/assemblies/AssemblyUtilities.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace TrevAM::AssemblyDebugUtilities
{

namespace
{

struct Registry
{
    std::mutex lock;
    std::vector<IDebugExport*> debuggers;
};

Registry& Debuggers()
{
    static Registry registry;
    return registry;
}

IDebugExport* Current()
{
    Registry& registry = Debuggers();
    std::lock_guard<std::mutex> guard(registry.lock);
    return registry.debuggers.empty() ? nullptr : registry.debuggers.back();
}

} // namespace

IDebugExport::IDebugExport()
{
    Registry& registry = Debuggers();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.debuggers.push_back(this);
}

IDebugExport::~IDebugExport()
{
    // Its own entry, wherever it stands: exporters may go in any order.
    Registry& registry = Debuggers();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto const it = std::find(registry.debuggers.rbegin(), registry.debuggers.rend(), this);
    if (it != registry.debuggers.rend())
        registry.debuggers.erase(std::next(it).base());
}

void IDebugExport::SetCurrentProject(std::string const& name)
{
    AssemblyDebugUtilities::SetCurrentProject(name);
}

void SetCurrentProject(std::string const& name)
{
    if (IDebugExport* exporter = Current())
        exporter->SetCurrentProject(name);
}

void Add(MStlBase const& mesh, std::string const& name)
{
    if (IDebugExport* exporter = Current())
        exporter->Add(mesh, name);
}

void Flush(bool force)
{
    if (IDebugExport* exporter = Current())
        exporter->Flush(force);
}

std::size_t GetNumDebuggers()
{
    Registry& registry = Debuggers();
    std::lock_guard<std::mutex> guard(registry.lock);
    return registry.debuggers.size();
}

} // namespace TrevAM::AssemblyDebugUtilities
