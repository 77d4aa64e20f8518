#include "MStlAsciiParser.h"

#include <cctype>
#include <sstream>

namespace
{

bool _IsSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Keywords that only occur inside a facet; met between facets they mean the facet is malformed.
bool _IsInnerKeyword(std::string const& word)
{
    static char const* const keywords[] = {"normal", "outer", "loop", "vertex", "endloop", "endfacet"};
    for (char const* keyword : keywords)
        if (StlKeywordEquals(word, keyword))
            return true;
    return false;
}

std::string _Quoted(std::string const& word)
{
    constexpr std::size_t maxShown = 40;
    if (word.size() > maxShown)
        return "\"" + word.substr(0, maxShown) + "...\"";
    return "\"" + word + "\"";
}

// Keywords that end a facet or start another one. Skipping forward inside a facet stops at them, so
// that a facet with a missing keyword fails instead of being merged with the next one.
bool _IsFacetBoundary(std::string const& word)
{
    return StlKeywordEquals(word, "facet") || StlKeywordEquals(word, "endfacet") ||
           StlKeywordEquals(word, "solid") || StlKeywordEquals(word, "endsolid");
}

// Reads the facet's parts after its "facet" keyword. Words the facet does not need (a fourth normal
// value, a word after "loop" or "endloop", a word other than "normal" after "facet") are skipped up to
// the next keyword the facet needs.
class _FacetParser
{
public:
    _FacetParser(MStlAsciiWordReader& reader, unsigned long long facetLine, std::string& error)
        : _reader(reader), _facetLine(facetLine), _error(error)
    {
    }

    bool Parse(MStlFileTriangle& triangle)
    {
        if (!_Word())
            return false;
        bool haveOuter = false;
        if (StlKeywordEquals(_word, "normal"))
        {
            if (!_Number(triangle.normal.x) || !_Number(triangle.normal.y) || !_Number(triangle.normal.z))
                return false;
        }
        else if (StlKeywordEquals(_word, "outer"))
            haveOuter = true; // a facet without a normal
        else if (_IsFacetBoundary(_word))
            return _Unexpected("\"normal\"");
        // any other word is dropped and the normal stays as it was
        if (!haveOuter && !_SkipTo("outer"))
            return false;
        if (!_SkipTo("loop"))
            return false;
        for (auto& corner : triangle.corners)
        {
            if (!_SkipTo("vertex") || !_Number(corner.x) || !_Number(corner.y) || !_Number(corner.z))
                return false;
        }
        return _SkipTo("endloop") && _SkipTo("endfacet");
    }

private:
    bool _Word()
    {
        if (_reader.Next(_word))
            return true;
        _error = "line " + std::to_string(_reader.line) +
                 ": the file ends inside the facet that starts at line " + std::to_string(_facetLine);
        return false;
    }

    bool _Unexpected(char const* expected)
    {
        _error = "line " + std::to_string(_reader.WordLine()) + ": malformed facet (starting at line " +
                 std::to_string(_facetLine) + "): expected " + expected + ", found " + _Quoted(_word);
        return false;
    }

    // Reads words up to the keyword; a keyword that ends the facet or starts another one fails.
    bool _SkipTo(char const* keyword)
    {
        for (;;)
        {
            if (!_Word())
                return false;
            if (StlKeywordEquals(_word, keyword))
                return true;
            if (_IsFacetBoundary(_word))
                return _Unexpected((std::string("\"") + keyword + "\"").c_str());
        }
    }

    bool _Number(double& value)
    {
        if (!_Word())
            return false;
        if (_IsInnerKeyword(_word) || StlKeywordEquals(_word, "facet") || StlKeywordEquals(_word, "endsolid"))
            return _Unexpected("a number");
        if (_TryLexicalCastFloat(_word, value))
            return true;
        _error = "line " + std::to_string(_reader.WordLine()) + ": " + _Quoted(_word) +
                 " is not a number (in the facet starting at line " + std::to_string(_facetLine) + ")";
        return false;
    }

    MStlAsciiWordReader& _reader;
    unsigned long long _facetLine;
    std::string& _error;
    std::string _word;
};

} // namespace

