#pragma once
// A one-record structured document for the tests of persistence handlers: a root element holding one
// "Record" element, whose children the handler under test writes or reads. Header only: the including
// test binary links the SAX library.

#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/SAXReader.h"
#include "fileio/sax/SAXWriter.h"

#include <functional>
#include <memory>
#include <string>

namespace TrevTest
{

/// The element of the root that holds the record under test.
inline constexpr char const* kRecord = "Record";

/// The document. The read handler is made by the factory when the record element arrives: a helper is
/// handed to the reader, any other handler is kept by the document.
class RecordDocument : public ISAXPersist
{
public:
    RecordDocument(ISAXPersist const* writer, std::function<ISAXPersist*()> reader)
        : m_writer(writer), m_reader(std::move(reader))
    {
    }

    bool Write(MSAXWriter& writer) const override
    {
        MSAXTagWriter element(writer, kRecord);
        return m_writer->Write(writer);
    }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag != kRecord)
            return true; // the root element
        ISAXPersist* handler = m_reader();
        if (auto* helper = dynamic_cast<ISAXPersistHelper*>(handler))
            reader.PushTagHandlerHelper(helper);
        else
        {
            m_kept.reset(handler);
            reader.PushTagHandler(handler);
        }
        return true;
    }

private:
    ISAXPersist const* m_writer;
    std::function<ISAXPersist*()> m_reader;
    std::unique_ptr<ISAXPersist> m_kept;
};

/// Writes `handler`'s content as the record of a plain XML document with root element `root` at `path`.
inline bool WriteRecord(std::string const& path, ISAXPersist const& handler, char const* root)
{
    TrevSAX::SAXWriter writer{std::shared_ptr<TrevSAX::SAXContexts::ISAXContext>()};
    writer.SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
    writer.SetProjectTag(root);
    writer.SetProjectNamespaceName("Trev");
    writer.SetProjectNamespaceValue("urn:Trevalis");
    if (!writer.OpenXMLBase64(path.c_str()))
        return false;
    RecordDocument document(&handler, nullptr);
    bool const ok = document.Write(writer);
    return writer.Close() && ok;
}

/// Reads the record of the document at `path` through a handler made by `make`; false on any
/// structured-file error.
inline bool ReadRecord(std::string const& path, std::function<ISAXPersist*()> make)
{
    try
    {
        TrevSAX::SAXReader reader{std::shared_ptr<TrevSAX::SAXContexts::ISAXContext>()};
        RecordDocument document(nullptr, std::move(make));
        reader.Parse(path.c_str(), &document);
        reader.InitHelpersAfterLoading();
        return true;
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const&)
    {
        return false;
    }
}

} // namespace TrevTest
