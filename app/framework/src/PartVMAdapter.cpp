#include "app/framework/PartVMAdapter.h"

#include <string>

namespace
{

std::string CountText(std::optional<PartInfo::Quality> const& quality, std::uint64_t PartInfo::Quality::*count)
{
    return quality ? std::to_string((*quality).*count) : std::string("?");
}

int ReadPrintColor(Part const& part)
{
    if (!part.GetVisualizationMode().PreviewModeEnabled())
        return 0;
    switch (part.GetPrintInfo().nozzleIndex)
    {
    case 0:
        return 1;
    case 1:
        return 2;
    default:
        return 0;
    }
}

bool WritePrintColor(Part& part, int value)
{
    part.SetVisualizationModeEnabled(VisualizationMode::VM_PrintPreview, value != 0);
    if (value >= 0 && value <= 2)
    {
        PartInfo::PrintInfo print = part.GetPrintInfo();
        print.nozzleIndex = value == 2 ? 1 : 0;
        part.UpdatePrintInfo(print);
    }
    return true;
}

} // namespace

PartVMAdapter::PartVMAdapter()
{
    using Dimension = PartInfo::Dimension;
    auto const extent = [this](char const* name, Dimension PartInfo::*axis, float Dimension::*bound)
    { _AddPropertyGetter(name, [axis, bound](Part const& part) { return part.GetPartInfo().*axis.*bound; }); };
    auto const delta = [this](char const* name, Dimension PartInfo::*axis)
    {
        _AddPropertyGetter(name,
                           [axis](Part const& part)
                           {
                               Dimension const d = part.GetPartInfo().*axis;
                               return d.max - d.min;
                           });
    };
    auto const count = [this](char const* name, std::uint64_t PartInfo::Quality::*field)
    {
        _AddPropertyGetter(name, [field](Part const& part) { return CountText(part.GetPartInfo().quality, field); });
    };

    _AddPropertyGetter("m_number_of_triangles",
                       [](Part const& part) { return static_cast<unsigned long>(part.GetNumberOfTriangles()); });
    _AddPropertyGetter("m_number_of_vertices",
                       [](Part const& part) { return static_cast<unsigned long>(part.GetNumberOfVertices()); });
    _BindDataMethods("is_selected", &Part::GetIsSelected, &Part::SetIsSelected);
    _BindDataMethods("is_visible", &Part::GetIsVisible, &Part::SetIsVisible);
    _BindDataMethods("name", &Part::GetName, &Part::SetName);
    _AddPropertyGetter("m_id", [](Part const& part) { return static_cast<unsigned long>(part.GetID()); });
    _BindDataMethods("m_color", &Part::GetColor, &Part::SetColor);
    _AddPropertyGetter("m_is_buildable",
                       [](Part const& part)
                       {
                           auto const quality = part.GetPartInfo().quality;
                           return quality.has_value() && quality->IsBuildable();
                       });
    _AddPropertyGetter("m_is_buildable_valid",
                       [](Part const& part) { return part.GetPartInfo().quality.has_value(); });
    extent("m_info_x_min", &PartInfo::x, &Dimension::min);
    extent("m_info_x_max", &PartInfo::x, &Dimension::max);
    delta("m_info_x_delta", &PartInfo::x);
    extent("m_info_y_min", &PartInfo::y, &Dimension::min);
    extent("m_info_y_max", &PartInfo::y, &Dimension::max);
    delta("m_info_y_delta", &PartInfo::y);
    extent("m_info_z_min", &PartInfo::z, &Dimension::min);
    extent("m_info_z_max", &PartInfo::z, &Dimension::max);
    delta("m_info_z_delta", &PartInfo::z);
    count("m_info_inv_normals", &PartInfo::Quality::invertedNormals);
    count("m_info_bad_edges", &PartInfo::Quality::badEdges);
    count("m_info_shells", &PartInfo::Quality::shells);
    _AddPropertyGetter("m_print_color", &ReadPrintColor);
    _AddPropertySetter<int>("m_print_color", &WritePrintColor);
    _AddPropertyGetter("m_oversize", [](Part const& part) { return part.GetOversize(); });
}
