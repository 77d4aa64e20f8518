#pragma once

#include "app/frameworkqt/IPropertySet.h"

/// The top-level values QML reads first: the debug switch, the switch that
/// blocks user actions while an operation runs, and the maps of the
/// preferences and of the version information.
class ApplicationProperties
{
public:
    /// Adds the four entries to `set`; throws std::bad_cast when the set has no query interface.
    explicit ApplicationProperties(IPropertySet& set);

    IPropertiesQuery& GetQuery() { return _query; }
    IPropertyBool& GetIsDebug() { return *_isDebug; }
    IPropertyBool& GetBlockActions() { return *_blockActions; }
    IPropertyMap& GetPreferencesMap() { return *_preferences; }
    IPropertyMap& GetVersionMap() { return *_version; }

private:
    IPropertiesQuery& _query;
    IPropertyBool* _isDebug;
    IPropertyBool* _blockActions;
    IPropertyMap* _preferences;
    IPropertyMap* _version;
};
