#pragma once

#include "triangles/io/MStlRawTriangle.h"

#include <istream>
#include <string>

// Word-by-word reading of ASCII STL text with line numbers. A word is a maximal run of characters
// other than space, tab, carriage return, line feed, vertical tab and form feed.
class MStlAsciiWordReader
{
public:
    // Reads from the stream; line and nameLine are the caller's counters (kept across readers): the
    // line of the stream's position and the line of the last "solid" or "endsolid" keyword.
    MStlAsciiWordReader(std::istream& in, unsigned long long& line, unsigned long long& nameLine)
        : _in(in), line(line), nameLine(nameLine)
    {
    }

    // The next word; false (end-of-file state set) when the stream holds no further word or is not
    // good. The end-of-file state is also set when the word just read ends at the end of the stream.
    bool Next(std::string& word);
    // The line on which the last word read started.
    unsigned long long WordLine() const { return _wordLine; }

private:
    std::istream& _in;

public:
    unsigned long long& line;
    unsigned long long& nameLine;

private:
    static constexpr std::size_t _maxWordLength = 4096;
    unsigned long long _wordLine = 0;
};

// Compares a word with a lower-case keyword without regard to letter case.
bool StlKeywordEquals(std::string const& word, char const* keyword);

// What reading one ASCII facet gave.
enum class EStlAsciiFacet
{
    Facet,       ///< a complete facet with finite corners
    EndOfSolid,  ///< "endsolid" followed by the solid's name
    EndOfStream, ///< no further facet in the stream
    Error        ///< a malformed facet, a word that is not a number, a non-finite corner or a keyword
                 ///< outside a facet
};

// Reads the next facet of the solid named solidName (empty: "endsolid" never ends the search) into
// triangle. On Error, error holds a message naming the line.
EStlAsciiFacet ReadStlAsciiFacet(MStlAsciiWordReader& reader, std::string const& solidName,
                                 MStlFileTriangle& triangle, std::string& error);

// True when the rest of the stream is text that starts a solid but holds no "facet" (so that a file
// too short or too odd for binary STL is reported as what it is). Only the first MiB is looked at; the
// stream's position is kept.
bool IsStlAsciiSolidWithoutFacet(std::istream& in);
