#pragma once
// The kinds of element content of the profile file beyond those of the strategy format: text,
// a double in the default notation, a 32-bit integer, a bool stored as one of two words, and an
// enumeration stored by name that always takes its element.

#include "../fdm/StrategyItems.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace FabrivoBuildParameters::ProfileFile
{

using namespace GenericBuildParametersFDM::StrategyItems;

inline void Text(GenericSaxHandler& handler, char const* name, std::string& field)
{
    handler.PushHandler(new GenericBuildParameters::SingleItemHandlerSimple<std::string>(name, field));
}

/// A double in the writer's default notation.
inline void Plain(GenericSaxHandler& handler, char const* name, double& field)
{
    handler.PushHandler(new GenericBuildParameters::SingleItemHandlerSimple<double>(name, field));
}

inline void Int32(GenericSaxHandler& handler, char const* name, std::int32_t& field)
{
    handler.PushHandler(new GenericBuildParameters::SingleItemHandlerSimple<int>(name, field));
}

/// A bool written as the first word for true and the second for false; reading compares the text
/// with the first word, both upper-cased, so any other text (an empty one too) gives false.
class BoolValuesHandler : public GenericBuildParameters::ISingleItemHandler
{
public:
    BoolValuesHandler(std::string name, bool& field, std::string trueWord, std::string falseWord)
        : ISingleItemHandler(std::move(name)), m_field(&field), m_true(std::move(trueWord)),
          m_false(std::move(falseWord))
    {
    }

    bool _ReadValue(MSAXReader& reader) override
    {
        std::string text;
        reader.ReadValue(text);
        *m_field = Upper(text) == Upper(m_true);
        return true;
    }

    bool _WriteValue(MSAXWriter& writer) override { return writer.WriteValue(*m_field ? m_true : m_false); }

private:
    static std::string Upper(std::string text)
    {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return text;
    }

    bool* m_field;
    std::string m_true;
    std::string m_false;
};

inline void Words(GenericSaxHandler& handler, char const* name, bool& field, char const* trueWord,
                  char const* falseWord)
{
    handler.PushHandler(new BoolValuesHandler(name, field, trueWord, falseWord));
}

/// An enumeration of type E by name. Reading always takes the element: a text not in the table sets
/// the first entry. Writing writes the name of the value, nothing for a value outside the table.
template <class E> class EnumByName : public GenericBuildParameters::SingleItemHandlerEnum
{
public:
    EnumByName(std::string const& name, E& field) : SingleItemHandlerEnum(name, m_value), m_field(&field) {}

    bool _ReadValue(MSAXReader& reader) override
    {
        SingleItemHandlerEnum::_ReadValue(reader);
        *m_field = static_cast<E>(m_value);
        return true;
    }

    bool _WriteValue(MSAXWriter& writer) override
    {
        m_value = static_cast<long>(*m_field);
        return SingleItemHandlerEnum::_WriteValue(writer);
    }

private:
    E* m_field;
    long m_value = 0;
};

} // namespace FabrivoBuildParameters::ProfileFile
