#include "am/buildparams/generic/ParametersSlicing.h"

#include "SaxValues.h"

#include "fileio/sax/MSAXTagWriter.h"
#include "slices/slicedata/M2DSliceSax.h"

namespace GenericBuildParameters
{

namespace
{
char const* const kTypes[] = {"Below", "Symmetric", "Above"};
char const* const kTypesEffective[] = {"Top", "Middle", "Bottom"};

bool IsGroup(std::string const& tag)
{
    return tag == "ZRange" || tag == "Options" || tag == "Fixing" || tag == "Filtering" || tag == "Advanced";
}

bool IsSubGroup(std::string const& tag, std::string const& parent)
{
    return (parent == "Fixing" && (tag == "GapFill" || tag == "Unify")) ||
           (parent == "Filtering" && (tag == "ContourFilter" || tag == "PointReduction"));
}

bool IsGroupOrSubGroup(std::string const& name)
{
    return IsGroup(name) || name == "GapFill" || name == "Unify" || name == "ContourFilter" || name == "PointReduction";
}
} // namespace

ParametersSlicing::Options::Options() : trianglesToContoursMinimalWidth(SaxValues::DefaultLength(0.01)) {}

ParametersSlicing::PointReduction::PointReduction() : tolerance(SaxValues::DefaultLength(0.001)) {}

bool ParametersSlicing::operator==(ParametersSlicing const& other) const
{
    return Type == other.Type && TypeEffective == other.TypeEffective && Thickness == other.Thickness;
}

bool ParametersSlicingSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    ParametersSlicing& p = *m_parameters;
    if (tag == "SliceThickness")
        return _ReadDistance(reader, p.Thickness);
    std::string const parent = SaxValues::Parent(reader);
    if (IsGroup(tag) || IsSubGroup(tag, parent))
        return true;
    if (parent == "ZRange")
    {
        if (tag == "EnableZRangeMin")
            return SaxValues::Read(reader, p.advanced.enableZRangeMin);
        if (tag == "ZRangeMin")
            return _ReadDistance(reader, p.advanced.zRangeMin);
        if (tag == "EnableZRangeMax")
            return SaxValues::Read(reader, p.advanced.enableZRangeMax);
        if (tag == "ZRangeMax")
            return _ReadDistance(reader, p.advanced.zRangeMax);
    }
    else if (parent == "Options")
    {
        if (tag == "EdgesToVectors")
            return SaxValues::Read(reader, p.options.edgesToVectors);
        if (tag == "TrianglesToContours")
            return SaxValues::Read(reader, p.options.trianglesToContours);
        if (tag == "TrianglesToContoursMinimalWidth")
            return _ReadDistance(reader, p.options.trianglesToContoursMinimalWidth);
    }
    else if (parent == "GapFill" || parent == "Fixing")
    {
        // The gap-filling values may also stand directly in the fixing group.
        if (tag == "Enabled")
            return SaxValues::Read(reader, p.fixing.gapFill.enabled);
        if (tag == "MaxGapSize")
            return _ReadDistance(reader, p.fixing.gapFill.distance);
    }
    else if (parent == "Unify")
    {
        if (tag == "Enabled")
            return SaxValues::Read(reader, p.fixing.unify.enabled);
        if (tag == "MergeGap")
            return _ReadDistance(reader, p.fixing.unify.distance);
    }
    else if (parent == "ContourFilter")
    {
        ParametersSlicing::ContourFilter& f = p.filtering.contourFilter;
        if (tag == "Enabled")
            return SaxValues::Read(reader, f.enabled);
        if (tag == "MinLengthOuterClosed")
            return _ReadDistance(reader, f.minLengthOuterClosed);
        if (tag == "MinLengthInnerClosed")
            return _ReadDistance(reader, f.minLengthInnerClosed);
        if (tag == "MinLengthOpen")
            return _ReadDistance(reader, f.minLengthOpen);
    }
    else if (parent == "PointReduction")
    {
        if (tag == "Enabled")
            return SaxValues::Read(reader, p.filtering.pointReduction.enabled);
        if (tag == "Tolerance")
            return _ReadDistance(reader, p.filtering.pointReduction.tolerance);
    }
    else if (parent == "Advanced")
    {
        if (tag == "AbortOnOutOfbounds")
            return SaxValues::Read(reader, p.advanced.abortOnOutOfBounds);
    }
    if (tag == "BeamCompensation")
        return _ReadDistance(reader, p.beamCompensation);
    if (IsGroupOrSubGroup(parent))
        return false;
    // "Type", "TypeEffective" and "Thickness" of the z-area information.
    MSax2DSliceZAreaTypeInfo zArea(&p);
    return zArea.HandleTag(tag, reader);
}

