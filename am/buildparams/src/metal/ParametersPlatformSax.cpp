/*
 * Moves the platform settings of a metal build between their record and a flat run of elements,
 * one per value. HandleTag takes one element at a time and stores its value in the record behind
 * m_platform, and Write puts the same record out again. The two are tied only by the tag strings,
 * so a field added or renamed in one needs the same change in the other. Reading goes by tag name
 * alone and does not depend on the order in which Write emits the elements.
 */
#include "am/buildparams/metal/ParametersPlatform.h"

#include "../generic/SaxValues.h"

namespace MetalBuildParameters
{

using namespace GenericBuildParameters;

// Returns true when the tag belongs to this record and false when it does not, so the result tells
// whether the tag is known, not whether its value was usable.
bool ParametersPlatformSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    ParametersPlatform& p = *m_platform;
    if (tag == "BuildOrder")
    {
        // A text other than the two known words leaves the stored order as it was, yet the tag
        // still counts as handled.
        std::string const text = SaxValues::Text(reader);
        if (text == "Platform")
            p.buildOrder.buildOrder = ParametersPlatform::BuildOrderParameters::Platform;
        else if (text == "Model")
            p.buildOrder.buildOrder = ParametersPlatform::BuildOrderParameters::Model;
        return true;
    }
    // Pairs each boolean tag with the address of its field. The table is built on every call
    // because the addresses point into the record that m_platform refers to at that moment.
    struct Flag
    {
        char const* tag;
        bool* field;
    } const flags[] = {
        {"GasflowEnabled", &p.gasflow.gasflowEnabled},
        {"SupportsFirst", &p.buildOrder.supportsFirst},
        {"Alternated", &p.buildOrder.alternated},
        {"EnableSupportSorting", &p.supportSorting.enableSupportSorting},
        {"SortSupportsGasflowBased", &p.supportSorting.sortSupportsGasflowBased},
        {"SortSupportsJumpOptimized", &p.supportSorting.sortSupportsJumpOptimized},
        {"EnableFileCompression", &p.output.enableFileCompression},
        {"EnableTrevQRX", &p.output.enableTrevQRX},
        {"TrevQRXPerPart", &p.output.trevQRXPerPart},
        {"GroupPartsSupportsOnly", &p.output.groupPartsSupportsOnly},
        {"KeepGroups", &p.output.keepGroups},
        {"EnableEstimations", &p.buildEstimation.enableEstimations},
    };
    for (Flag const& flag : flags)
        if (tag == flag.tag)
        {
            SaxValues::Read(reader, *flag.field);
            return true;
        }
    // Numeric fields have differing types and so cannot share the bool table; each goes through
    // its own call to Read.
    if (tag == "GasflowAngle")
        SaxValues::Read(reader, p.gasflow.gasflowAngle);
    else if (tag == "SupportJumpThreshold")
        SaxValues::Read(reader, p.supportSorting.supportJumpThreshold);
    else if (tag == "JumpSpeed")
        SaxValues::Read(reader, p.buildEstimation.jumpSpeed);
    else if (tag == "RecoatingTime")
        SaxValues::Read(reader, p.buildEstimation.recoatingTime);
    else
        return false;
    return true;
}

bool ParametersPlatformSax::Write(MSAXWriter& writer) const
{
    ParametersPlatform const& p = *m_platform;
    // Each later line puts the write before "&& ok", so an earlier failure never short-circuits a
    // later element. With the operands swapped, the first failure would suppress the rest of the
    // record.
    bool ok = SaxValues::WriteElement(writer, "GasflowEnabled", p.gasflow.gasflowEnabled);
    ok = SaxValues::WriteFixed(writer, "GasflowAngle", p.gasflow.gasflowAngle, 1) && ok;
    // An order that is neither Platform nor Model writes no element; reading such a file back then
    // leaves the order the record already had.
    if (p.buildOrder.buildOrder == ParametersPlatform::BuildOrderParameters::Platform)
        ok = SaxValues::WriteText(writer, "BuildOrder", "Platform") && ok;
    else if (p.buildOrder.buildOrder == ParametersPlatform::BuildOrderParameters::Model)
        ok = SaxValues::WriteText(writer, "BuildOrder", "Model") && ok;
    ok = SaxValues::WriteElement(writer, "SupportsFirst", p.buildOrder.supportsFirst) && ok;
    ok = SaxValues::WriteElement(writer, "Alternated", p.buildOrder.alternated) && ok;
    ok = SaxValues::WriteElement(writer, "EnableSupportSorting", p.supportSorting.enableSupportSorting) && ok;
    ok = SaxValues::WriteElement(writer, "SortSupportsGasflowBased",
                                 p.supportSorting.sortSupportsGasflowBased) &&
         ok;
    ok = SaxValues::WriteElement(writer, "SortSupportsJumpOptimized",
                                 p.supportSorting.sortSupportsJumpOptimized) &&
         ok;
    ok = SaxValues::WriteElement(writer, "SupportJumpThreshold", p.supportSorting.supportJumpThreshold) && ok;
    ok = SaxValues::WriteElement(writer, "EnableFileCompression", p.output.enableFileCompression) && ok;
    ok = SaxValues::WriteElement(writer, "EnableTrevQRX", p.output.enableTrevQRX) && ok;
    ok = SaxValues::WriteElement(writer, "TrevQRXPerPart", p.output.trevQRXPerPart) && ok;
    ok = SaxValues::WriteElement(writer, "GroupPartsSupportsOnly", p.output.groupPartsSupportsOnly) && ok;
    ok = SaxValues::WriteElement(writer, "KeepGroups", p.output.keepGroups) && ok;
    ok = SaxValues::WriteElement(writer, "EnableEstimations", p.buildEstimation.enableEstimations) && ok;
    ok = writer.WriteValue("JumpSpeed", p.buildEstimation.jumpSpeed, 17, false) && ok;
    return writer.WriteValue("RecoatingTime", p.buildEstimation.recoatingTime, 17, false) && ok;
}

} // namespace MetalBuildParameters
