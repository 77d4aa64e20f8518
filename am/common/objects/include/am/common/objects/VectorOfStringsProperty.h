#pragma once

#include "am/common/properties/PropertyValueEncodings.h"
#include "fileio/sax/ISAXPersist.h"

#include <string>
#include <vector>

// The property value type "VectorOfStrings": a list of strings. Its creator is registered when
// the library loads.
//
//   structured file  one child element "Element" per string, in order, the string as its text
//   undo form        count (8 bytes unsigned), then per string a 16-bit length and the bytes,
//                    in the file's byte order
//   equality         the same strings in the same order
//   merge            the other's list is taken

template <> std::string GetTypeOfProperty<std::vector<std::string>>(std::vector<std::string> const&);

/// One "Element" per string; false at the first element that could not be written.
bool WriteValueOfProperty(std::vector<std::string> const& value, MSAXWriter& writer);
/// Hands the reader a VectorOfStrings over `value` (owned by the reader); the strings read are
/// appended. Returns true.
bool HandleValueOfProperty(std::vector<std::string>& value, MSAXReader& reader);
/// The undo form. False, nothing written, when a string is longer than 65535 bytes or holds a
/// zero byte (the 16-bit form cannot carry it); false when the file failed.
bool WriteValueOfProperty(std::vector<std::string> const& value, MFile& file);
/// Appends the strings of the undo form. False, the list unchanged, on a short record or a
/// count larger than the rest of the file can hold.
bool ReadValueOfProperty(std::vector<std::string>& value, MFile& file);

namespace TrevAM
{

/// The reader of the "Element" children of a "VectorOfStrings" value: each is appended to the
/// list (an element without text as an empty string); other children are not handled.
class VectorOfStrings : public ISAXPersistHelper
{
public:
    /// `strings` is not owned and must outlive the reader's parse.
    explicit VectorOfStrings(std::vector<std::string>* strings) : m_strings(strings) {}

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    std::vector<std::string>* m_strings;
};

} // namespace TrevAM
