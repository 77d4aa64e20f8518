#include "ipc/MessageParameters.h"

#include "JsonText.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace TrevSDK::IPC
{

void MessageParameterBoolean::AppendValue(std::string& text) const
{
    text += *_member ? "true" : "false";
}

bool MessageParameterBoolean::ParseYajlValue(yajl_val node)
{
    if (!YAJL_IS_TRUE(node) && !YAJL_IS_FALSE(node))
        return false;
    *_member = YAJL_IS_TRUE(node);
    return true;
}

void MessageParameterString::AppendValue(std::string& text) const
{
    Json::AppendString(text, *_member);
}

bool MessageParameterString::ParseYajlValue(yajl_val node)
{
    if (!YAJL_IS_STRING(node))
        return false;
    // The tree keeps strings NUL-terminated, so a decoded \u0000 ends the value.
    *_member = node->u.string;
    return true;
}

void MessageParameterInteger::AppendValue(std::string& text) const
{
    char digits[16];
    auto const end = std::to_chars(digits, digits + sizeof digits, *_member).ptr;
    text.append(digits, end);
}

bool MessageParameterInteger::ParseYajlValue(yajl_val node)
{
    // INT_VALID only for a plain integer text within 64 bits; one outside 32 bits is not cut to its low
    // bits but left out.
    if (!YAJL_IS_INTEGER(node))
        return false;
    long long const value = YAJL_GET_INTEGER(node);
    if (value < INT_MIN || value > INT_MAX)
        return false;
    *_member = static_cast<int>(value);
    return true;
}

void MessageParameterReal::AppendValue(std::string& text) const
{
    double const value = *_member;
    if (!std::isfinite(value))
    {
        // "nan" or "inf" would make the whole text unreadable; null leaves the receiver's default.
        text += "null";
        return;
    }
    // The general form with six significant digits, as an output stream writes a double, but
    // independent of the process locale.
    char digits[32];
    auto const end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6).ptr;
    text.append(digits, end);
}

bool MessageParameterReal::ParseYajlValue(yajl_val node)
{
    if (!YAJL_IS_DOUBLE(node))
        return false;
    *_member = YAJL_GET_DOUBLE(node);
    return true;
}

void MessageParameterStringArray::AppendValue(std::string& text) const
{
    text += '[';
    for (std::size_t i = 0; i < _member->size(); ++i)
    {
        if (i > 0)
            text += ',';
        Json::AppendString(text, (*_member)[i]);
    }
    text += ']';
}

bool MessageParameterStringArray::ParseYajlValue(yajl_val node)
{
    if (!YAJL_IS_ARRAY(node))
        return false;
    for (std::size_t i = 0; i < node->u.array.len; ++i)
    {
        yajl_val const element = node->u.array.values[i];
        if (!YAJL_IS_STRING(element))
            return false;
        _member->emplace_back(element->u.string);
    }
    return true;
}

void MessageParameterObjectBase::AppendValue(std::string& text) const
{
    Json::AppendObject(text, *_child);
}

bool MessageParameterObjectBase::ParseYajlValue(yajl_val node)
{
    if (!YAJL_IS_OBJECT(node))
        return false;
    Json::ParseObject(*_child, node);
    return true;
}

void MessageParameterObjectArrayBase::AppendValue(std::string& text) const
{
    text += '[';
    for (std::size_t i = 0; i < _member->size(); ++i)
    {
        if (i > 0)
            text += ',';
        Json::AppendObject(text, *(*_member)[i]);
    }
    text += ']';
}

bool MessageParameterObjectArrayBase::ParseYajlValue(yajl_val node)
{
    if (!YAJL_IS_ARRAY(node))
        return false;
    for (std::size_t i = 0; i < node->u.array.len; ++i)
    {
        std::unique_ptr<IMessageParameterSet> child(_creator());
        // An element that is not an object leaves the new child with its defaults.
        Json::ParseObject(*child, node->u.array.values[i]);
        _member->push_back(std::move(child));
    }
    return true;
}

} // namespace TrevSDK::IPC
