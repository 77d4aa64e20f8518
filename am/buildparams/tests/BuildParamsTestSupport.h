#pragma once
// Shared helpers of the build-parameter tests: a one-record document written to and read from a
// scratch file, and the outside tools that check what was written.

#include "am/buildparams/SaxUnitHelper.h"

#include "fileio/sax/ISAXPersist.h"
#include "testsupport/SaxRecord.h"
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
inline constexpr char const* kRecord = TrevTest::kRecord;

using TrevTest::RecordDocument;

/// Writes `handler`'s content as the record of a plain XML document at `path`.
inline bool WriteRecord(std::string const& path, ISAXPersist const& handler)
{
    return TrevTest::WriteRecord(path, handler, kRoot);
}

using TrevTest::ReadRecord;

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
