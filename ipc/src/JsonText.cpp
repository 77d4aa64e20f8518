#include "JsonText.h"

#include <cstring>

namespace TrevSDK::IPC::Json
{

void AppendString(std::string& text, std::string_view bytes)
{
    static char const hex[] = "0123456789abcdef";
    text.reserve(text.size() + bytes.size() + 2);
    text += '"';
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        unsigned char const c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        text.append(bytes.data() + runStart, i - runStart);
        runStart = i + 1;
        if (c == '"' || c == '\\')
        {
            text += '\\';
            text += static_cast<char>(c);
        }
        else
        {
            char const escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xf]};
            text.append(escape, sizeof escape);
        }
    }
    text.append(bytes.data() + runStart, bytes.size() - runStart);
    text += '"';
}

void AppendObject(std::string& text, IMessageParameterSet const& set)
{
    text += '{';
    std::size_t const count = set.GetNumberOfParameters();
    for (std::size_t i = 0; i < count; ++i)
    {
        IMessageParameter const* parameter = set.GetParameterAtIndex(i);
        if (i > 0)
            text += ',';
        // Keys are the catalogue's own (letters, digits, '.', '_') and go out as they stand.
        text += '"';
        text += parameter->GetName();
        text += "\":";
        parameter->AppendValue(text);
    }
    text += '}';
}

yajl_val FindMember(yajl_val object, std::string const& key)
{
    if (!YAJL_IS_OBJECT(object))
        return nullptr;
    for (std::size_t i = 0; i < object->u.object.len; ++i)
        if (std::strcmp(object->u.object.keys[i], key.c_str()) == 0)
            return object->u.object.values[i];
    return nullptr;
}

void ParseObject(IMessageParameterSet const& set, yajl_val object)
{
    std::size_t const count = set.GetNumberOfParameters();
    for (std::size_t i = 0; i < count; ++i)
    {
        auto* parameter = dynamic_cast<IMessageParameterBaseType*>(set.GetParameterAtIndex(i));
        if (parameter != nullptr)
            parameter->ParseYajlValue(FindMember(object, parameter->GetName()));
    }
}

bool FitsParser(std::string_view text, int depth)
{
    if (text.find('\0') != std::string_view::npos)
        return false;
    int level = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        char const c = text[i];
        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '/')
            return false;
        else if (c == '[' || c == '{')
        {
            if (++level > depth)
                return false;
        }
        else if (c == ']' || c == '}')
            --level;
    }
    return true;
}

} // namespace TrevSDK::IPC::Json
