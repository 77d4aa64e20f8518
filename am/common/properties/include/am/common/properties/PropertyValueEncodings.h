#pragma once

#include <string>

class MFile;
class MSAXReader;
class MSAXWriter;

/// The type name of a value type, as stored in files. One explicit
/// specialization per value type; a library that adds a value type declares
/// its specialization in its own header, before PersistentProperty over the
/// type is instantiated, and defines it in a source file:
///
///     template <> std::string GetTypeOfProperty<MyType>(MyType const&);
template <class T> std::string GetTypeOfProperty(T const& value);

template <> std::string GetTypeOfProperty<bool>(bool const&);
template <> std::string GetTypeOfProperty<long>(long const&);
template <> std::string GetTypeOfProperty<unsigned long>(unsigned long const&);
template <> std::string GetTypeOfProperty<float>(float const&);
template <> std::string GetTypeOfProperty<double>(double const&);
template <> std::string GetTypeOfProperty<std::string>(std::string const&);

// The encodings of the built-in value types. A value type of another library
// supplies the same four overloads (found through the writer, reader and file
// arguments, which live in the global namespace):
//
//   bool WriteValueOfProperty(T const&, MSAXWriter&)   the value as element content
//   bool HandleValueOfProperty(T&, MSAXReader&)        reads it; false when not taken
//   bool WriteValueOfProperty(T const&, MFile&)        the undo form; false when the
//                                                      value does not fit its fields
//   bool ReadValueOfProperty(T&, MFile&)               the undo form; false on a short
//                                                      or malformed record
//
// Structured-file forms: "bool" as "true"/"false"; "integer" and "unsigned" as
// decimal text; "float" with 8 and "double" with 17 significant digits; "string"
// as character data. Undo forms: bool 1 byte; integer 4 bytes signed and unsigned
// 4 bytes unsigned (a value outside 32 bits is refused, not cut); float 4 and
// double 8 bytes; string as a 16-bit length and the bytes (longer than 65535
// bytes is refused).

bool WriteValueOfProperty(bool const& value, MSAXWriter& writer);
bool WriteValueOfProperty(long const& value, MSAXWriter& writer);
bool WriteValueOfProperty(unsigned long const& value, MSAXWriter& writer);
bool WriteValueOfProperty(float const& value, MSAXWriter& writer);
bool WriteValueOfProperty(double const& value, MSAXWriter& writer);
bool WriteValueOfProperty(std::string const& value, MSAXWriter& writer);

bool HandleValueOfProperty(bool& value, MSAXReader& reader);
bool HandleValueOfProperty(long& value, MSAXReader& reader);
bool HandleValueOfProperty(unsigned long& value, MSAXReader& reader);
bool HandleValueOfProperty(float& value, MSAXReader& reader);
bool HandleValueOfProperty(double& value, MSAXReader& reader);
bool HandleValueOfProperty(std::string& value, MSAXReader& reader);

bool WriteValueOfProperty(bool const& value, MFile& file);
bool WriteValueOfProperty(long const& value, MFile& file);
bool WriteValueOfProperty(unsigned long const& value, MFile& file);
bool WriteValueOfProperty(float const& value, MFile& file);
bool WriteValueOfProperty(double const& value, MFile& file);
bool WriteValueOfProperty(std::string const& value, MFile& file);

bool ReadValueOfProperty(bool& value, MFile& file);
bool ReadValueOfProperty(long& value, MFile& file);
bool ReadValueOfProperty(unsigned long& value, MFile& file);
bool ReadValueOfProperty(float& value, MFile& file);
bool ReadValueOfProperty(double& value, MFile& file);
bool ReadValueOfProperty(std::string& value, MFile& file);

namespace TrevAM::UndoForm
{

/// Writes `text` as a 16-bit length and its bytes; false (nothing written)
/// when it is longer than 65535 bytes or holds a zero byte, or the file failed.
bool WriteString(MFile& file, std::string const& text);
/// Reads the 16-bit form; false, text unchanged, when the length or the bytes
/// are not all there.
bool ReadString(MFile& file, std::string& text);
/// The bytes left between the file's position and its end (0 for a file that
/// is not open for reading). Readers check counts against it before they
/// allocate.
unsigned long long RemainingBytes(MFile& file);

} // namespace TrevAM::UndoForm
