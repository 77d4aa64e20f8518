/*
 * Moves one triangle between memory and the two STL encodings, text and 50-byte binary records.
 * The binary writers all fill a local buffer through ToBinaryRecord and send it in one call, so
 * the layout is kept in one place for FILE, MFile and stream output. Text input goes through the
 * word reader and facet parser of the ASCII parser header. Each read or write reports its outcome
 * only as a bool. The number helpers turn a word into a double and test a value for being finite
 * as two separate steps.
 */
#include "triangles/io/MStlRawTriangle.h"

#include "MStlAsciiParser.h"
#include "common/filesystem/MFile.h"

#include <boost/lexical_cast.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>

namespace
{

// Narrows to a 4-byte float and copies its bytes in the machine's own order; memcpy is used
// because the target need not be aligned for a float.
void _PutFloat(unsigned char* out, double value)
{
    float const f = static_cast<float>(value);
    std::memcpy(out, &f, 4);
}

} // namespace

// Compares corners exactly, so one coinciding pair is enough, while three distinct corners on a
// line do not count as collapsed.
bool MStlRawTriangle::IsCollapsed() const
{
    return corners[0] == corners[1] || corners[0] == corners[2] || corners[1] == corners[2];
}

bool CheckFloat(double value)
{
    return std::isfinite(value);
}

// Sets value only on success. True does not mean finite: from_chars also takes words such as "inf"
// and "nan", which CheckFloat refuses.
bool _TryLexicalCastFloat(std::string const& word, double& value)
{
    // Plain decimal numbers take the fast path; what it does not take whole goes through
    // lexical_cast, whose rules decide. A word that is only partly a number is refused.
    char const* first = word.data();
    char const* const last = word.data() + word.size();
    // from_chars accepts no leading plus, so "+1.5" is parsed from the 1. In "+-1" or a lone "+"
    // the sign stays, which makes the fast path fail.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+')
        ++first;
    double parsed = 0.0;
    auto const [end, error] = std::from_chars(first, last, parsed);
    // Parsing "1.5x" succeeds but stops at the x, so end differs from last and the word goes on to
    // lexical_cast.
    if (error == std::errc() && end == last)
    {
        value = parsed;
        return true;
    }
    parsed = 0.0;
    if (!boost::conversion::try_lexical_convert(word, parsed))
        return false;
    value = parsed;
    return true;
}

void MStlFileTriangle::ToBinaryRecord(unsigned char* record) const
{
    _PutFloat(record + 0, normal.x);
    _PutFloat(record + 4, normal.y);
    _PutFloat(record + 8, normal.z);
    for (int i = 0; i < 3; ++i)
    {
        // Each corner takes 12 bytes after the 12 of the normal: for i = 2 the floats start at 36,
        // 40 and 44, ending just before the attribute at 48.
        _PutFloat(record + 12 + 12 * i, corners[i].x);
        _PutFloat(record + 16 + 12 * i, corners[i].y);
        _PutFloat(record + 20 + 12 * i, corners[i].z);
    }
    // Low byte first on every machine: 0x1234 is stored as 0x34, 0x12.
    record[48] = static_cast<unsigned char>(attribute & 0xFF);
    record[49] = static_cast<unsigned char>(attribute >> 8);
}

bool MStlFileTriangle::Read(std::istream& in, bool binary)
{
    return binary ? ReadBinary(in) : ReadAscii(in, std::string());
}

bool MStlFileTriangle::ReadBinary(std::istream& in)
{
    unsigned char record[StlBinaryRecordSize];
    if (!in.read(reinterpret_cast<char*>(record), sizeof(record)))
        return false;
    return FromBinaryRecord(record);
}

bool MStlFileTriangle::Read(MFile& file)
{
    float values[12];
    unsigned short word = 0;
    if (file.READ(values, 12) != 12 || file.ReadInt16(&word, 1) != 2)
        return false;
    normal.Set(values[0], values[1], values[2]);
    for (int i = 0; i < 3; ++i)
        corners[i].Set(values[3 + 3 * i], values[4 + 3 * i], values[5 + 3 * i]);
    attribute = word;
    // The members are already overwritten here, so a failed check leaves the new values in place,
    // whereas a short read above leaves the old ones.
    return Check();
}

bool MStlFileTriangle::ReadAscii(std::istream& in, std::string const& solidName)
{
    // The line counters and the error text live for this call only; end of input and a malformed
    // facet both come back as false.
    unsigned long long line = 1;
    unsigned long long nameLine = 0;
    MStlAsciiWordReader reader(in, line, nameLine);
    std::string error;
    return ReadStlAsciiFacet(reader, solidName, *this, error) == EStlAsciiFacet::Facet;
}

bool MStlFileTriangle::Write(FILE* out, bool binary) const
{
    if (out == nullptr)
        return false;
    if (binary)
    {
        unsigned char record[StlBinaryRecordSize];
        ToBinaryRecord(record);
        if (std::fwrite(record, 1, sizeof(record), out) != sizeof(record))
            return false;
    }
    else
    {
        std::fprintf(out, "facet normal %f %f %f\n", normal.x, normal.y, normal.z);
        std::fprintf(out, "outer loop\n");
        for (auto const& c : corners)
            std::fprintf(out, "vertex %.8f %.8f %.8f\n", c.x, c.y, c.z);
        std::fprintf(out, "endloop\n");
        std::fprintf(out, "endfacet\n");
    }
    // The error flag of a FILE is sticky, so this one test covers every fprintf above, and also an
    // error left from before the call.
    return std::ferror(out) == 0;
}

bool MStlFileTriangle::Write(MFile& out, bool binary) const
{
    if (binary)
    {
        unsigned char record[StlBinaryRecordSize];
        ToBinaryRecord(record);
        if (out.WRITE(record, StlBinaryRecordSize) != StlBinaryRecordSize)
            return false;
    }
    else
    {
        // After the first failed print the remaining ones are skipped by the && chain.
        bool ok = out.FPRINTF("facet normal %f %f %f\n", normal.x, normal.y, normal.z);
        ok = ok && out.FPRINTF("outer loop\n");
        for (auto const& c : corners)
            ok = ok && out.FPRINTF("vertex %.8f %.8f %.8f\n", c.x, c.y, c.z);
        ok = ok && out.FPRINTF("endloop\n") && out.FPRINTF("endfacet\n");
        if (!ok)
            return false;
    }
    return out.GET_RESULT() == 0;
}

bool MStlFileTriangle::Write(std::ostream& out, bool binary) const
{
    if (binary)
    {
        unsigned char record[StlBinaryRecordSize];
        ToBinaryRecord(record);
        out.write(reinterpret_cast<char const*>(record), sizeof(record));
    }
    else
    {
        // Digits follow the precision and flags set on the stream, unlike the fixed formats of the
        // other two writers.
        out << "facet normal " << normal.x << ' ' << normal.y << ' ' << normal.z << std::endl;
        out << "outer loop" << std::endl;
        for (auto const& c : corners)
            out << "vertex " << c.x << ' ' << c.y << ' ' << c.z << std::endl;
        out << "endloop" << std::endl;
        out << "endfacet" << std::endl;
    }
    return out.good();
}
