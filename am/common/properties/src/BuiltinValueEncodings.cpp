// Type names and encodings of the built-in value types.

#include "am/common/properties/PropertyValueEncodings.h"

#include "common/filesystem/MFile.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

#include <cstdint>
#include <cstring>
#include <limits>

// The argument of these functions only selects the specialization; its value is not read. The
// names are stored in files, so a changed name needs a creator under the old one for those files
// to load.
template <> std::string GetTypeOfProperty<bool>(bool const&) { return "bool"; }
template <> std::string GetTypeOfProperty<long>(long const&) { return "integer"; }
template <> std::string GetTypeOfProperty<unsigned long>(unsigned long const&) { return "unsigned"; }
template <> std::string GetTypeOfProperty<float>(float const&) { return "float"; }
template <> std::string GetTypeOfProperty<double>(double const&) { return "double"; }
template <> std::string GetTypeOfProperty<std::string>(std::string const&) { return "string"; }

// --- Structured-file forms ---

bool WriteValueOfProperty(bool const& value, MSAXWriter& writer)
{
    return writer.WriteValue(value);
}

bool WriteValueOfProperty(long const& value, MSAXWriter& writer)
{
    // No 32-bit limit is applied here, unlike in the undo form: a large value can be saved to a
    // structured file and still be refused by the undo record.
    return writer.WriteValue(value);
}

bool WriteValueOfProperty(unsigned long const& value, MSAXWriter& writer)
{
    return writer.WriteValue(value);
}

bool WriteValueOfProperty(float const& value, MSAXWriter& writer)
{
    return writer.WriteValue(value, 8, false);
}

bool WriteValueOfProperty(double const& value, MSAXWriter& writer)
{
    // 17 significant digits are enough for any double to come back from decimal text unchanged.
    return writer.WriteValue(value, 17, false);
}

bool WriteValueOfProperty(std::string const& value, MSAXWriter& writer)
{
    return writer.WriteValue(value);
}

bool HandleValueOfProperty(bool& value, MSAXReader& reader)
{
    return reader.ReadValue(value);
}

bool HandleValueOfProperty(long& value, MSAXReader& reader)
{
    return reader.ReadValue(value);
}

bool HandleValueOfProperty(unsigned long& value, MSAXReader& reader)
{
    return reader.ReadValue(value);
}

bool HandleValueOfProperty(float& value, MSAXReader& reader)
{
    return reader.ReadValue(value);
}

bool HandleValueOfProperty(double& value, MSAXReader& reader)
{
    return reader.ReadValue(value);
}

bool HandleValueOfProperty(std::string& value, MSAXReader& reader)
{
    return reader.ReadValue(value);
}

// --- Undo forms ---

bool WriteValueOfProperty(bool const& value, MFile& file)
{
    return file.WRITE(&value, 1) == 1;
}

bool WriteValueOfProperty(long const& value, MFile& file)
{
    // The record has 32 bits; a value that does not fit is refused rather than cut.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return false;
    // Lossless after the check above: 2147483647 is stored, 2147483648 has already been refused.
    int const stored = static_cast<int>(value);
    return file.WriteInt32(&stored, 1) == 4;
}

bool WriteValueOfProperty(unsigned long const& value, MFile& file)
{
    // 4294967295 is the largest value accepted. There is no lower bound to test, as the type is
    // unsigned.
    if (value > std::numeric_limits<std::uint32_t>::max())
        return false;
    unsigned int const stored = static_cast<unsigned int>(value);
    return file.WriteInt32(&stored, 1) == 4;
}

bool WriteValueOfProperty(float const& value, MFile& file)
{
    return file.WRITE(&value, 1) == 1;
}

bool WriteValueOfProperty(double const& value, MFile& file)
{
    // WRITE is compared with the number of items, so one double counts as 1 although it takes 8
    // bytes. WriteInt16, WriteInt32 and WriteInt64 are compared with bytes instead.
    return file.WRITE(&value, 1) == 1;
}

bool WriteValueOfProperty(std::string const& value, MFile& file)
{
    return TrevAM::UndoForm::WriteString(file, value);
}

bool ReadValueOfProperty(bool& value, MFile& file)
{
    return file.READ(&value, 1) == 1;
}

bool ReadValueOfProperty(long& value, MFile& file)
{
    // Read into a local first, so a short record leaves `value` as it was.
    int stored = 0;
    if (file.ReadInt32(&stored, 1) != 4)
        return false;
    value = stored; // sign-extended
    return true;
}

bool ReadValueOfProperty(unsigned long& value, MFile& file)
{
    // Has to be unsigned: a stored 4294967295 read through an int would become -1 and then widen
    // to a huge number where long has 64 bits.
    unsigned int stored = 0;
    if (file.ReadInt32(&stored, 1) != 4)
        return false;
    value = stored;
    return true;
}

bool ReadValueOfProperty(float& value, MFile& file)
{
    return file.READ(&value, 1) == 1;
}

bool ReadValueOfProperty(double& value, MFile& file)
{
    return file.READ(&value, 1) == 1;
}

bool ReadValueOfProperty(std::string& value, MFile& file)
{
    return TrevAM::UndoForm::ReadString(file, value);
}

namespace TrevAM::UndoForm
{

// "abc" takes five bytes: the length 3 in two bytes, then the three characters. An empty text is
// the length alone. The checks come before the first write, so a refused text leaves no partial
// record, whereas a failing file may leave the length without its bytes.
bool WriteString(MFile& file, std::string const& text)
{
    // The 16-bit form ends a text at its first zero byte; such a text, like
    // one longer than the length field holds, is refused instead of cut.
    if (text.size() > 0xFFFF || std::memchr(text.data(), 0, text.size()) != nullptr)
        return false;
    unsigned short const length = static_cast<unsigned short>(text.size());
    if (file.WriteInt16(&length, 1) != 2)
        return false;
    return file.WRITE(text.data(), text.size()) == text.size();
}

// `text` is assigned only after all bytes have arrived. The file position does move on failure, so
// a caller cannot simply try again from the same place. A length of 0 gives an empty string.
bool ReadString(MFile& file, std::string& text)
{
    unsigned short length = 0;
    if (file.ReadInt16(&length, 1) != 2)
        return false;
    // At most 64 KiB: a length beyond the data is caught by the short read.
    std::string read(length, '\0');
    if (file.READ(read.data(), length) != length)
        return false;
    text = std::move(read);
    return true;
}

// Lets a reader reject a stored length before acting on it: FileContentRead::Read compares its
// 64-bit length with this result before it creates a temporary file.
unsigned long long RemainingBytes(MFile& file)
{
    if (!file.IS_OPEN_READ())
        return 0;
    // A file open for update may hold written bytes only in its buffer.
    if (file.IS_OPEN_WRITE())
        file.FLUSH();
    long long const position = file.TELL();
    long long const size = file.SIZE();
    // Compared as signed numbers: at position 12 in a file of 10 bytes the result is 0, where an
    // unsigned subtraction would wrap to an enormous count.
    return size > position ? static_cast<unsigned long long>(size - position) : 0;
}

} // namespace TrevAM::UndoForm
