/*
 * Groups preference items under names and, in PreferencePropertySection, ties preferences to
 * entries of a property map. Both Add methods register an item for lookup and take ownership only
 * when own is true. After a load, ValuesLoaded tells the properties of the section that their
 * stored values have arrived.
 */
#include "app/coreqt/PreferenceSection.h"

PreferenceSection::~PreferenceSection()
{
    // Items go in the reverse order of their adding, which the vector's own destructor does not
    // promise.
    while (!_owned.empty())
        _owned.pop_back();
}

void PreferenceSection::Add(CPreferenceElement* element, bool own)
{
    // A second element with the same name replaces the first in the lookup, but an owned first one
    // stays alive until the section is destroyed.
    m_elements[element->GetName()] = element;
    _TakeOwnership(element, own);
}

void PreferenceSection::Add(CPreferenceChapter* chapter, bool own)
{
    m_chapters[chapter->GetName()] = chapter;
    _TakeOwnership(chapter, own);
}

void PreferenceSection::_TakeOwnership(CPreferenceItem* item, bool own)
{
    if (own)
        _owned.emplace_back(item);
}

CPreferenceChapter* PreferenceSection::_GetSection(std::string const& name)
{
    auto const found = m_chapters.find(name);
    return found == m_chapters.end() ? nullptr : found->second;
}

PreferencePropertySection::PreferencePropertySection(std::string const& name, IPropertyMap& parentMap,
                                                     PreferenceChangeSink const* sink)
    : PreferenceSection(name), _sink(sink), _map(*parentMap.AddMap(name))
{
}

void PreferencePropertySection::ValuesLoaded()
{
    // Nested chapters are not visited; a section that has some must override this method and
    // forward the call.
    for (auto const& property : _properties)
        property->ValueLoaded();
}

PreferenceBool& PreferencePropertySection::_AddBoolean(IPropertyMap& map, std::string const& key, bool value)
{
    return _AddProperty<PreferenceBool>(map, key, value);
}

PreferenceString& PreferencePropertySection::_AddString(IPropertyMap& map, std::string const& key,
                                                        std::string const& value)
{
    return _AddProperty<PreferenceString>(map, key, value);
}

PreferenceColor& PreferencePropertySection::_AddColor(IPropertyMap& map, std::string const& key,
                                                      TrevSDK::Common::Color const& value)
{
    return _AddProperty<PreferenceColor>(map, key, value);
}

PreferenceInteger& PreferencePropertySection::_AddInteger(IPropertyMap& map, std::string const& key, int value)
{
    return _AddProperty<PreferenceInteger>(map, key, value);
}

PreferenceReal& PreferencePropertySection::_AddReal(IPropertyMap& map, std::string const& key, double value)
{
    return _AddProperty<PreferenceReal>(map, key, value);
}
