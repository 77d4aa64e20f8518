#pragma once
// Display texts of the description: a dictionary from key to text.

#include "quillmark/profiles/MetaParameters.h"

#include <map>
#include <string>

/// Key to display text; lives only while a description is read.
struct ResourceDictionary
{
    std::map<std::string, std::string> m_entries; ///< key to text
    std::string m_currentKey;                     ///< key of the entry being read
};

namespace Translation
{
/// A non-empty `text` that is a key becomes its display text, another
/// non-empty text stays, an empty text becomes `fallback`.
std::string TranslateString(ResourceDictionary const& dictionary, std::string const& text,
                            std::string const& fallback);
/// The same without fallback: an empty text stays empty.
std::string TranslateString(ResourceDictionary const& dictionary, std::string const& text);
/// Translates the display texts of an entry and everything below it.
void TranslateEntry(ResourceDictionary const& dictionary, MetaParameters::IEntry& entry);
/// Translates every group and entry of the database.
void TranslateDatabase(ResourceDictionary const& dictionary, MetaParameters::Database& database);
} // namespace Translation

/// The number at the start of `text` (classic locale, leading blanks skipped,
/// longest valid prefix); 0 when the text does not start with one.
int ParseInt(std::string const& text);
double ParseDouble(std::string const& text);
