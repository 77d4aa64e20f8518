/*
 * Moves single bound fields between SAX elements and memory. Numbers, distances and enum texts go
 * through m_field directly, while a nested object is handled by pushing its own ISAXPersist
 * handler onto the reader. For nested objects the central question is ownership: a helper is given
 * up when it is pushed, and a plain handler stays owned here. A false result means that nothing
 * usable was read or written.
 */
#include "am/buildparams/SingleItemHandlers.h"

namespace GenericBuildParameters
{

bool SingleItemHandlerDouble::_WriteValue(MSAXWriter& writer)
{
    return writer.WriteValue(*m_field, m_precision, m_fixed);
}

bool SingleItemHandlerDistanceValue::_ReadValue(MSAXReader& reader)
{
    // Parsing goes into a local copy, so a failed read leaves the field as it was.
    std::int64_t value = *m_field;
    if (!ReadDistanceValue(reader, value))
        return false;
    *m_field = value;
    return true;
}

bool SingleItemHandlerDistanceValue::_WriteValue(MSAXWriter& writer)
{
    return WriteDistanceValue(writer, *m_field);
}

void SingleItemHandlerEnum::AddValuePair(long value, std::string name)
{
    // Both lists grow together, because index i must name the same pair in each.
    m_values.push_back(value);
    m_names.push_back(std::move(name));
}

bool SingleItemHandlerEnum::_ReadValue(MSAXReader& reader)
{
    if (m_values.empty())
        return false;
    *m_field = m_values.front();
    // The field already holds the first registered value here, so an unknown text returns false
    // but still leaves that default behind.
    std::string text;
    reader.ReadValue(text);
    for (std::size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i] == text)
        {
            *m_field = m_values[i];
            return true;
        }
    return false;
}

bool SingleItemHandlerEnum::_WriteValue(MSAXWriter& writer)
{
    // If a value was registered twice, the first name is written.
    for (std::size_t i = 0; i < m_values.size(); ++i)
        if (m_values[i] == *m_field)
            return writer.WriteValue(m_names[i]);
    return false;
}

SingleItemHandlerFromSaxPersist::SingleItemHandlerFromSaxPersist(std::string name, ISAXPersist* read, ISAXPersist* write)
    : ISingleItemHandler(std::move(name)), m_read(read), m_write(write)
{
}

SingleItemHandlerFromSaxPersist::~SingleItemHandlerFromSaxPersist() = default;

void SingleItemHandlerFromSaxPersist::_Push(MSAXReader& reader, std::unique_ptr<ISAXPersist> handler,
                                            std::unique_ptr<ISAXPersist>& keep)
{
    // Release comes before the push, since the unique_ptr would otherwise delete a helper the
    // reader still uses.
    if (auto* helper = dynamic_cast<ISAXPersistHelper*>(handler.get()))
    {
        handler.release();
        reader.PushTagHandlerHelper(helper);
        return;
    }
    keep = std::move(handler);
    reader.PushTagHandler(keep.get());
}

bool SingleItemHandlerFromSaxPersist::_ReadValue(MSAXReader& reader)
{
    if (m_read)
    {
        if (dynamic_cast<ISAXPersistHelper*>(m_read.get()) == nullptr)
        {
            // Stays ours: the reader lets go of it when the element ends, so a repeated element may
            // use it again.
            reader.PushTagHandler(m_read.get());
            return true;
        }
        // From here on m_read is null, so a repeated element gets its handler from m_fresh.
        m_read_handed_over = true;
        _Push(reader, std::move(m_read), m_fresh_kept);
        return true;
    }
    if (!m_read_handed_over || !m_fresh)
        return false;
    std::unique_ptr<ISAXPersist> fresh(m_fresh());
    if (!fresh)
        return false;
    _Push(reader, std::move(fresh), m_fresh_kept);
    return true;
}

bool SingleItemHandlerFromSaxPersist::_WriteValue(MSAXWriter& writer)
{
    if (m_write)
        return m_write->Write(writer);
    if (m_read)
        return m_read->Write(writer);
    return false;
}

} // namespace GenericBuildParameters
