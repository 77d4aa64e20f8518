// The parameter set: its named sets and its elements.
#include "am/machines/cl/MCLParameters.h"

#include "CLReadSupport.h"
#include "CLWriteSupport.h"

#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"

namespace
{
// Removes the named set; the current-set pointer lets go of it first when it points there.
template <typename Map, typename Value> void EraseNamed(Map& named, std::string const& name, Value*& current)
{
    // Entries of a std::map keep their address while others are added or removed, so the
    // current-set pointer is at risk only when its own entry goes. An unknown name changes
    // nothing.
    auto const found = named.find(name);
    if (found == named.end())
        return;
    if (current == &found->second)
        current = nullptr;
    named.erase(found);
}
} // namespace

// The two current-set pointers are not copied, as they may point into the maps of the other
// object. The ISAXReference base also starts afresh instead of taking over the other's state.
MCLParameters::MCLParameters(MCLParameters const& other)
    : ISAXReference(), ISAXPersist(), m_name(other.m_name), m_fileSizeLimit(other.m_fileSizeLimit),
      m_slice(other.m_slice), m_platform(other.m_platform), m_tracing(other.m_tracing),
      m_namedScanning(other.m_namedScanning), m_namedPostProcess(other.m_namedPostProcess),
      m_defaultScanning(other.m_defaultScanning)
{
}

MCLParameters& MCLParameters::operator=(MCLParameters const& other)
{
    if (this != &other)
    {
        m_name = other.m_name;
        m_fileSizeLimit = other.m_fileSizeLimit;
        m_slice = other.m_slice;
        m_platform = other.m_platform;
        m_tracing = other.m_tracing;
        m_namedScanning = other.m_namedScanning;
        m_namedPostProcess = other.m_namedPostProcess;
        m_defaultScanning = other.m_defaultScanning;
    }
    // Assigning the maps may destroy or reuse the entries these pointed to, so the selection is
    // dropped. This happens on self-assignment too, and a set must be selected again afterwards.
    m_currentScanning = nullptr;
    m_currentPostProcess = nullptr;
    return *this;
}

// The current selection takes no part: two objects with equal values are equal whichever set is
// selected.
bool MCLParameters::operator==(MCLParameters const& other) const
{
    return m_name == other.m_name && m_fileSizeLimit == other.m_fileSizeLimit && m_slice == other.m_slice &&
           m_platform == other.m_platform && m_tracing == other.m_tracing &&
           m_namedScanning == other.m_namedScanning && m_namedPostProcess == other.m_namedPostProcess &&
           m_defaultScanning == other.m_defaultScanning;
}

// The lookup also selects the set that HandleTag fills next. Without create, an unknown name
// returns null and clears the selection.
MCLScanningParameters* MCLParameters::GetComponentScanningParameters(std::string const& name, bool create)
{
    auto found = m_namedScanning.find(name);
    if (found == m_namedScanning.end() && create)
        found = m_namedScanning.emplace(name, MCLScanningParameters()).first;
    m_currentScanning = found == m_namedScanning.end() ? nullptr : &found->second;
    return m_currentScanning;
}

MCLScanningParameters const* MCLParameters::GetComponentScanningParameters(std::string const& name) const
{
    auto const found = m_namedScanning.find(name);
    return found == m_namedScanning.end() ? nullptr : &found->second;
}

void MCLParameters::RemoveComponentScanningParameters(std::string const& name)
{
    EraseNamed(m_namedScanning, name, m_currentScanning);
}

// An unknown name that is not created falls back to the platform's set, so the result is not null,
// unlike for scanning sets. Changing values through the pointer then changes the platform's own
// set.
MCLPostProcessParameters* MCLParameters::GetComponentPostProcessParameters(std::string const& name, bool create)
{
    auto found = m_namedPostProcess.find(name);
    if (found == m_namedPostProcess.end() && create)
        found = m_namedPostProcess.emplace(name, MCLPostProcessParameters()).first;
    m_currentPostProcess =
        found == m_namedPostProcess.end() ? &m_platform.GetPostProcessParameters() : &found->second;
    return m_currentPostProcess;
}

// Same fallback as above, but the selection stays as it is.
MCLPostProcessParameters const* MCLParameters::GetComponentPostProcessParameters(std::string const& name) const
{
    auto const found = m_namedPostProcess.find(name);
    return found == m_namedPostProcess.end() ? &m_platform.GetPostProcessParameters() : &found->second;
}

// Afterwards a lookup of this name without create gives the platform's set again.
void MCLParameters::RemoveComponentPostProcessParameters(std::string const& name)
{
    EraseNamed(m_namedPostProcess, name, m_currentPostProcess);
}

// Names are appended in key order without clearing the list first. The default set is held outside
// the map and so is not listed.
void MCLParameters::GetAvailableScanningParameters(std::vector<std::string>& names) const
{
    for (auto const& entry : m_namedScanning)
        names.push_back(entry.first);
}

void MCLParameters::GetAvailablePostProcessParameters(std::vector<std::string>& names) const
{
    for (auto const& entry : m_namedPostProcess)
        names.push_back(entry.first);
}

