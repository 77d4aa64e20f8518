#pragma once

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MXMLExpat.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

/// What a test reader's hooks saw, in order. A document of a few MiB gives about a million entries: they
/// are kept in one string, each ended by a NUL (which no document's text can hold), not in a string each.
struct HookLog
{
    std::string entries;
    std::size_t count = 0;

    void Clear()
    {
        entries.clear();
        count = 0;
    }
    /// Adds one entry made of `parts` in turn, copied in with one growth of the string.
    template <class... Parts>
    void Add(Parts const&... parts)
    {
        std::string_view const views[] = {std::string_view(parts)...};
        std::size_t length = 1; // the closing NUL, which the growth writes
        for (std::string_view const view : views)
            length += view.size();
        std::size_t const at = entries.size();
        entries.resize(at + length);
        char* out = entries.data() + at;
        for (std::string_view const view : views)
        {
            std::memcpy(out, view.data(), view.size());
            out += view.size();
        }
        ++count;
    }
    bool operator==(HookLog const& other) const = default;
};

/// An expat reader that test readers derive from to feed a document in pieces of a given size.
class PiecewiseExpat : public MXMLExpat
{
protected:
    /// Feeds `text` in pieces of `piece` bytes: "ok", "parse error", "stop TAG" or an exception's text.
    std::string FeedInPieces(std::string const& text, std::size_t piece)
    {
        _CreateParser(&MXMLExpat::_BeginHandler, &MXMLExpat::_EndHandler, &MXMLExpat::_CharHandler);
        std::string outcome = "ok";
        try
        {
            bool ok = true;
            for (std::size_t at = 0; ok && at < text.size(); at += piece)
                ok = _Feed(text.data() + at, std::min(piece, text.size() - at), false);
            if (!ok || !_Feed(nullptr, 0, true))
                outcome = "parse error";
        }
        catch (TrevSDK::FileIO::MSAXError::MStopParsing const& stop)
        {
            outcome = "stop " + stop.m_tag;
        }
        catch (std::exception const& error)
        {
            outcome = error.what();
        }
        _Close();
        return outcome;
    }
};

/// Appends `item(0)`, `item(1)` ... to `text` until they take about `size` bytes, with `insert` placed before
/// the first item that begins at or past each offset of `at` (counted from where the items begin).
template <class Item>
void AppendItems(std::string& text, std::size_t size, std::string const& insert,
                 std::vector<std::size_t> const& at, Item const& item)
{
    std::size_t const start = text.size();
    std::size_t next = 0;
    for (std::size_t i = 0; text.size() - start < size; ++i)
    {
        if (next < at.size() && text.size() - start >= at[next])
        {
            text += insert;
            ++next;
        }
        text += item(i);
    }
}
