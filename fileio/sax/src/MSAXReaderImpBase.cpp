/*
 * Drives a stack of handlers from the events of an XML parse. The root handler lies at the bottom
 * and each open element adds one entry: _HandleTag first repeats the top entry, then lets that
 * handler replace the copy through PushTagHandler, and _HandleEndTag drops the entry again.
 * InitializeParser has to come first, since it makes the parser and clears the state left by an
 * earlier read. Element numbers, the last blob and the end-tag action follow the same start and
 * end events.
 */
#include "MSAXReaderImpBase.h"

#include "fileio/sax/MSAXError.h"

#include <algorithm>
#include <charconv>

namespace TrevSAX
{

MTagHandlerStack::~MTagHandlerStack()
{
    Reset(nullptr);
}

// The handler stack holds plain pointers to the helpers too, so both lists are emptied together;
// otherwise entries would point to destroyed helpers. A null root still takes one entry, so the
// size is 1 either way.
void MTagHandlerStack::Reset(ISAXPersistBase* root)
{
    _DestroyHelpers();
    m_handlers.clear();
    m_handlers.push_back(root);
}

void MTagHandlerStack::PushCurrentHandlerAgain()
{
    m_handlers.push_back(GetCurrentHandler());
}

// Replaces the top instead of appending, because _HandleTag has already made an entry for the
// element. With root R, a start tag gives [R, R]; when R pushes A during HandleTag, the stack
// becomes [R, A], and children of the element go to A.
void MTagHandlerStack::PushTagHandler(ISAXPersistBase* handler)
{
    if (handler != nullptr)
        handler->SetDefaults();
    if (m_handlers.empty())
        m_handlers.push_back(handler);
    else
        m_handlers.back() = handler;
}

void MTagHandlerStack::PushTagHandlerHelper(ISAXPersistHelper* helper)
{
    // Ownership is taken before SetDefaults runs. The helper then lives until the next Reset, not
    // just until its element ends, so InitializeHelpersAfterLoading can still reach it.
    if (helper != nullptr)
        m_helpers.emplace_back(helper);
    PushTagHandler(helper);
}

bool MTagHandlerStack::HandleTag(std::string const& tag, MSAXReader& reader)
{
    ISAXPersistBase* const handler = GetCurrentHandler();
    return handler != nullptr && handler->HandleTag(tag, reader);
}

void MTagHandlerStack::HandleEndTag(std::string const& tag)
{
    if (ISAXPersistBase* const handler = GetCurrentHandler())
        handler->HandleEndTag(tag);
}

void MTagHandlerStack::Pop()
{
    if (!m_handlers.empty())
        m_handlers.pop_back();
}

void MTagHandlerStack::InitializeHelpersAfterLoading()
{
    for (auto const& helper : m_helpers)
        helper->InitAfterLoading();
}

void MTagHandlerStack::_DestroyHelpers()
{
    m_helpers.clear();
}

MSAXReaderImpBase::MSAXReaderImpBase(MSAXReader& reader, MReadReferences& references,
                                     EndTagAction end_tag_action)
    : m_reader(reader), m_references(references), m_end_tag_action(std::move(end_tag_action))
{
}

MSAXReaderImpBase::~MSAXReaderImpBase() = default;

void MSAXReaderImpBase::InitializeParser(ISAXPersistBase* root)
{
    // m_handle_ids is the one setting here that carries over from read to read.
    _CreateParser(&MXMLExpat::_BeginHandler, &MXMLExpat::_EndHandler, &MXMLExpat::_CharHandler);
    m_handlers.Reset(root);
    m_references.Reset();
    m_tag_counter = 0;
    m_tag_numbers.clear();
    m_open_elements.Clear();
    m_pending = false;
    m_character_data.clear();
    m_attributes.Clear();
    m_last_blob.reset();
}

bool MSAXReaderImpBase::ParseXMLBuffer(char const* data, int length, bool final)
{
    // A negative length must be stopped before the cast, which would turn -1 into a huge size.
    if (m_parser == nullptr || length < 0)
        return false;
    return _Feed(data, static_cast<std::size_t>(length), final);
}

void MSAXReaderImpBase::ParseXMLThrow(std::string const& text)
{
    if (m_parser == nullptr || !_Feed(text.data(), text.size(), true))
        throw TrevSDK::FileIO::MSAXError::MParse();
}

bool MSAXReaderImpBase::FreeParserHandle()
{
    if (m_parser == nullptr)
        return false;
    _Close();
    return true;
}

void MSAXReaderImpBase::ResolveReferences()
{
    m_references.ResolveReferences(m_reader);
}

std::string MSAXReaderImpBase::GetTagStackBack() const
{
    return m_open_elements.empty() ? std::string() : m_open_elements.back();
}

bool MSAXReaderImpBase::ReadBlobInfo(int& offset, int& size, std::string& name) const
{
    if (m_character_data.empty())
        return false;
    MStreamTextIn in(m_character_data);
    int read_offset = 0;
    int read_size = 0;
    std::string read_name;
    in >> read_offset >> read_size >> read_name;
    // The results are copied out only when all three values were read, so the caller's variables
    // stay unchanged on false. "0 128 blob_0001" gives offset 0, size 128 and name blob_0001.
    if (in.fail() || read_name.empty())
        return false;
    offset = read_offset;
    size = read_size;
    name = read_name;
    return true;
}

std::uint64_t MSAXReaderImpBase::GetNumberOfTags(unsigned long index) const
{
    // The innermost number is at the back: with {1, 2, 5}, index 0 gives 5, index 2 gives 1 and
    // index 3 gives 0. Numbering starts at 1, so 0 can't be mistaken for an element.
    if (index >= m_tag_numbers.size())
        return 0;
    return m_tag_numbers[m_tag_numbers.size() - 1 - index];
}

bool MSAXReaderImpBase::_HandleTag(std::string const& tag)
{
    // Done for "id" elements too, because _HandleEndTag pops one entry for either kind. For an
    // "id", the repeated entry is the enclosing element's handler, which is the object to
    // register.
    m_handlers.PushCurrentHandlerAgain();
    if (m_handle_ids && tag == std::string_view("id"))
    {
        // An id that is empty or no number registers nothing: an object must
        // never be filed under an id that was not in the file.
        unsigned int id = 0;
        char const* const begin = m_character_data.data();
        char const* const end = begin + m_character_data.size();
        char const* first = begin;
        // from_chars skips no leading blanks, so they are passed over here. " 42 " registers 42,
        // while "42x", "-1" and a number too large for unsigned int register nothing.
        while (first != end && (*first == ' ' || *first == '\t' || *first == '\n' || *first == '\r'))
            ++first;
        auto const [last, error] = std::from_chars(first, end, id);
        bool const only_blanks_after =
            std::all_of(last, end, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
        if (error == std::errc() && only_blanks_after)
        {
            if (ISAXPersistBase* const handler = m_handlers.GetCurrentHandler())
                m_references.Register(handler, id);
        }
        // The element counts as handled even when nothing was registered, so the handler never
        // sees it.
        return true;
    }
    return m_handlers.HandleTag(tag, m_reader);
}

void MSAXReaderImpBase::_HandleEndTag(std::string const& tag)
{
    m_end_tag_action();
    m_last_blob.reset();
    // One entry for the root and one for each open element: two open elements need three entries.
    // On any other size nothing is popped, which keeps the outer handlers in place.
    if (m_handlers.Size() != m_open_elements.size() + 1)
        return;
    // Popping first brings back the handler that received HandleTag for this element, so the same
    // object sees its start and its end.
    m_handlers.Pop();
    if (m_handle_ids && tag == std::string_view("id"))
        return;
    m_handlers.HandleEndTag(tag);
}

std::size_t MSAXReaderImpBase::_OfferLeafValues(XMLLeafValues const& values, std::size_t first,
                                                std::size_t count)
{
    // The cast gives null for a missing handler as well as for one that takes no leaf values; 0
    // means that none were consumed.
    auto* const taker = dynamic_cast<ISAXLeafValueTaker*>(m_handlers.GetCurrentHandler());
    if (taker == nullptr)
        return 0;
    std::size_t const taken = taker->TakeLeafValues(values, first, count);
    // What the start and end of each element taken would have done here: it is numbered, and its end
    // ends the blob of the element read last.
    m_tag_counter += taken;
    for (std::size_t i = 0; i < taken; ++i)
        m_end_tag_action();
    if (taken > 0)
        m_last_blob.reset();
    return taken;
}

void MSAXReaderImpBase::_OnHandleTagBegin()
{
    // Numbers are not reused after an element ends: if a holds b and then c, they get 1, 2 and 3,
    // and while c is open the list is {1, 3}.
    ++m_tag_counter;
    m_tag_numbers.push_back(m_tag_counter);
}

void MSAXReaderImpBase::_OnHandleTagEnd()
{
    if (!m_tag_numbers.empty())
        m_tag_numbers.pop_back();
}

} // namespace TrevSAX
