/*
 * Builds the tree of preferences, loads it from a file and writes it back after changes. Changed
 * properties report to a shared sink, which starts a single-shot timer, and its timeout saves the
 * file through PreferenceBase. The root owns the general chapter and that chapter owns the
 * sections, which the typed getters find by name. The whole tree has to exist before Load, and
 * ValuesLoaded has to follow it.
 */
#include "app/coreqt/Preferences.h"

#include "common/logging/ILogger.h"

#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <sys/stat.h>
#include <typeinfo>

using TrevSDK::Common::Logging::ILogger;
using TrevSDK::Common::Logging::LogMessage;

namespace
{

/// The root chapter with the file it lives in.
class PreferenceBase final : public CPreferenceRoot, public IPreferenceSection
{
public:
    PreferenceBase(std::string path, ILogger& logger)
        : CPreferenceRoot("root"), _path(std::move(path)), _logger(logger)
    {
    }
    ~PreferenceBase() override
    {
        // The save must come first, because it writes the items that are deleted next.
        SaveFile();
        while (!_owned.empty())
            _owned.pop_back();
    }

    void Add(CPreferenceElement* element, bool own) override
    {
        m_elements[element->GetName()] = element;
        if (own)
            _owned.emplace_back(element);
    }
    void Add(CPreferenceChapter* chapter, bool own) override
    {
        m_chapters[chapter->GetName()] = chapter;
        if (own)
            _owned.emplace_back(chapter);
    }
    CPreferenceChapter* _GetSection(std::string const& name) override
    {
        auto const found = m_chapters.find(name);
        return found == m_chapters.end() ? nullptr : found->second;
    }

    // A missing file is normal and gives no warning. One that exists but does not load is renamed,
    // say "prefs.xml" to "prefs.xml.bad", so that the next save does not overwrite it; if even
    // that fails, _keepFile blocks saving for the life of this object.
    void LoadFile()
    {
        struct stat info{};
        bool const exists = ::stat(_path.c_str(), &info) == 0;
        if (CPreferenceRoot::Load(_path.c_str()) || !exists)
            return;
        std::string const aside = _path + ".bad";
        if (std::rename(_path.c_str(), aside.c_str()) == 0)
        {
            _logger.Warning(LogMessage("The preferences file did not load; it was kept as ") << aside);
            return;
        }
        _keepFile = true;
        _logger.Warning(LogMessage("The preferences file did not load and could not be kept aside (")
                        << std::strerror(errno) << "); it will not be written");
    }

    // Returns false for a blocked save, an error or an exception. Exceptions from writing are
    // caught because the destructor calls this too. The inherited Save is private in this class,
    // so that callers cannot go around the _keepFile check.
    bool SaveFile()
    {
        if (_keepFile)
            return false;
        bool saved = false;
        try
        {
            saved = CPreferenceRoot::Save(_path.c_str());
        }
        catch (...)
        {
            saved = false;
        }
        if (!saved)
            _logger.Warning(LogMessage("The preferences could not be saved to ") << _path);
        return saved;
    }

private:
    using CPreferenceRoot::Save;

    std::string _path;
    ILogger& _logger;
    std::vector<std::unique_ptr<CPreferenceItem>> _owned;
    bool _keepFile = false; ///< a damaged file that could not be kept aside
};

class PreferenceRootImp final : public IPreferenceRoot
{
public:
    PreferenceRootImp(std::string const& path, ILogger& logger, PreferenceSettings const& settings)
        : _sink([this] { _ScheduleSave(); }), _base(std::make_unique<PreferenceBase>(path, logger))
    {
        _timer.setSingleShot(true);
        _timer.setInterval(static_cast<int>(settings.saveDelay.count()));
        QObject::connect(&_timer, &QTimer::timeout, [this] { Save(); });
    }
    ~PreferenceRootImp() override
    {
        // The base is released here, which makes the last save, while _sink and _timer still
        // exist. Left to the reverse order of the members, the timer would go first, although a
        // change report could still try to start it.
        _timer.stop();
        _base.reset();
    }

    void Add(CPreferenceElement* element, bool own) override { _base->Add(element, own); }
    void Add(CPreferenceChapter* chapter, bool own) override { _base->Add(chapter, own); }
    CPreferenceChapter* _GetSection(std::string const& name) override { return _base->_GetSection(name); }
    void Load() override { _base->LoadFile(); }
    bool Save() override
    {
        // An explicit save covers the pending changes, so the waiting one is cancelled.
        _timer.stop();
        return _base->SaveFile();
    }

    GeneralSettings& GetGeneralSettings() override { return _Cast<GeneralSettings>(_base->_GetSection("general")); }
    FolderPreferences& GetFolderPreferences() override { return _Section<FolderPreferences>("folders"); }
    PrinterPreferences& GetPrinterPreferences() override { return _Section<PrinterPreferences>("printer"); }
    LoggingPreferences& GetLoggingPreferences() override { return _Section<LoggingPreferences>("logging"); }
    ProfilesPreferences& GetProfilesPreferences() override { return _Section<ProfilesPreferences>("profiles"); }
    NetworkPreferences& GetNetworkPreferences() override { return _Section<NetworkPreferences>("network"); }
    OEMPreferences& GetOEMPreferences() override { return _Section<OEMPreferences>("oem"); }
    OperationPreferences& GetOperationPreferences() override { return _Section<OperationPreferences>("operations"); }

    PreferenceChangeSink& GetSink() { return _sink; }

private:
    template <class T> static T& _Cast(CPreferenceChapter* chapter)
    {
        // A missing chapter ends in the same std::bad_cast that the reference cast throws for one
        // of the wrong type.
        if (chapter == nullptr)
            throw std::bad_cast();
        return dynamic_cast<T&>(*chapter);
    }
    template <class T> T& _Section(std::string const& name)
    {
        // These sections are children of "general", not of the root, so two lookups are needed.
        return _Cast<T>(GetGeneralSettings()._GetSection(name));
    }
    void _ScheduleSave()
    {
        // A running timer is not restarted, so a stream of changes cannot put off the save. With a
        // delay of 500 ms, changes at 0, 200 and 400 ms lead to one save at about 500.
        if (!_timer.isActive())
            _timer.start();
    }

    PreferenceChangeSink _sink;
    std::unique_ptr<PreferenceBase> _base;
    QTimer _timer;
};

} // namespace

std::unique_ptr<IPreferenceRoot> CreatePreferences(std::string const& path, IPropertyMap& map, ILogger& logger,
                                                   PreferenceSettings const& settings)
{
    auto root = std::make_unique<PreferenceRootImp>(path, logger, settings);
    PreferenceChangeSink const* const sink = &root->GetSink();
    auto* const general = new GeneralSettings();
    root->Add(general, true);
    std::vector<PreferencePropertySection*> sections;
    auto add = [&](PreferencePropertySection* section)
    {
        general->Add(section, true);
        sections.push_back(section);
    };
    add(new FolderPreferences(map, sink));
    add(new PrinterPreferences(map, sink));
    add(new LoggingPreferences(map, sink));
    add(new ProfilesPreferences(map, sink));
    add(new NetworkPreferences(map, sink));
    add(new OEMPreferences(map, sink));
    add(new OperationPreferences(map, sink));
    // Loaded values are set on the properties, whose handlers report changes; the suspension lasts
    // through ValuesLoaded to keep a load from scheduling a save of what was just read.
    root->GetSink().SetSuspended(true);
    root->Load();
    for (PreferencePropertySection* section : sections)
        section->ValuesLoaded();
    root->GetSink().SetSuspended(false);
    return root;
}
