/*
 * Keeps an ordered list of element handlers, reads an element through the first one whose name
 * matches and which accepts it, and writes them all back in list order.
 */
#include "am/buildparams/GenericSaxHandler.h"

namespace GenericBuildParameters
{

GenericSaxHandler::~GenericSaxHandler() = default;

void GenericSaxHandler::PushHandler(ISingleItemHandler* item)
{
    if (item != nullptr)
        m_items.emplace_back(item);
}

bool GenericSaxHandler::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // A matching name alone does not end the search: when _ReadValue returns false, a later item
    // of the same name is tried, and after the last one _OnUnhandledTag decides.
    for (auto const& item : m_items)
        if (item->GetName() == tag && item->_ReadValue(reader))
            return true;
    return _OnUnhandledTag(tag, reader);
}

bool GenericSaxHandler::Write(MSAXWriter& writer) const
{
    for (auto const& item : m_items)
    {
        char const* const name = item->GetName().c_str();
        writer.WriteStartTag(name);
        item->_WriteValue(writer);
        writer.WriteEndTag(name);
    }
    return true;
}

bool GenericSaxHandler::_OnUnhandledTag(std::string const& tag, MSAXReader& reader)
{
    (void)tag;
    (void)reader;
    return false;
}

void GenericSaxHandler::_Clear()
{
    m_items.clear();
}

} // namespace GenericBuildParameters