bool ParametersSlicingSax::Write(MSAXWriter& writer) const
{
    ParametersSlicing const& p = *m_parameters;
    bool ok = WriteDistanceValue(writer, "SliceThickness", p.Thickness);
    {
        MSAXTagWriter group(writer, "ZRange");
        ok = SaxValues::WriteElement(writer, "EnableZRangeMin", p.advanced.enableZRangeMin) && ok;
        ok = WriteDistanceValue(writer, "ZRangeMin", p.advanced.zRangeMin) && ok;
        ok = SaxValues::WriteElement(writer, "EnableZRangeMax", p.advanced.enableZRangeMax) && ok;
        ok = WriteDistanceValue(writer, "ZRangeMax", p.advanced.zRangeMax) && ok;
    }
    if (p.Type >= 0 && p.Type <= 2)
        ok = SaxValues::WriteText(writer, "Type", kTypes[p.Type]) && ok;
    if (p.TypeEffective >= 0 && p.TypeEffective <= 2)
        ok = SaxValues::WriteText(writer, "TypeEffective", kTypesEffective[p.TypeEffective]) && ok;
    ok = WriteDistanceValue(writer, "BeamCompensation", p.beamCompensation) && ok;
    {
        MSAXTagWriter group(writer, "Options");
        ok = SaxValues::WriteElement(writer, "EdgesToVectors", p.options.edgesToVectors) && ok;
        ok = SaxValues::WriteElement(writer, "TrianglesToContours", p.options.trianglesToContours) && ok;
        ok = WriteDistanceValue(writer, "TrianglesToContoursMinimalWidth", p.options.trianglesToContoursMinimalWidth) && ok;
    }
    {
        MSAXTagWriter group(writer, "Fixing");
        {
            MSAXTagWriter sub(writer, "GapFill");
            ok = SaxValues::WriteElement(writer, "Enabled", p.fixing.gapFill.enabled) && ok;
            ok = WriteDistanceValue(writer, "MaxGapSize", p.fixing.gapFill.distance) && ok;
        }
        MSAXTagWriter sub(writer, "Unify");
        ok = SaxValues::WriteElement(writer, "Enabled", p.fixing.unify.enabled) && ok;
        ok = WriteDistanceValue(writer, "MergeGap", p.fixing.unify.distance) && ok;
    }
    {
        MSAXTagWriter group(writer, "Filtering");
        {
            ParametersSlicing::ContourFilter const& f = p.filtering.contourFilter;
            MSAXTagWriter sub(writer, "ContourFilter");
            ok = SaxValues::WriteElement(writer, "Enabled", f.enabled) && ok;
            ok = WriteDistanceValue(writer, "MinLengthOuterClosed", f.minLengthOuterClosed) && ok;
            ok = WriteDistanceValue(writer, "MinLengthInnerClosed", f.minLengthInnerClosed) && ok;
            ok = WriteDistanceValue(writer, "MinLengthOpen", f.minLengthOpen) && ok;
        }
        MSAXTagWriter sub(writer, "PointReduction");
        ok = SaxValues::WriteElement(writer, "Enabled", p.filtering.pointReduction.enabled) && ok;
        ok = WriteDistanceValue(writer, "Tolerance", p.filtering.pointReduction.tolerance) && ok;
    }
    MSAXTagWriter group(writer, "Advanced");
    return SaxValues::WriteElement(writer, "AbortOnOutOfbounds", p.advanced.abortOnOutOfBounds) && ok;
}

} // namespace GenericBuildParameters
