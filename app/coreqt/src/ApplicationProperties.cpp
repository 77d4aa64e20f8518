/*
 * Publishes the application-wide flags and maps in the property set; a set that is not also an
 * IPropertiesQuery throws std::bad_cast.
 */
#include "app/coreqt/ApplicationProperties.h"

ApplicationProperties::ApplicationProperties(IPropertySet& set)
    : _query(dynamic_cast<IPropertiesQuery&>(set)), _isDebug(set.AddBoolean("m_is_debug", false)),
      _blockActions(set.AddBoolean("m_block_actions", false)), _preferences(set.AddMap("m_preferences")),
      _version(set.AddMap("m_version"))
{
    _isDebug->SetValue(false);
}
