#include "am/common/objects/ObjectPersistence.h"

#include "am/common/objects/IDCard.h"
#include "am/common/objects/Object.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/common/properties/PersistentPropertiesSax.h"
#include "am/common/properties/PersistentPropertiesUndo.h"
#include "common/filesystem/MFile.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"
#include "triangles/data/persistence/MIDCardSax.h"
#include "triangles/io/native/MStlRevisionFileIO.h"

namespace TrevAM
{

bool ObjectSaxWrite::Write(MSAXWriter& writer) const
{
    if (!m_object->GetName().empty())
        writer.WriteValue("Name", m_object->GetName());
    bool result = true;
    if (IDCard const* card = m_object->GetIDCard(); card != nullptr)
    {
        MSAXTagWriter tag(writer, "IDCard");
        MStlRevisionSystem::MIDCardSax sax(const_cast<IDCard*>(card));
        sax.m_write_history = !general.identityOnly;
        result = sax.Write(writer);
    }
    PersistentProperties const* set = m_object->GetQRXProperties();
    if (set == nullptr)
        return result;
    m_object->_OnSaxWritePropertiesBegin(*this);
    bool written = false;
    {
        MSAXTagWriter tag(writer, "Properties");
        written = PersistentPropertiesSax(const_cast<PersistentProperties*>(set), false).Write(writer);
        m_object->_OnSaxWritePropertiesEnd();
    }
    return result && written;
}

bool ObjectSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Name")
    {
        std::string name;
        if (!reader.ReadValue(name))
            name.clear();
        m_object->SetName(name);
        return true;
    }
    if (tag == "Properties")
    {
        PersistentProperties* set = m_object->GetQRXProperties();
        if (set == nullptr)
            return false;
        reader.PushTagHandlerHelper(new PersistentPropertiesSax(set, false));
        return true;
    }
    if (tag == "IDCard")
    {
        IDCard* card = m_object->GetIDCard();
        if (card == nullptr)
            return false;
        reader.PushTagHandlerHelper(new MStlRevisionSystem::MIDCardSax(card));
        return true;
    }
    return false;
}

void ObjectSaxRead::HandleEndTag(std::string const& tag)
{
    if (tag == "Properties")
        m_object->_OnSaxReadPropertiesEnd();
}

bool ObjectSaxWrite::_WriteFileIO() const
{
    if (!_WriteString(m_object->GetName()))
        return false;
    PersistentProperties const* set = m_object->GetQRXProperties();
    bool const hasSet = set != nullptr;
    m_file->WRITE(&hasSet, 1);
    if (hasSet && !PersistentPropertiesUndoWrite(set, *m_file).Write())
        return false;
    IDCard const* card = m_object->GetIDCard();
    bool const hasCard = card != nullptr;
    m_file->WRITE(&hasCard, 1);
    if (hasCard && !MStlRevisionSystem::MIDCardBinaryDumper(*const_cast<IDCard*>(card), m_file, true).Write())
        return false;
    return m_file->GET_RESULT() == MFile::RESULT_OK;
}

bool ObjectSaxRead::_ReadFileIO()
{
    std::string name;
    if (!_ReadString(name))
        return false;
    m_object->SetName(name);
    bool hasSet = false;
    if (m_file->READ(&hasSet, 1) != 1)
        return false;
    if (hasSet)
    {
        PersistentProperties scratch;
        PersistentProperties* set = m_object->GetQRXProperties();
        if (!PersistentPropertiesUndoRead(set != nullptr ? set : &scratch, *m_file).Read())
            return false;
    }
    bool hasCard = false;
    if (m_file->READ(&hasCard, 1) != 1)
        return false;
    if (hasCard)
    {
        // A scratch card of no object: it never enters the lookups under an object.
        MStlRevisionSystem::MIDCard scratch(true);
        MStlRevisionSystem::MIDCard* card = m_object->GetIDCard();
        if (!MStlRevisionSystem::MIDCardBinaryDumper(card != nullptr ? *card : scratch, m_file, true).Read())
            return false;
    }
    return true;
}

} // namespace TrevAM
