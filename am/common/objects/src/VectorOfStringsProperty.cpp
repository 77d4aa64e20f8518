/*
 * Makes a list of strings usable as a persistent property, with an XML form and a binary undo
 * form. In XML each string is an element of its own; the undo form puts an 8-byte count ahead of
 * the strings. Both readers append to the vector they are given, so a caller who wants just the
 * stored strings passes an empty one.
 */
#include "am/common/objects/VectorOfStringsProperty.h"

#include "am/common/properties/PersistentPropertyCreator.h"
#include "common/filesystem/MFile.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

#include <cstdint>
#include <cstring>

namespace
{

char const* const kElement = "Element";

// What the 16-bit length form can carry unchanged.
bool FitsUndoString(std::string const& text)
{
    // A text of 65535 bytes passes; one of 65536 bytes, or one with a zero byte inside, does not.
    return text.size() <= 0xFFFF && std::memchr(text.data(), 0, text.size()) == nullptr;
}

} // namespace

template <> std::string GetTypeOfProperty<std::vector<std::string>>(std::vector<std::string> const&)
{
    return "VectorOfStrings";
}

bool WriteValueOfProperty(std::vector<std::string> const& value, MSAXWriter& writer)
{
    for (std::string const& text : value)
    {
        bool ok = writer.WriteStartTag(kElement);
        ok = ok && writer.WriteValue(text);
        ok = writer.WriteEndTag(kElement) && ok;
        if (!ok)
            return false;
    }
    return true;
}

bool HandleValueOfProperty(std::vector<std::string>& value, MSAXReader& reader)
{
    // The handler works on the vector's address, so the vector must outlive the reading of the
    // child elements.
    reader.PushTagHandlerHelper(new TrevAM::VectorOfStrings(&value));
    return true;
}

bool WriteValueOfProperty(std::vector<std::string> const& value, MFile& file)
{
    // All strings are checked before anything is written, so an unsuitable one leaves no partial
    // list in the file.
    for (std::string const& text : value)
    {
        if (!FitsUndoString(text))
            return false;
    }
    unsigned long long const count = value.size();
    if (file.WriteInt64(&count, 1) != 8)
        return false;
    for (std::string const& text : value)
    {
        if (!TrevAM::UndoForm::WriteString(file, text))
            return false;
    }
    return true;
}

bool ReadValueOfProperty(std::vector<std::string>& value, MFile& file)
{
    unsigned long long count = 0;
    if (TrevAM::UndoForm::RemainingBytes(file) < 8 || file.ReadInt64(&count, 1) != 8)
        return false;
    // Every string takes at least its 2-byte length.
    if (count > TrevAM::UndoForm::RemainingBytes(file) / 2)
        return false;
    // Strings collect in a local list, so a failure midway leaves the caller's vector unchanged.
    std::vector<std::string> read;
    // The check above bounds this allocation: with 10 bytes left, a count above 5 has already been
    // refused.
    read.reserve(static_cast<std::size_t>(count));
    for (unsigned long long i = 0; i < count; ++i)
    {
        std::string text;
        if (!TrevAM::UndoForm::ReadString(file, text))
            return false;
        read.push_back(std::move(text));
    }
    value.insert(value.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    return true;
}

namespace TrevAM
{

bool VectorOfStrings::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag != kElement)
        return false;
    std::string text;
    reader.ReadValue(text);
    m_strings->push_back(std::move(text));
    return true;
}

} // namespace TrevAM

namespace
{

PersistentPropertyCreator<std::vector<std::string>> const g_vector_of_strings_creator;

} // namespace
