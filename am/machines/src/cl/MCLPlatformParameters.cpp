/*
 * Compares, reads and writes the platform settings as XML elements. While reading, HandleTag
 * stores simple values itself and hands the quadrant and post-process groups to their own
 * handlers; HandleEndTag then checks the finished quadrants. Write produces the same element
 * names, so a name changed on one side must change on the other. Platform lengths pass through
 * MCLSaxHelper and depend on the unit mode of the calling thread.
 */
#include "am/machines/cl/MCLProcessParameters.h"

#include "CLReadSupport.h"
#include "CLWriteSupport.h"
#include "am/machines/cl/MCLSaxHelper.h"

#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"

namespace
{
// The position in this table is also the index into m_platform, for reading and writing alike.
char const* const kPlatform[3] = {"PlatformX", "PlatformY", "PlatformZ"};
} // namespace

// Values are compared exactly, without a tolerance, and the nested groups through their own
// operators.
bool MCLPlatformParameters::operator==(MCLPlatformParameters const& other) const
{
    for (int i = 0; i < 3; ++i)
    {
        if (m_platformTriple[i] != other.m_platformTriple[i] || m_platform[i] != other.m_platform[i])
            return false;
    }
    return m_buildReference == other.m_buildReference && m_machineId == other.m_machineId &&
           m_powderDoseFactor == other.m_powderDoseFactor && m_preprocessSlices == other.m_preprocessSlices &&
           m_scanOptimization == other.m_scanOptimization && m_quadrants == other.m_quadrants &&
           m_postProcess == other.m_postProcess;
}

// Returns false for a tag that does not belong to this group.
bool MCLPlatformParameters::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "BuildReference")
    {
        reader.ReadValue(m_buildReference);
        return true;
    }
    if (tag == "MachineID")
    {
        reader.ReadValue(m_machineId);
        return true;
    }
    for (int i = 0; i < 3; ++i)
    {
        if (tag == kPlatform[i])
            return MCLSaxHelper::ReadLength(reader, m_platform[i]);
    }
    if (tag == "PowderDoseFactor")
        return reader.ReadValue(m_powderDoseFactor);
    if (tag == "PreprocessSlices")
        return reader.ReadValue(m_preprocessSlices);
    if (tag == "ScanOptimization")
        return reader.ReadValue(m_scanOptimization);
    if (tag == "QuadrantParameters")
    {
        // The children of the element go to m_quadrants from here on, and its end tag comes back
        // to HandleEndTag below.
        reader.PushTagHandler(&m_quadrants);
        return true;
    }
    if (tag == "PlatformProcessParameters")
    {
        reader.PushTagHandler(&m_postProcess);
        return true;
    }
    return false;
}

// The check waits for the end tag because only then have all the quadrant values in the file been
// read.
void MCLPlatformParameters::HandleEndTag(std::string const& tag)
{
    if (tag == "QuadrantParameters")
        TrevCL::CheckQuadrants(m_quadrants);
}

bool MCLPlatformParameters::Write(MSAXWriter& writer) const
{
    // The chain stops at the first failure, and the loop and the block below are then skipped.
    bool ok = TrevCL::WriteText(writer, "BuildReference", m_buildReference) &&
              TrevCL::WriteText(writer, "MachineID", m_machineId);
    for (int i = 0; ok && i < 3; ++i)
        ok = MCLSaxHelper::WriteLength(writer, kPlatform[i], m_platform[i]);
    if (ok)
    {
        ok = writer.WriteValue("PowderDoseFactor", m_powderDoseFactor, 17, false);
        ok = TrevCL::WriteElement(writer, "PreprocessSlices", m_preprocessSlices) && ok;
        ok = TrevCL::WriteElement(writer, "ScanOptimization", m_scanOptimization) && ok;
    }
    {
        // The two groups are written even after an earlier failure; calling Write before testing
        // ok ensures that, and ok still carries the failure to the caller.
        MSAXTagWriter element(writer, "PlatformProcessParameters");
        ok = m_postProcess.Write(writer) && ok;
    }
    {
        MSAXTagWriter element(writer, "QuadrantParameters");
        ok = m_quadrants.Write(writer) && ok;
    }
    return ok;
}
