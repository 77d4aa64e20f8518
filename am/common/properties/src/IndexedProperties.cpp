/*
 * Names an indexed collection of property sets and defines, at static initialization, the creator
 * object for it.
 */
#include "am/common/properties/IndexedProperties.h"

#include "am/common/properties/PersistentPropertyCreator.h"

template <>
std::string GetTypeOfProperty<IndexedProperties<PersistentProperties>>(IndexedProperties<PersistentProperties> const&)
{
    return "IndexedPropertySets";
}

PersistentPropertyCreator<IndexedProperties<PersistentProperties>> g_sax_handler_indexed_properties;