bool MCLParameters::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "CL:CLParameterFile")
        return true;
    if (tag == "FileSizeLimit")
    {
        // A failed read returns before the range check, so no error is thrown for a value that was
        // not read.
        if (!reader.ReadValue(m_fileSizeLimit))
            return false;
        // The slicing starts a new layer file each time this many MiB are written.
        if (m_fileSizeLimit <= 0)
            TrevCL::ThrowBadValue(reader, "must be above 0, not " + std::to_string(m_fileSizeLimit));
        return true;
    }
    if (tag == "ParametersName")
    {
        reader.ReadValue(m_name);
        return true;
    }
    ISAXPersistBase* nested = nullptr;
    if (tag == "SliceParameters")
        nested = &m_slice;
    else if (tag == "PlatformParameters")
        nested = &m_platform;
    else if (tag == "TracingParameters")
        nested = &m_tracing;
    else if (tag == "ComponentProcessParametersDefault")
        nested = &m_defaultScanning;
    if (nested != nullptr)
    {
        // The nested record now receives its own elements, so they do not pass through this
        // method.
        reader.PushTagHandler(nested);
        return true;
    }
    // Taken without a new handler: the children arrive here and are recognised by their parent.
    if (tag == "ParameterSet")
        return true;
    // Level 0 is the element being read, level 1 the one around it.
    std::string const parent = reader.GetParentTag(1);
    if (parent == "ParameterSet")
    {
        if (tag == "Name")
        {
            // The name decides which set the following elements fill, so it must come before them.
            // "Default" selects the built-in set; any other name selects its entry, created on
            // first use. A name that appears twice continues the same set, and values not given
            // again stay.
            std::string name;
            reader.ReadValue(name);
            if (name == "Default")
                m_currentScanning = &m_defaultScanning;
            else
                GetComponentScanningParameters(name, true);
            return true;
        }
        // With no set selected the element is not handed to a set, and falls through to the tests
        // below.
        if (m_currentScanning != nullptr)
            return m_currentScanning->HandleTag(tag, reader);
    }
    if (tag == "ComponentPostProcessParameters")
        return true;
    if (tag == "Parameters" && parent == "ComponentPostProcessParameters")
        return true;
    if (parent == "Parameters")
    {
        if (tag == "Name")
        {
            // As with scanning sets, the name comes first: it creates or finds the set that takes
            // the elements after it.
            std::string name;
            reader.ReadValue(name);
            GetComponentPostProcessParameters(name, true);
            return true;
        }
        if (m_currentPostProcess != nullptr)
            return m_currentPostProcess->HandleTag(tag, reader);
    }
    return false;
}

void MCLParameters::HandleEndTag(std::string const& tag)
{
    if (tag == "ParameterSet")
    {
        // Dropping the selection keeps elements of the next "ParameterSet" that precede its name
        // out of the set just finished.
        m_currentScanning = nullptr;
        return;
    }
    // Both thicknesses are known only now, so the check waits for the end of the record; it throws
    // when one is not above 0.
    if (tag == "SliceParameters")
        TrevCL::CheckSlices(m_slice);
    // The set needs its end tags as well: the end of "BorderProcessParameters" is what makes it
    // copy the border values.
    if (m_currentScanning != nullptr)
        m_currentScanning->HandleEndTag(tag);
    // The nested records of a named post-processing set end here, as its elements came through here.
    if (m_currentPostProcess != nullptr && (tag == "IslandParameters" || tag == "HatchingParameters"))
        m_currentPostProcess->HandleEndTag(tag);
}

bool MCLParameters::Write(MSAXWriter& writer) const
{
    bool ok = TrevCL::WriteText(writer, "ParametersName", m_name);
    TrevCL::WriteElement(writer, "FileSizeLimit", m_fileSizeLimit);
    {
        MSAXTagWriter element(writer, "SliceParameters");
        ok = m_slice.Write(writer) && ok;
    }
    {
        MSAXTagWriter element(writer, "PlatformParameters");
        ok = m_platform.Write(writer) && ok;
    }
    {
        MSAXTagWriter element(writer, "TracingParameters");
        ok = m_tracing.Write(writer) && ok;
    }
    {
        // The default set is written like a named one. HandleTag recognises the name "Default" and
        // reads it back into the default set, not into the map.
        MSAXTagWriter element(writer, "ParameterSet");
        ok = TrevCL::WriteText(writer, "Name", "Default") && ok;
        ok = m_defaultScanning.Write(writer) && ok;
    }
    for (auto const& [name, set] : m_namedScanning)
    {
        // The name is written before the values because reading needs it to select the set.
        MSAXTagWriter element(writer, "ParameterSet");
        ok = TrevCL::WriteText(writer, "Name", name) && ok;
        set.Write(writer);
    }
    {
        // This element is written even when there are no named sets.
        MSAXTagWriter element(writer, "ComponentPostProcessParameters");
        for (auto const& [name, set] : m_namedPostProcess)
        {
            MSAXTagWriter parameters(writer, "Parameters");
            ok = TrevCL::WriteText(writer, "Name", name) && ok;
            ok = set.Write(writer) && ok;
        }
    }
    return ok;
}
