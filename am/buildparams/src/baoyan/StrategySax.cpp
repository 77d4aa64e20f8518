/*
 * Maps Baoyan strategies, each made of platform, slicing and toolpath parts, to XML and back. Two
 * layouts are read: the present one keeps whole strategies below Shortcuts, while the older one
 * has Slicing, Hatching and Platform groups that each hold one part of the default and of named
 * profiles. The database handler picks the layout by tag and pushes a handler for the strategy or
 * the part, which then receives the nested elements. Writing uses the Shortcuts layout alone.
 */
#include "am/buildparams/baoyan/ParameterDatabaseSax.h"

#include "../generic/SaxValues.h"

#include "am/buildparams/NamedProfiles.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"

namespace BaoyanBuildParameters
{

using namespace GenericBuildParameters;

// Takes the first-layer group itself and passes other elements to the generic slicing handler.
bool ParametersSlicingSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "FirstLayerHeight")
        return true;
    if (SaxValues::Parent(reader) == "FirstLayerHeight")
    {
        if (tag == "FirstLayerPercentage")
            return SaxValues::Read(reader, m_target->firstLayerHeight.FirstLayerPercentage);
        if (tag == "FirstNumLayers")
            return SaxValues::Read(reader, m_target->firstLayerHeight.FirstNumLayers);
        // Unknown children of the group stop here, so the generic handler cannot mistake them for
        // its own.
        return false;
    }
    return m_generic.HandleTag(tag, reader);
}

bool ParametersSlicingSax::Write(MSAXWriter& writer) const
{
    m_generic.Write(writer);
    MSAXTagWriter group(writer, "FirstLayerHeight");
    writer.WriteValue("FirstLayerPercentage", m_target->firstLayerHeight.FirstLayerPercentage, 8, false);
    SaxValues::WriteElement(writer, "FirstNumLayers", m_target->firstLayerHeight.FirstNumLayers);
    return true;
}

// Handles the two Baoyan groups by parent, since a name like "Enabled" says nothing without it.
// Elements outside them go to the generic toolpath handler.
bool ParametersToolpathSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "SortingOrder" || tag == "VectorFilter")
        return true;
    std::string const parent = SaxValues::Parent(reader);
    if (parent == "SortingOrder")
        return tag == "InfillsFirst" && SaxValues::Read(reader, m_target->sortingOrder.InfillsFirst);
    if (parent == "VectorFilter")
    {
        if (tag == "Enabled")
            return SaxValues::Read(reader, m_target->vectorFilter.Enabled);
        if (tag == "FilterLength")
            return ReadDistanceValue(reader, m_target->vectorFilter.FilterLength);
        return false;
    }
    return m_generic.HandleTag(tag, reader);
}

bool ParametersToolpathSax::Write(MSAXWriter& writer) const
{
    {
        // The block closes this element before VectorFilter opens; without it the second group
        // would be nested in the first, and HandleTag would see a different structure.
        MSAXTagWriter group(writer, "SortingOrder");
        SaxValues::WriteElement(writer, "InfillsFirst", m_target->sortingOrder.InfillsFirst);
    }
    {
        MSAXTagWriter group(writer, "VectorFilter");
        SaxValues::WriteElement(writer, "Enabled", m_target->vectorFilter.Enabled);
        WriteDistanceValue(writer, "FilterLength", m_target->vectorFilter.FilterLength);
    }
    return m_generic.Write(writer);
}

// Each part gets its own handler for the nested elements. A tag that names none of the three parts
// is tried as a platform element through m_platform.
bool TotalStrategySax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Platform")
        reader.PushTagHandlerHelper(new ParametersPlatformSax(&m_target->Platform, m_units));
    else if (tag == "Slicing")
        reader.PushTagHandlerHelper(new ParametersSlicingSax(&m_target->Slicing, m_units));
    else if (tag == "ToolPath")
        reader.PushTagHandlerHelper(new ParametersToolpathSax(&m_target->ToolPath, m_units));
    else
        return m_platform.HandleTag(tag, reader);
    return true;
}

