#include "am/common/objects/Object.h"

#include "am/common/objects/IDCard.h"
#include "am/common/properties/PersistentProperties.h"

namespace TrevAM
{

Object::Object(bool createProperties, bool createIDCard)
{
    // The card comes before the property set.
    if (createIDCard)
        m_idCard = new IDCard(this);
    if (createProperties)
        m_properties = new PersistentProperties();
}

Object::~Object()
{
    delete m_idCard;
    if (m_ownsProperties)
        delete m_properties;
}

void Object::SetIDCard(IDCard const& card)
{
    if (m_idCard != nullptr && m_idCard != &card)
        *m_idCard = card;
}

void Object::SetQRXProperties(PersistentProperties* set, bool owns)
{
    if (m_ownsProperties && m_properties != set)
        delete m_properties;
    m_properties = set;
    m_ownsProperties = owns;
}

void Object::InitQRXProperties()
{
    SetQRXProperties(new PersistentProperties(), true);
}

void Object::CopyFrom(Object const& other)
{
    if (&other == this)
        return;
    if (m_idCard != nullptr && other.m_idCard != nullptr)
        *m_idCard = *other.m_idCard;
    if (m_properties != nullptr && other.m_properties != nullptr && m_properties != other.m_properties)
        *m_properties = *other.m_properties;
    m_name = other.m_name;
}

void Object::CopyFrom(Object& other, bool share, bool takeOwnership)
{
    if (&other == this)
        return;
    if (m_idCard != nullptr && other.m_idCard != nullptr)
        *m_idCard = *other.m_idCard;
    m_name = other.m_name;
    if (!share)
    {
        if (m_properties != nullptr && other.m_properties != nullptr && m_properties != other.m_properties)
            *m_properties = *other.m_properties;
        return;
    }
    if (takeOwnership)
        other.m_ownsProperties = false;
    if (m_ownsProperties && m_properties != other.m_properties)
        delete m_properties;
    m_properties = other.m_properties;
    m_ownsProperties = takeOwnership;
}

void Object::SetExternalProperties(PersistentProperties const& external, bool overwrite)
{
    if (m_properties == nullptr)
        return;
    if (&external != m_properties)
        m_properties->MergeWithProperties(external, overwrite);
    _OnSetExternalProperties(external);
}

void Object::GetExternalProperties(PersistentProperties& out, bool overwrite) const
{
    if (m_properties == nullptr)
        return;
    if (&out != m_properties)
        out.MergeWithProperties(*m_properties, overwrite);
    _OnGetExternalProperties(out);
}

void Object::QueryQRXFeatures(QRXFeatures& features) const
{
    _OnQueryQRXFeatures(features);
}

void Object::_OnSetExternalProperties(PersistentProperties const&)
{
}

void Object::_OnGetExternalProperties(PersistentProperties&) const
{
}

void Object::_OnSaxWritePropertiesBegin(QRXFileContextWrite const&) const
{
}

void Object::_OnSaxWritePropertiesEnd() const
{
}

void Object::_OnSaxReadPropertiesEnd()
{
}

void Object::_OnQueryQRXFeatures(QRXFeatures&) const
{
}

} // namespace TrevAM
