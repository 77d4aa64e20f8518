#pragma once

#include <mutex>
#include <vector>

namespace TrevAM
{

class DebugSettings;

/// Features the slicer and the sliceables consult before they use them.
enum class eModule : int
{
    Base = 0,
    Assemblies = 1,
    Textures = 2,
    Structures = 3,
    Labels = 4,
    Graphs = 5,
    SlicesTrevQRXExport = 6
};

/// One module switch.
struct ModuleInfo
{
    bool enabled = true;       ///< switched on by the program
    bool debugEnabled = false; ///< forced on by the debug settings
};

/// The table of the seven module switches. The process-wide table is made at the first use of
/// any module function; its debug flags reflect the debug settings at that moment. Its
/// operations take a lock.
class Modules
{
public:
    /// Seven switches, all enabled; the debug flags from `settings` ("SliceModules" for modules
    /// 0 to 5, "Export" / "SlicesTrevQRX" for module 6).
    explicit Modules(DebugSettings const& settings);

    /// The process-wide table, made once from GetDebugSettings().
    static Modules& GetModules();

    /// Whether the module is enabled or forced on. Throws std::out_of_range for a value outside
    /// the table.
    bool IsEnabled(eModule module) const;
    /// Sets the module's enabled flag. Throws std::out_of_range as IsEnabled.
    void Enable(eModule module, bool on);
    /// Sets the enabled flag of every module.
    void EnableAll(bool on);
    /// A copy of the module's switch. Throws std::out_of_range as IsEnabled.
    ModuleInfo GetInfo(eModule module) const;

private:
    mutable std::mutex m_lock;
    std::vector<ModuleInfo> m_modules;
};

/// The process-wide table's IsEnabled.
bool ModuleEnabled(eModule module);
/// The process-wide table's Enable.
void EnableModule(eModule module, bool on);
/// The process-wide table's EnableAll.
void EnableAllModules(bool on);

} // namespace TrevAM
