#include "am/buildparams/generic/ParametersSlicing.h"

#include "SaxValues.h"

#include "fileio/sax/MSAXTagWriter.h"

namespace GenericBuildParameters
{

bool ParametersPreSlicing::operator==(ParametersPreSlicing const& other) const
{
    return scaling.x == other.scaling.x && scaling.y == other.scaling.y && scaling.z == other.scaling.z;
}

bool ParametersPreSlicingSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Scaling" || tag == "ScalingZ")
        return true;
    std::string const parent = SaxValues::Parent(reader);
    ParametersPreSlicing::Scaling& scaling = m_parameters->scaling;
    if (parent == "Scaling")
    {
        if (tag == "ScaleCenter")
        {
            std::string const text = SaxValues::Text(reader);
            if (text == "Origin")
                scaling.scaleCenter = 0;
            else if (text == "CenterOfPart")
                scaling.scaleCenter = 1;
            return true;
        }
        if (tag == "X")
            return SaxValues::Read(reader, scaling.x);
        if (tag == "Y")
            return SaxValues::Read(reader, scaling.y);
        if (tag == "Z")
            return SaxValues::Read(reader, scaling.z);
        return tag == "Cubic";
    }
    if (parent == "ScalingZ" && tag == "FactorSquare")
        return SaxValues::Read(reader, scaling.scalingZ.factorSquare);
    return false;
}

bool ParametersPreSlicingSax::Write(MSAXWriter& writer) const
{
    ParametersPreSlicing::Scaling const& scaling = m_parameters->scaling;
    MSAXTagWriter group(writer, "Scaling");
    bool ok = true;
    if (scaling.scaleCenter == 0)
        ok = SaxValues::WriteText(writer, "ScaleCenter", "Origin");
    else if (scaling.scaleCenter == 1)
        ok = SaxValues::WriteText(writer, "ScaleCenter", "CenterOfPart");
    ok = SaxValues::WriteFixed(writer, "X", scaling.x, 4) && ok;
    ok = SaxValues::WriteFixed(writer, "Y", scaling.y, 4) && ok;
    ok = SaxValues::WriteFixed(writer, "Z", scaling.z, 4) && ok;
    MSAXTagWriter squared(writer, "ScalingZ");
    return SaxValues::WriteFixed(writer, "FactorSquare", scaling.scalingZ.factorSquare, 4) && ok;
}

} // namespace GenericBuildParameters
