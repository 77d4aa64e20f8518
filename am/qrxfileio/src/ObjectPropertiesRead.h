#pragma once

#include "am/common/objects/Object.h"
#include "am/common/properties/PersistentProperties.h"

#include <string>

namespace TrevAM
{

/// A file holds an object's whole property set: the defaults a new object starts with ("ObjectType") are
/// dropped when its "Properties" element begins, so that they are not held twice.
inline void ClearPropertiesBeforeReading(Object& object, std::string const& tag)
{
    if (tag == "Properties" && object.GetQRXProperties() != nullptr)
        object.GetQRXProperties()->Clear();
}

} // namespace TrevAM
