#pragma once
// Shared helpers of the build-parameter tests: a one-record document written to and read from a
// scratch file, and the outside tools that check what was written.

#include "am/buildparams/SaxUnitHelper.h"

#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/SAXReader.h"
#include "fileio/sax/SAXWriter.h"
#include "testsupport/Scratch.h"

#include "common/shared/MInternalUnits.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace BuildParamsTest
{

/// The root element name of the test documents.
inline constexpr char const* kRoot = "TestParameterFile";
/// The element of the root that holds the record under test.
inline constexpr char const* kRecord = "Record";

/// The document: a root element holding one "Record" element, whose children the handler under test
/// writes or reads. The read handler is made by the factory when the record element arrives.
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

/// Writes `handler`'s content as the record of a plain XML document at `path`.
inline bool WriteRecord(std::string const& path, ISAXPersist const& handler)
{
    TrevSAX::SAXWriter writer{std::shared_ptr<TrevSAX::SAXContexts::ISAXContext>()};
    writer.SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
    writer.SetProjectTag(kRoot);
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

/// A plain XML document whose record element holds `children` (XML text).
inline std::string RecordXml(std::string const& children)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Trev:") + kRoot +
           " xmlns:Trev=\"urn:Trevalis\"><" + kRecord + ">" + children + "</" + kRecord + "></Trev:" + kRoot + ">\n";
}

/// Writes `xml` to a scratch file and reads its record through `make`.
inline bool ReadRecordXml(std::string const& xml, std::function<ISAXPersist*()> make)
{
    std::string const path = TrevTest::ScratchPath("in.xml");
    TrevTest::WriteBytes(path, xml);
    bool const ok = ReadRecord(path, std::move(make));
    std::remove(path.c_str());
    return ok;
}

/// The python3 of the independent checks, or empty when it cannot run.
inline std::string Python()
{
    static std::string const python = TrevTest::RunCommand(std::string(TREV_PYTHON3) + " -c pass >/dev/null 2>&1", nullptr) == 0
                                          ? std::string(TREV_PYTHON3)
                                          : std::string();
    return python;
}

/// Runs a python3 script (text) with arguments; the status and output.
inline TrevTest::CommandResult RunPython(std::string const& script, std::string const& arguments)
{
    std::string const path = TrevTest::ScratchPath("check.py");
    TrevTest::WriteBytes(path, script);
    TrevTest::CommandResult result = TrevTest::RunTool(Python() + " " + path + " " + arguments);
    std::remove(path.c_str());
    return result;
}

/// Sets the internal units per millimetre for the scope and restores the previous value.
class ScopedInternalUnits
{
public:
    explicit ScopedInternalUnits(double unitsPerMm)
        : m_previous(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm())
    {
        m_set = TrevSDK::Common::MInternalUnits::GetInstance()->Set(unitsPerMm);
    }
    ~ScopedInternalUnits() { TrevSDK::Common::MInternalUnits::GetInstance()->Set(m_previous); }
    ScopedInternalUnits(ScopedInternalUnits const&) = delete;
    ScopedInternalUnits& operator=(ScopedInternalUnits const&) = delete;
    bool IsSet() const { return m_set; }

private:
    double m_previous;
    bool m_set = false;
};

} // namespace BuildParamsTest
