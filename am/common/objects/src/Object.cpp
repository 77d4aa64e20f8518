#include "am/common/objects/Object.h"

#include "am/common/objects/IDCard.h"
#include "am/common/properties/PersistentProperties.h"

namespace TrevAM
{

Object::Object(bool createProperties, bool createIDCard)
{
    if (createIDCard)
        m_idCard = std::make_unique<IDCard>(this);
    if (createProperties)
        m_properties = std::make_unique<PersistentProperties>();
}

Object::~Object() = default;

} // namespace TrevAM
