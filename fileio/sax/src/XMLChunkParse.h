#pragma once

#include "fileio/sax/XMLLeafValues.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// The events of one piece of element content, parsed by an expat parser of its own: the piece is
/// read as the content of an element around it, so that it parses only when it is whole content
/// (every element it opens closed in it, no token cut at either end).
struct XMLChunkEvents
{
    enum class Kind : std::uint8_t
    {
        Start,
        End,
        Chars,
        /// An element without attributes that holds one run of text: its start, text and end. Its name
        /// begins at `offset` in `strings`, and its text follows the name's null.
        Leaf
    };
    struct Event
    {
        Kind kind;
        std::uint32_t count; ///< Start: the number of attributes; Chars and Leaf: the text's bytes
        std::size_t offset;  ///< where the event's strings begin in `strings` (Start: in `starts`)
    };

    bool ok = false;
    std::string text;    ///< the piece itself, fed to the document's parser when it did not parse
    std::string strings; ///< names, attribute names and values (each null-terminated) and text
    std::vector<Event> events;
    std::vector<std::size_t> starts; ///< of each start tag: where its name, attribute names and values are

    /// The name of the start event `event`; its attribute names and values, null-terminated, into
    /// `attributes`.
    char const* StartTag(Event const& event, std::vector<char const*>& attributes) const
    {
        std::size_t const* const at = starts.data() + event.offset;
        std::size_t const n = 2 * std::size_t{event.count};
        attributes.resize(n + 1);
        for (std::size_t i = 0; i < n; ++i)
            attributes[i] = strings.data() + at[i + 1];
        attributes[n] = nullptr;
        return strings.data() + at[0];
    }

    /// With a converter: the values it made of the piece's leaf children (null when none). A leaf made
    /// into a value has no events: of each value, the event its element came before and where the
    /// element lies in `text`.
    std::unique_ptr<XMLLeafValues> values;
    struct Value
    {
        std::size_t before;
        std::size_t begin;
        std::size_t end;
    };
    std::vector<Value> value_at;
    /// Values whose elements follow one another with nothing but text between them.
    struct Run
    {
        std::size_t first;
        std::size_t count;
    };
    std::vector<Run> runs;
};

/// Parses `text` (UTF-8) as element content into its events; `ok` tells whether it parsed. With a
/// `converter`, its values of the leaf children are made as well.
XMLChunkEvents ParseXMLChunk(std::string text, IXMLLeafConverter const* converter = nullptr);
/// The same, into the storage of `spare` (the events of an earlier piece, whose content is dropped).
XMLChunkEvents ParseXMLChunk(std::string text, IXMLLeafConverter const* converter, XMLChunkEvents spare);