bool MStlAsciiWordReader::Next(std::string& word)
{
    word.clear();
    std::streambuf* buffer = _in.rdbuf();
    if (!_in.good() || buffer == nullptr)
        return false;
    using Traits = std::char_traits<char>;
    int c = buffer->sgetc();
    while (c != Traits::eof() && _IsSpace(c))
    {
        if (c == '\n')
            ++line;
        c = buffer->snextc();
    }
    if (c == Traits::eof())
    {
        _in.setstate(std::ios::eofbit);
        return false;
    }
    _wordLine = line;
    while (c != Traits::eof() && !_IsSpace(c))
    {
        // A run without blanks longer than any STL word (binary data, say) is cut, not held whole.
        if (word.size() < _maxWordLength)
            word.push_back(static_cast<char>(c));
        c = buffer->snextc();
    }
    if (c == Traits::eof())
        _in.setstate(std::ios::eofbit);
    return true;
}

bool StlKeywordEquals(std::string const& word, char const* keyword)
{
    std::size_t i = 0;
    for (; keyword[i] != '\0'; ++i)
    {
        if (i >= word.size())
            return false;
        char c = word[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != keyword[i])
            return false;
    }
    return i == word.size();
}

EStlAsciiFacet ReadStlAsciiFacet(MStlAsciiWordReader& reader, std::string const& solidName,
                                 MStlFileTriangle& triangle, std::string& error)
{
    std::string word;
    for (;;)
    {
        if (!reader.Next(word))
            return EStlAsciiFacet::EndOfStream;
        if (StlKeywordEquals(word, "facet"))
            break;
        if (reader.WordLine() == reader.nameLine)
            continue; // the rest of a "solid" or "endsolid" line is a name
        if (StlKeywordEquals(word, "solid"))
        {
            reader.nameLine = reader.WordLine();
            continue;
        }
        if (StlKeywordEquals(word, "endsolid"))
        {
            reader.nameLine = reader.WordLine();
            if (solidName.empty())
                continue;
            if (!reader.Next(word))
                return EStlAsciiFacet::EndOfStream;
            if (word == solidName)
                return EStlAsciiFacet::EndOfSolid;
            if (StlKeywordEquals(word, "facet"))
                break;
            continue;
        }
        if (_IsInnerKeyword(word))
        {
            error = "line " + std::to_string(reader.WordLine()) + ": malformed facet: " + _Quoted(word) +
                    " outside a facet";
            return EStlAsciiFacet::Error;
        }
    }
    unsigned long long const facetLine = reader.WordLine();
    if (!_FacetParser(reader, facetLine, error).Parse(triangle))
        return EStlAsciiFacet::Error;
    if (!triangle.Check())
    {
        error = "line " + std::to_string(facetLine) +
                ": the facet has a corner coordinate that is not a finite number";
        return EStlAsciiFacet::Error;
    }
    return EStlAsciiFacet::Facet;
}

bool IsStlAsciiSolidWithoutFacet(std::istream& in)
{
    constexpr std::size_t maxLooked = 1 << 20;
    constexpr std::size_t chunk = 4096;
    std::streampos const here = in.tellg();
    if (here == std::streampos(-1))
        return false;
    // Read a chunk at a time, so that binary data stops the look at its first non-text byte.
    std::string text;
    bool isText = true;
    bool whole = false;
    while (isText && text.size() < maxLooked)
    {
        std::size_t const at = text.size();
        text.resize(at + chunk);
        in.read(text.data() + at, static_cast<std::streamsize>(chunk));
        text.resize(at + static_cast<std::size_t>(in.gcount()));
        for (std::size_t i = at; i < text.size() && isText; ++i)
        {
            auto const c = static_cast<unsigned char>(text[i]);
            isText = c >= 0x20 ? c != 0x7F : _IsSpace(c);
        }
        if (!in.good())
        {
            whole = true;
            break;
        }
    }
    in.clear();
    in.seekg(here);
    if (!isText || !whole)
        return false;
    std::istringstream stream(text);
    unsigned long long line = 1;
    unsigned long long nameLine = 0;
    MStlAsciiWordReader reader(stream, line, nameLine);
    std::string word;
    if (!reader.Next(word) || !StlKeywordEquals(word, "solid"))
        return false;
    while (reader.Next(word))
        if (StlKeywordEquals(word, "facet"))
            return false;
    return true;
}
