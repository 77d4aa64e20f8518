/*
 * Keeps the tracing settings and decides where the trace file lies. Both the default name and a
 * name read from XML end up directly in the process's temporary folder, which is looked up on
 * first use and then shared. A loaded path contributes only its last part.
 */
#include "am/machines/cl/MCLProcessParameters.h"

#include "CLWriteSupport.h"

#include "common/filesystem/TemporaryDirectory.h"
#include "fileio/sax/MSAXReader.h"

#include <exception>
#include <filesystem>

namespace
{

char const* const kDefaultBaseName = "ConceptLaserTrace.log";

// The process's temporary folder, found once.
std::string const& TemporaryFolder()
{
    // A local static is initialised once, even when several threads arrive together, so all
    // callers get the same folder.
    static std::string const folder = [] {
        try
        {
            return TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetPath();
        }
        catch (std::exception const&)
        {
            std::error_code error;
            // The error_code overload reports failure without throwing; "/tmp" is the last resort
            // when neither lookup gives a folder.
            std::filesystem::path const system = std::filesystem::temp_directory_path(error);
            return error ? std::string("/tmp") : system.string();
        }
    }();
    return folder;
}

} // namespace

MCLTracingParameters::MCLTracingParameters() : m_traceFileName(DefaultTraceFileName()) {}

std::string MCLTracingParameters::DefaultTraceFileName()
{
    return TemporaryFolder() + "/" + kDefaultBaseName;
}

// Keeps the part after the last separator and puts it in the temporary folder: "C:\logs/run.log"
// gives "run.log" there.
std::string MCLTracingParameters::SafeTraceFileName(std::string const& name)
{
    // Folders of either kind of separator are dropped; what is left must name a file.
    std::size_t const separator = name.find_last_of("/\\");
    std::string base = separator == std::string::npos ? name : name.substr(separator + 1);
    // "logs/" leaves an empty name and so gets the default one, as do the two directory names and
    // a name with an embedded null character.
    if (base.empty() || base == "." || base == ".." || base.find('\0') != std::string::npos)
        base = kDefaultBaseName;
    return TemporaryFolder() + "/" + base;
}

bool MCLTracingParameters::operator==(MCLTracingParameters const& other) const
{
    return m_enabled == other.m_enabled && m_traceFileName == other.m_traceFileName &&
           m_addAllSlices == other.m_addAllSlices;
}

bool MCLTracingParameters::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "TracingEnabled")
        return reader.ReadValue(m_enabled);
    if (tag == "AddAllSlices")
        return reader.ReadValue(m_addAllSlices);
    if (tag == "TraceFileName")
    {
        std::string text;
        // Text that stays empty is no special case here, since SafeTraceFileName then falls back
        // to the default name.
        reader.ReadValue(text);
        m_traceFileName = SafeTraceFileName(text);
        return true;
    }
    return false;
}

bool MCLTracingParameters::Write(MSAXWriter& writer) const
{
    TrevCL::WriteElement(writer, "TracingEnabled", m_enabled);
    // The whole path is written, but HandleTag keeps only its last part, so a set loaded on
    // another machine traces into that machine's temporary folder.
    bool const ok = TrevCL::WriteText(writer, "TraceFileName", m_traceFileName);
    TrevCL::WriteElement(writer, "AddAllSlices", m_addAllSlices);
    return ok;
}
