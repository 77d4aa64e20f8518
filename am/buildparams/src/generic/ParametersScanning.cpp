#include "am/buildparams/generic/ParametersScanning.h"

#include "SaxValues.h"

#include "fileio/sax/MSAXTagWriter.h"

namespace GenericBuildParameters
{

namespace
{

using Area = ParametersScanning::ParametersScanArea;
using Sax = ParametersScanningSax;

struct AreaValue
{
    char const* element;
    double Area::*field;
};

// In the order of writing; the last two only when set.
AreaValue const kAreaValues[] = {
    {"ScaleFactorX", &Area::scaleFactorX},
    {"ScaleFactorY", &Area::scaleFactorY},
    {"OverCureBorder", &Area::overCureBorder},
    {"OverCureBorderDown", &Area::overCureBorderDown},
    {"OverCureBorderUp", &Area::overCureBorderUp},
    {"OverCureHatching", &Area::overCureHatching},
    {"OverCureHatchingDown", &Area::overCureHatchingDown},
    {"OverCureHatchingUp", &Area::overCureHatchingUp},
    {"LaserPower", &Area::laserPower},
    {"LaserFocus", &Area::laserFocus},
};
constexpr std::size_t kAlwaysWritten = 8;

struct KindGroup
{
    char const* element;
    std::size_t kind;
};

KindGroup const kKindGroups[] = {
    {Sax::BORDER, ParametersScanning::BorderContour},
    {Sax::FILLCONTOUR, ParametersScanning::FillContour},
    {Sax::HATCHING, ParametersScanning::Hatching},
    {Sax::UPSKIN, ParametersScanning::UpSkin},
    {Sax::EXTERNAL_SUPPORT, ParametersScanning::ExternalSupport},
};

KindGroup const* FindKindGroup(std::string const& tag)
{
    for (KindGroup const& group : kKindGroups)
        if (tag == group.element)
            return &group;
    return nullptr;
}

bool ReadScanValue(std::string const& tag, MSAXReader& reader, ParametersScanning::ScanParameters& p)
{
    if (tag == Sax::LASERINDEX)
        return SaxValues::Read(reader, p.laserIndex);
    if (tag == Sax::SPEED)
        return SaxValues::Read(reader, p.speed);
    if (tag == Sax::FOCUS)
        return SaxValues::Read(reader, p.focus);
    if (tag == Sax::POWER)
        return SaxValues::Read(reader, p.power);
    if (tag == Sax::POINTDISTANCE)
        return SaxValues::Read(reader, p.pointDistance);
    if (tag == Sax::EXPOSURETIME)
        return SaxValues::Read(reader, p.exposureTime);
    return false;
}

bool WriteScanValues(MSAXWriter& writer, ParametersScanning::ScanParameters const& p)
{
    bool ok = SaxValues::WriteElement(writer, Sax::LASERINDEX, static_cast<long>(p.laserIndex));
    ok = SaxValues::WriteFixed(writer, Sax::SPEED, p.speed, 5) && ok;
    ok = SaxValues::WriteFixed(writer, Sax::FOCUS, p.focus, 5) && ok;
    ok = SaxValues::WriteFixed(writer, Sax::POWER, p.power, 5) && ok;
    ok = SaxValues::WriteElement(writer, Sax::POINTDISTANCE, static_cast<long>(p.pointDistance)) && ok;
    return SaxValues::WriteElement(writer, Sax::EXPOSURETIME, static_cast<long>(p.exposureTime)) && ok;
}

} // namespace

bool ParametersScanningSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    ParametersScanning& p = *m_parameters;
    if (tag == "ScanAreas")
    {
        p.scanAreas.clear();
        return true;
    }
    if (tag == "AreaParameters")
    {
        p.scanAreas.emplace_back();
        return true;
    }
    if (tag == SCANPARAMETERS)
    {
        p.scanParameters = ParametersScanning::ScanParameterSet();
        return true;
    }
    std::string const parent = SaxValues::Parent(reader);
    if (parent == SCANPARAMETERS && (tag == OFFSETS || FindKindGroup(tag) != nullptr))
        return true;
    if (parent == "AreaParameters" && !p.scanAreas.empty())
    {
        for (AreaValue const& value : kAreaValues)
            if (tag == value.element)
                return SaxValues::Read(reader, p.scanAreas.back().*value.field);
        return false;
    }
    if (parent == OFFSETS)
    {
        if (tag == POWER_OFFSET)
            return SaxValues::Read(reader, p.scanParameters.offsets.powerMultiplier);
        if (tag == SPEED_OFFSET)
            return SaxValues::Read(reader, p.scanParameters.offsets.speedMultiplier);
        return false;
    }
    // A kind group counts only inside "ScanParameters".
    if (KindGroup const* group = FindKindGroup(parent); group != nullptr && reader.GetParentTag(2) == SCANPARAMETERS)
        return ReadScanValue(tag, reader, p.scanParameters.kinds[group->kind]);
    return false;
}

bool ParametersScanningSax::Write(MSAXWriter& writer) const
{
    ParametersScanning const& p = *m_parameters;
    bool ok = true;
    {
        MSAXTagWriter areas(writer, "ScanAreas");
        for (Area const& area : p.scanAreas)
        {
            MSAXTagWriter element(writer, "AreaParameters");
            for (std::size_t i = 0; i < std::size(kAreaValues); ++i)
            {
                double const value = area.*kAreaValues[i].field;
                if (i < kAlwaysWritten || value != -1)
                    ok = SaxValues::WriteFixed(writer, kAreaValues[i].element, value, 5) && ok;
            }
        }
    }
    MSAXTagWriter set(writer, SCANPARAMETERS);
    {
        MSAXTagWriter offsets(writer, OFFSETS);
        ok = SaxValues::WriteFixed(writer, POWER_OFFSET, p.scanParameters.offsets.powerMultiplier, 2) && ok;
        ok = SaxValues::WriteFixed(writer, SPEED_OFFSET, p.scanParameters.offsets.speedMultiplier, 2) && ok;
    }
    for (KindGroup const& group : kKindGroups)
    {
        MSAXTagWriter element(writer, group.element);
        ok = WriteScanValues(writer, p.scanParameters.kinds[group.kind]) && ok;
    }
    return ok;
}

} // namespace GenericBuildParameters
