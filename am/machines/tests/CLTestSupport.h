#pragma once
// Writing and reading one Concept Laser record as the "Record" element of a small XML document, in a
// chosen unit mode.

#include "am/machines/cl/MCLSaxHelper.h"

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "testsupport/SaxRecord.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <string>

namespace CLTest
{

// Hands the record's children to `target` (not owned).
class IntoRecord : public ISAXPersist
{
public:
    explicit IntoRecord(ISAXPersistBase* target) : m_target(target) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == TrevTest::kRecord)
            reader.PushTagHandler(m_target);
        return true;
    }

private:
    ISAXPersistBase* m_target;
};

// The text between <Record> and </Record> of `record` written in `mode`; "(failed)" when Write said false.
inline std::string WriteText(ISAXPersist const& record, int mode)
{
    std::string const path = TrevTest::ScratchPath("record.xml");
    bool ok = false;
    {
        MCLSaxHelper::ScopedUnits units(mode);
        ok = TrevTest::WriteRecord(path, record, "Test");
    }
    std::string const text = TrevTest::ReadBytes(path);
    std::remove(path.c_str());
    if (!ok)
        return "(failed)";
    std::size_t const begin = text.find("<Record>");
    std::size_t const end = text.find("</Record>");
    if (begin == std::string::npos || end == std::string::npos)
        return "<Record/>";
    return text.substr(begin + 8, end - begin - 8);
}

// Reads `body` as the content of the record into `target` in `mode`; the error text, empty on success.
inline std::string ReadText(ISAXPersistBase& target, std::string const& body, int mode)
{
    std::string const path = TrevTest::ScratchPath("input.xml");
    TrevTest::WriteBytes(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Trev:Test xmlns:Trev=\"urn:Trevalis\"><Record>" +
                                   body + "</Record></Trev:Test>");
    std::string error;
    try
    {
        MCLSaxHelper::ScopedUnits units(mode);
        TrevSAX::SAXReader reader{std::shared_ptr<TrevSAX::SAXContexts::ISAXContext>()};
        IntoRecord document(&target);
        reader.Parse(path.c_str(), &document);
        reader.InitHelpersAfterLoading();
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const& e)
    {
        error = e.GetText().empty() ? "(error)" : e.GetText();
    }
    std::remove(path.c_str());
    return error;
}

// Runs a python3 script (the interpreter the build found) with arguments; status and output.
inline TrevTest::CommandResult RunPython(std::string const& script, std::string const& arguments)
{
    std::string const path = TrevTest::ScratchPath("script.py");
    TrevTest::WriteBytes(path, script);
    return TrevTest::RunTool(std::string("'") + TrevTestPython3() + "' '" + path + "' " + arguments);
}

inline bool HavePython()
{
    return *TrevTestPython3() != '\0' && TrevTest::RunCommand(std::string("'") + TrevTestPython3() + "' -c pass") == 0;
}

// What `xmllint --xpath` prints for the expression, without the final line end.
inline TrevTest::CommandResult XPath(std::string const& path, std::string const& expression)
{
    auto result = TrevTest::RunTool("xmllint --xpath \"" + expression + "\" '" + path + "'");
    while (!result.output.empty() && result.output.back() == '\n')
        result.output.pop_back();
    return result;
}

} // namespace CLTest