// Uses the same three tags that HandleTag recognises, each wrapped around the output of its part's
// handler.
bool TotalStrategySax::Write(MSAXWriter& writer) const
{
    {
        MSAXTagWriter group(writer, "Platform");
        ParametersPlatformSax(&m_target->Platform, m_units).Write(writer);
    }
    {
        MSAXTagWriter group(writer, "Slicing");
        ParametersSlicingSax(&m_target->Slicing, m_units).Write(writer);
    }
    MSAXTagWriter group(writer, "ToolPath");
    ParametersToolpathSax(&m_target->ToolPath, m_units).Write(writer);
    return true;
}

namespace
{

using StrategiesSax = NamedProfilesSax<TotalStrategy, TotalStrategySax>;

// The part of `strategy` that an older-layout group holds, with its handler.
ISAXPersistHelper* PartHandler(std::string const& group, TotalStrategy& strategy, Units units)
{
    // "Hatching" is the older name for what is now written as "ToolPath". Platform is the
    // fallthrough, so callers must first check the group with IsOlderGroup.
    if (group == "Slicing")
        return new ParametersSlicingSax(&strategy.Slicing, units);
    if (group == "Hatching")
        return new ParametersToolpathSax(&strategy.ToolPath, units);
    return new ParametersPlatformSax(&strategy.Platform, units);
}

bool IsOlderGroup(std::string const& tag)
{
    return tag == "Slicing" || tag == "Hatching" || tag == "Platform";
}

} // namespace

bool ParameterDatabaseSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Shortcuts")
    {
        // Named profiles already in the database are dropped first, so those from the file replace
        // them instead of mixing with them.
        m_target->Strategies.GetProfiles().clear();
        reader.PushTagHandlerHelper(
            new StrategiesSax(&m_target->Strategies, m_units, "Profile",
                              m_reference != nullptr ? &m_reference->Strategies : nullptr));
        return true;
    }
    // In the older layout the group element is just a container. Its Default and Profile children
    // arrive later with the group as parent, and that parent selects the part to fill.
    if (IsOlderGroup(tag))
        return true;
    std::string const parent = SaxValues::Parent(reader);
    if (!IsOlderGroup(parent))
        return false;
    if (tag == "Default")
    {
        reader.PushTagHandlerHelper(PartHandler(parent, m_target->Strategies.GetDefaultProfile(), m_units));
        return true;
    }
    if (tag != "Profile")
        return false;
    std::string const name = reader._GetAttribute("Name");
    // A missing name or a null lookup result leaves the element unhandled. One strategy is filled
    // in pieces: "Profile" entries with the same name below Slicing, Hatching and Platform each
    // supply their part.
    NamedProfile<TotalStrategy>* profile =
        name.empty() ? nullptr : m_target->Strategies.GetProfile(name, false);
    if (profile == nullptr)
        return false;
    reader.PushTagHandlerHelper(PartHandler(parent, *profile, m_units));
    return true;
}

bool ParameterDatabaseSax::Write(MSAXWriter& writer) const
{
    MSAXTagWriter group(writer, "Shortcuts");
    StrategiesSax(&m_target->Strategies, m_units, "Profile").Write(writer);
    return true;
}

// Records which layout tags occur, at whatever depth. The flags stay set once seen, so order does
// not matter, and returning false throughout means no element is claimed or read.
bool ParameterDatabaseSaxTypeCheck::HandleTag(std::string const& tag, MSAXReader& reader)
{
    (void)reader;
    m_shortcuts = m_shortcuts || tag == "Shortcuts";
    m_slicing = m_slicing || tag == "Slicing";
    m_hatching = m_hatching || tag == "Hatching";
    m_platform = m_platform || tag == "Platform";
    return false;
}

} // namespace BaoyanBuildParameters
