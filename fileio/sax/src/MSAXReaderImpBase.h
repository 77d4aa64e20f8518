#pragma once

#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/MSAXBlob.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MXMLExpat.h"
#include "fileio/sax/SAXReferences.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TrevSAX
{

/// The stack of tag handlers of a read: the last entry is the handler of the
/// innermost open element. Helpers pushed during the read are owned here.
class MTagHandlerStack
{
public:
    MTagHandlerStack() = default;
    ~MTagHandlerStack();
    MTagHandlerStack(MTagHandlerStack const&) = delete;
    MTagHandlerStack& operator=(MTagHandlerStack const&) = delete;

    /// Destroys all helpers and makes `root` the only handler.
    void Reset(ISAXPersistBase* root);
    /// Appends the current handler once more.
    void PushCurrentHandlerAgain();
    /// SetDefaults on `handler`, which then replaces the last entry.
    void PushTagHandler(ISAXPersistBase* handler);
    /// The same for a helper, which the stack owns from now on.
    void PushTagHandlerHelper(ISAXPersistHelper* helper);
    ISAXPersistBase* GetCurrentHandler() const { return m_handlers.empty() ? nullptr : m_handlers.back(); }
    bool HandleTag(std::string const& tag, MSAXReader& reader);
    void HandleEndTag(std::string const& tag);
    void Pop();
    std::size_t Size() const { return m_handlers.size(); }
    /// InitAfterLoading of every helper, in the order they were pushed.
    void InitializeHelpersAfterLoading();

private:
    void _DestroyHelpers();

    std::vector<ISAXPersistBase*> m_handlers;
    std::vector<std::unique_ptr<ISAXPersistHelper>> m_helpers;
};

/// The element machinery shared by the container readers: hands every element
/// to the handler on top of the handler stack, consumes the "id" elements by
/// which referable objects register, numbers the elements and owns the blob
/// handle of the element being read.
class MSAXReaderImpBase : public MXMLExpat
{
public:
    using EndTagAction = std::function<void()>;

    MSAXReaderImpBase(MSAXReader& reader, MReadReferences& references, EndTagAction end_tag_action);
    ~MSAXReaderImpBase() override;

    /// Creates a parser, resets the handler stack to `root`, the references
    /// and the tag counter.
    void InitializeParser(ISAXPersistBase* root);
    /// Passes a piece to the parser; false on a parser error. An exception of
    /// a handler is passed on (MStopParsing with its tag set).
    bool ParseXMLBuffer(char const* data, int length, bool final);
    /// Parses the whole text as the final piece; a parser error throws MParse.
    void ParseXMLThrow(std::string const& text);
    /// Frees the parser; false when there was none.
    bool FreeParserHandle();
    /// ResolveReferences of every object that asked for it.
    void ResolveReferences();
    /// Name of the innermost open element (empty when none).
    std::string GetTagStackBack() const;
    /// Reads "offset size name" from the current character data; false when
    /// it is empty or malformed.
    bool ReadBlobInfo(int& offset, int& size, std::string& name) const;
    void SetLastBlob(ISAXBlobRead* blob) { m_last_blob.reset(blob); }
    void DeleteLastBlob() { m_last_blob.reset(); }
    void SetHandleIDsOurselves(bool handle) { m_handle_ids = handle; }
    void PushTagHandler(ISAXPersistBase* handler) { m_handlers.PushTagHandler(handler); }
    void PushTagHandlerHelper(ISAXPersistHelper* helper) { m_handlers.PushTagHandlerHelper(helper); }
    void InitializeHelpersAfterLoading() { m_handlers.InitializeHelpersAfterLoading(); }
    std::string const& GetCurrentData() const { return m_character_data; }
    std::string GetCurrentTag() const { return GetTagStackBack(); }
    /// The number of the open element `index` levels out from the innermost;
    /// 0 when there is none.
    std::uint64_t GetNumberOfTags(unsigned long index) const;
    /// The open element `index` levels out (0 the innermost), or empty.
    std::string GetParentTag(int index) const { return std::string(GetParentTagView(index)); }
    std::string_view GetParentTagView(int index) const
    {
        if (index < 0 || static_cast<std::size_t>(index) >= m_open_elements.size())
            return {};
        return m_open_elements[m_open_elements.size() - 1 - static_cast<std::size_t>(index)];
    }
    /// The number of open elements minus one.
    int GetNumParentTags() const { return static_cast<int>(m_open_elements.size()) - 1; }
    std::string GetAttribute(std::string const& name) const { return ReadAttribute(name); }
    std::string_view GetAttributeView(std::string_view name) const
    {
        std::string const* const value = m_attributes.Find(name);
        return value != nullptr ? std::string_view(*value) : std::string_view();
    }

protected:
    bool _HandleTag(std::string const& tag) override;
    /// Advances the element counter once more (the XML container counts every
    /// handled element twice).
    void _AdvanceTagCounter(std::uint64_t times = 1) { m_tag_counter += times; }
    void _HandleEndTag(std::string const& tag) override;
    /// Gives the values to the current handler when it takes them (ISAXLeafValueTaker).
    std::size_t _OfferLeafValues(XMLLeafValues const& values, std::size_t first, std::size_t count) override;
    void _OnHandleTagBegin() override;
    void _OnHandleTagEnd() override;

private:
    MTagHandlerStack m_handlers;
    MSAXReader& m_reader;
    MReadReferences& m_references;
    std::unique_ptr<ISAXBlobRead> m_last_blob;
    EndTagAction m_end_tag_action;
    std::uint64_t m_tag_counter = 0;
    std::vector<std::uint64_t> m_tag_numbers;
    bool m_handle_ids = true;
};

} // namespace TrevSAX
