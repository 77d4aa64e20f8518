#pragma once

#include "XMLChunkParse.h"

#include <cstddef>
#include <deque>
#include <future>
#include <memory>
#include <string>
#include <vector>

class MXMLExpat;

/// Feeds a document to an MXMLExpat's parser and parses the content of chosen large elements (a mesh's
/// vertex list, say) on worker threads instead: the content is cut before its child elements into
/// pieces of about a MiB, each piece is parsed by an expat parser of its own, and the events of the
/// pieces are handed to the reader in document order, as if its own parser had produced them.
///
/// An element's content is taken over only after the document's parser has reported its start tag
/// ending exactly where its bytes stop (so the tag is no text inside a comment, a CDATA section or an
/// attribute), and only in a UTF-8 document without a document type declaration, where content means the
/// same to any parser. Each piece then starts where the one before ended whole; a piece that does not
/// parse as whole content (an error, a cut inside a comment, an end tag of an element opened before
/// it) goes to the document's parser with everything after it, which then reads on just as it would
/// have: the same events, the same errors.
class XMLSplitFeed
{
public:
    /// `names`: the qualified or local names of the elements whose content is taken over;
    /// `workers`: how many pieces are parsed at once; `converter` (may be null) makes the values of
    /// the pieces' leaf children.
    XMLSplitFeed(MXMLExpat& owner, std::vector<std::string> names, unsigned workers,
                 std::shared_ptr<IXMLLeafConverter const> converter);
    /// Waits for the pieces still being parsed.
    ~XMLSplitFeed();
    XMLSplitFeed(XMLSplitFeed const&) = delete;
    XMLSplitFeed& operator=(XMLSplitFeed const&) = delete;

    /// The next bytes of the document; false on a parser error. What the reader's hooks throw passes.
    bool Feed(char const* data, std::size_t size, bool final);

private:
    /// What a step did: failed on a parser error, took all its bytes, or left the rest to the next step.
    enum class Step
    {
        Error,
        Done,
        Next, ///< go on after `m_entered` bytes of those at hand
        Rest  ///< go on with `m_rest`
    };

    Step _Scan(char const* text, std::size_t size, bool final);
    Step _Region(char const* data, std::size_t size, bool final);
    /// Cuts off the pieces the body holds; at its end leaves the region.
    Step _Cut();
    /// The next start tag of a chosen element at or after `from`: the position of its "<" (npos when
    /// none); `incomplete` when the text ends before a candidate can be told.
    std::size_t _FindCandidate(char const* text, std::size_t size, std::size_t from, bool& incomplete);
    void _FindEnd();
    bool _FindChild();
    /// Moves `m_child` on to the sibling after the element at `m_child_at`, when that begins within the
    /// first piece; false (nothing changed) when it cannot be told from the bytes at hand.
    bool _NextChild();
    /// Hands the body's bytes from `begin` to `end` to a worker as the next piece; the body's bytes from
    /// `end` on are those not yet cut (from `m_from`).
    void _Submit(std::size_t begin, std::size_t end);
    bool _ApplyFront();
    bool _Drain();
    /// Gives up the region: every byte not yet handed over goes to the document's parser.
    Step _Abandon();
    /// Ends the region once its pieces are handed over; the bytes from `end` on are scanned again.
    Step _Leave(std::size_t end);

    MXMLExpat& m_owner;
    std::vector<std::string> m_names;
    std::shared_ptr<IXMLLeafConverter const> m_converter;
    std::size_t m_longest = 0;
    unsigned m_workers;
    bool m_checked_start = false;
    bool m_in_region = false;
    std::string m_hold;    ///< scanning: bytes held back until a candidate tag can be told
    std::string m_end_tag; ///< "</" and the region element's name
    std::string m_child;   ///< "<" and the name of the region's child element the cuts go before
    std::size_t m_child_at = 0; ///< where in `m_body` that child element was first seen
    std::string m_body;    ///< the region's content; from `m_from` on not yet cut into pieces
    std::size_t m_from = 0;
    std::size_t m_piece = 0; ///< the next piece is cut at the first child element past this many bytes
    std::size_t m_end = std::string::npos;
    std::size_t m_end_search = 0;
    bool m_failed = false;    ///< a piece did not parse: the rest of the region goes to the parser
    bool m_submitted = false; ///< whether a piece of the region went to a worker
    std::size_t m_entered = 0;
    /// Of each name, where it occurs next in the bytes at hand (null: nowhere), searched from `from`.
    struct Next
    {
        bool valid = false;
        char const* from = nullptr;
        char const* hit = nullptr;
    };
    std::vector<Next> m_next;
    std::string m_rest;
    // The bytes at hand in a region: how many of them the body took, and where in the body they begin
    // (before its front, below 0, once a piece took the body's front with some of them).
    char const* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_taken = 0;
    std::ptrdiff_t m_data_at = 0;
    std::deque<std::future<XMLChunkEvents>> m_pieces;
    /// Pieces replayed: their storage is used again for the next pieces, so that each piece does not map
    /// (and fault in) fresh memory for its text and events and unmap it again.
    std::vector<XMLChunkEvents> m_spare;
};
