/*
 * Captures what an object writes as a flat list of tag and text pairs, and offers such a list back
 * to a handler. The writer appends in writing order; a test then passes m_elements to Play, which
 * holds each text as the current data while the handler deals with its tag. Nesting and attributes
 * do not reach the list, so during playback there are no parent tags and attributes read as empty.
 */
#pragma once

// A writer that records the elements it is given and a reader that plays them back to a handler, so
// objects can be round-tripped without a container file.

#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

#include "NullSaxWriter.h"

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace TestSax
{
using Element = std::pair<std::string, std::string>;

class RecordingWriter : public trevtest::NullSaxWriter
{
public:
    std::vector<Element> m_elements;
    std::vector<std::string> m_open;
    // Makes the writing calls report failure; what they were given is still recorded.
    bool m_fail = false;

    bool WriteStartTag(char const* tag) override
    {
        m_open.push_back(tag);
        m_elements.emplace_back(tag, "");
        return !m_fail;
    }
    bool WriteEndTag(char const*) override
    {
        // The tag is not compared with the open one, but a start must have come before, since
        // pop_back needs a non-empty vector.
        m_open.pop_back();
        return !m_fail;
    }
    bool WriteValue(float value, int precision, bool) override
    {
        std::ostringstream out;
        // Precision counts significant digits in the stream's default format: 1234.5 with
        // precision 3 is stored as 1.23e+03.
        out.precision(precision);
        out << value;
        m_elements.back().second = out.str();
        return !m_fail;
    }
    bool WriteValue(double value, int precision, bool) override
    {
        std::ostringstream out;
        out.precision(precision);
        out << value;
        m_elements.back().second = out.str();
        return !m_fail;
    }
    bool WriteAttribute(char const*, std::string) override { return !m_fail; }
    bool _WriteTrimmedCharData(std::string value) override
    {
        // Only trailing spaces go; leading ones and tabs stay, and a text of nothing but spaces
        // becomes empty.
        while (!value.empty() && value.back() == ' ')
            value.pop_back();
        m_elements.back().second = value;
        return !m_fail;
    }
    bool WriteValue(std::string value) override
    {
        // The text goes to the element added last, so it must follow its start tag before any
        // child is started, and some element must exist.
        m_elements.back().second = value;
        return !m_fail;
    }
    bool WriteValue(char const* tag, std::string value) override
    {
        // A complete element in one call, which leaves m_open as it was.
        m_elements.emplace_back(tag, value);
        return !m_fail;
    }
    using NullSaxWriter::WriteValue;
};

class PlaybackReader : public MSAXReader
{
public:
    // Offers every element to the handler; returns how many it accepted.
    int Play(std::vector<Element> const& elements, ISAXPersistBase& handler)
    {
        int accepted = 0;
        for (auto const& e : elements)
        {
            // Set before the handler is called, because the handler reads the value back through
            // this reader.
            m_current = e.second;
            accepted += handler.HandleTag(e.first, *this) ? 1 : 0;
        }
        return accepted;
    }

    std::string _GetCurrentData() override { return m_current; }
    std::string _GetAttribute(std::string const&) override { return {}; }
    // The view points into m_current, so it must not be kept once Play moves to the next element.
    std::string_view _CurrentDataView() override { return m_current; }
    std::string_view _AttributeView(std::string_view) override { return {}; }
    void InitHelpersAfterLoading() override {}
    void SetSAXContext(std::shared_ptr<TrevSAX::SAXContexts::ISAXContext> const&) override {}
    void Parse(char const*, ISAXPersistBase*) override {}
    // A pushed handler is ignored: later elements still go to the handler given to Play.
    void PushTagHandler(ISAXPersistBase*) override {}
    // Takes ownership and deletes at once, so the caller must not touch the helper afterwards.
    void PushTagHandlerHelper(ISAXPersistHelper* helper) override { delete helper; }
    void AddToReferenceResolver(ISAXPersistBase*) override {}
    void SetReferenceForIndex(unsigned, ISAXReference*) override {}
    bool ReadValue(std::string& value) override
    {
        value = m_current;
        // An empty text overwrites value too, but is reported as not read.
        return !value.empty();
    }
    bool ReadValue(ISAXBlobRead*& blob) override
    {
        // Blobs are not played back; the pointer is cleared so that the caller is not left with an
        // old one.
        blob = nullptr;
        return false;
    }
    std::map<std::string, std::string> GetCurrentAttributes() override { return {}; }
    std::string GetParentTag(int) override { return {}; }
    std::string_view _ParentTagView(int) override { return {}; }
    int GetNumParentTags() override { return 0; }
    bool GetFileInfoEncryption(std::string& name) override
    {
        name = "Invalid";
        return false;
    }
    TrevSDK::FileIO::Encryption::EEncryptionLevel GetFileInfoEncryption() override
    {
        return TrevSDK::FileIO::Encryption::EEncryptionLevel{};
    }
    std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> GetCurrentBlobDecryptor() override
    {
        return nullptr;
    }
    void SetCurrentBlobDecryptor(std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXDecryptor> const&) override
    {
    }
    std::string GetArchiveFileName() override { return {}; }
    long GetCurrentPosition() override { return 0; }
    bool _ForceReferenceForIndex(ISAXReference*, ISAXReference*) override { return false; }
    bool _ResolveReference(ISAXReference*& reference) override
    {
        reference = nullptr;
        return false;
    }
    bool _ResolveReference(ISAXReference*& reference, unsigned) override
    {
        reference = nullptr;
        return false;
    }

private:
    std::string m_current;
};
} // namespace TestSax
