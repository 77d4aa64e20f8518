#pragma once

#include "app/coreqt/PreferenceProperty.h"

#include <memory>
#include <string>
#include <vector>

/// Where elements and sub-chapters of the preference tree are registered.
class IPreferenceSection
{
public:
    /// Registers `element` under its name (replacing the entry, not freeing
    /// it); with `own` this section frees it.
    virtual void Add(CPreferenceElement* element, bool own) = 0;
    virtual void Add(CPreferenceChapter* chapter, bool own) = 0;
    virtual ~IPreferenceSection() = default;
    /// The sub-chapter named `name`, or null.
    virtual CPreferenceChapter* _GetSection(std::string const& name) = 0;
};

/// A chapter of the preference tree that may own what it holds. Frees its
/// owned items last handed over first.
class PreferenceSection : public CPreferenceChapter, public IPreferenceSection
{
public:
    explicit PreferenceSection(std::string const& name) : CPreferenceChapter(name) {}
    ~PreferenceSection() override;

    void Add(CPreferenceElement* element, bool own) override;
    void Add(CPreferenceChapter* chapter, bool own) override;
    CPreferenceChapter* _GetSection(std::string const& name) override;

protected:
    void _TakeOwnership(CPreferenceItem* item, bool own);

private:
    std::vector<std::unique_ptr<CPreferenceItem>> _owned;
};

/// A section whose values are preference properties shown in a QML map of
/// the same name, made in `parentMap`.
class PreferencePropertySection : public PreferenceSection
{
public:
    PreferencePropertySection(std::string const& name, IPropertyMap& parentMap, PreferenceChangeSink const* sink);
    /// Pushes every loaded value into its QML property, in creation order.
    virtual void ValuesLoaded();
    IPropertyMap& GetMap() { return _map; }

protected:
    template <class Property, class T> Property& _AddProperty(IPropertyMap& map, std::string const& key, T const& value)
    {
        auto property = std::make_unique<Property>(map, key, value, _sink);
        Property& added = *property;
        CPreferenceElement& element = added.GetElement();
        m_elements[element.GetName()] = &element;
        _properties.push_back(std::move(property));
        return added;
    }
    PreferenceBool& _AddBoolean(IPropertyMap& map, std::string const& key, bool value);
    PreferenceString& _AddString(IPropertyMap& map, std::string const& key, std::string const& value);
    PreferenceColor& _AddColor(IPropertyMap& map, std::string const& key, TrevSDK::Common::Color const& value);
    PreferenceInteger& _AddInteger(IPropertyMap& map, std::string const& key, int value);
    PreferenceReal& _AddReal(IPropertyMap& map, std::string const& key, double value);
    PreferenceChangeSink const* _GetSink() const { return _sink; }

private:
    std::vector<std::unique_ptr<IPreferenceProperty>> _properties;
    PreferenceChangeSink const* _sink;
    IPropertyMap& _map;
};

/// The chapter "general", which holds the sections.
class GeneralSettings final : public PreferenceSection
{
public:
    GeneralSettings() : PreferenceSection("general") {}
};
