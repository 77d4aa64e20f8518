/*
 * Holds the settings of porous structures and the list that owns them: comparison, copying, size
 * lookup and a text report. Each structure has a unit shape whose mesh may be missing, so the
 * methods that need the mesh either create it or return an empty result. The list copies by adding
 * default entries and assigning the source's values to them.
 */
#include "am/assemblies/VolumeStructures.h"

#include "EntryLists.h"

#include "am/common/objects/Units.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>

namespace TrevAM
{

namespace
{

// Compares exactly, with no tolerance: 0.1 + 0.2 and 0.3 count as different, and a NaN makes a
// point unequal even to itself.
bool Equal(MMPoint3d<double> const& a, MMPoint3d<double> const& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool Equal(MMPoint3dIntegerTypes<long> const& a, MMPoint3dIntegerTypes<long> const& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The convert callback is applied to each coordinate, so one layout serves angles, lengths and
// percentages.
template <class P, class F> void WriteTriple(std::ostringstream& out, P const& p, F&& convert)
{
    out << convert(p.x) << " , " << convert(p.y) << " , " << convert(p.z);
}

} // namespace

bool VolumeStructure::Randomization::operator==(Randomization const& o) const
{
    return Equal(Min, o.Min) && Equal(Max, o.Max);
}

// Limits count even while their switch is off: two borders that differ only in MaxExtension are
// unequal although UseMaxExtension is false in both.
bool VolumeStructure::Border::operator==(Border const& o) const
{
    return RougheningType == o.RougheningType && OffsetResolution == o.OffsetResolution &&
           MaxBound == o.MaxBound && MinBound == o.MinBound && ProbabilityDensity == o.ProbabilityDensity &&
           UseMaxExtension == o.UseMaxExtension && MaxExtension == o.MaxExtension &&
           UseFilterByAngle == o.UseFilterByAngle && MaxAngle == o.MaxAngle;
}

bool VolumeStructure::Overlap::operator==(Overlap const& o) const
{
    return Equal(Value, o.Value);
}

bool VolumeStructure::Positioning::operator==(Positioning const& o) const
{
    return Equal(Angles, o.Angles) && Equal(Offset, o.Offset) && Equal(CellDistance, o.CellDistance);
}

VolumeStructure::VolumeStructure() : m_unitShape(true, false) {}

// Builds a default structure and then assigns, so operator= is the one place that lists the
// members to copy. A new member has to be added there, or copies will keep its default.
VolumeStructure::VolumeStructure(VolumeStructure const& other) : VolumeStructure()
{
    *this = other;
}

VolumeStructure& VolumeStructure::operator=(VolumeStructure const& other)
{
    if (this == &other)
        return *this;
    m_enabled = other.m_enabled;
    m_useUnitSize = other.m_useUnitSize;
    m_unitShape = other.m_unitShape;
    m_size = other.m_size;
    m_randomization = other.m_randomization;
    m_border = other.m_border;
    m_overlap = other.m_overlap;
    m_positioning = other.m_positioning;
    m_modePostProcess = other.m_modePostProcess;
    return *this;
}

// Enabling makes sure that there is a mesh, at first a new one from InitStl. Disabling keeps the
// mesh, so the unit shape is still there when the structure is enabled again.
void VolumeStructure::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (enabled && m_unitShape.GetStl() == nullptr)
        m_unitShape.InitStl();
}

std::string VolumeStructure::GetName() const
{
    MStlBase const* mesh = m_unitShape.GetStl();
    return mesh != nullptr ? std::string(mesh->GetName()) : std::string();
}

void VolumeStructure::SetUnitShape(MStlBase const& mesh)
{
    if (m_unitShape.GetStl() == nullptr)
        m_unitShape.InitStl();
    m_unitShape.GetStl()->Copy(mesh, nullptr);
}

// With m_useUnitSize set, the size is measured on the unit mesh; otherwise the stored m_size is
// returned. An axis outside 0 to 2, or a mesh without extremes, gives 0, so callers must be ready
// for 0 before they divide.
double VolumeStructure::GetUnitSize(int axis) const
{
    if (axis < 0 || axis > 2)
        return 0.0;
    if (!m_useUnitSize)
        return m_size[axis];
    std::int64_t e[6] = {};
    if (!m_unitShape.GetExtremes(e[0], e[1], e[2], e[3], e[4], e[5]))
        return 0.0;
    // The extremes are used as pairs of minimum and maximum per axis. Axis 1 takes e[3] - e[2], so
    // extremes of -500 and 1500 give 2000.
    return static_cast<double>(e[2 * axis + 1] - e[2 * axis]);
}

// Ignores an axis outside 0 to 2. The value is stored even while m_useUnitSize is set, but
// GetUnitSize returns it only once that flag is off.
void VolumeStructure::SetUnitSize(int axis, double size)
{
    if (axis >= 0 && axis <= 2)
        m_size[axis] = size;
}

void VolumeStructure::AddPropertiesTo(std::ostringstream& out) const
{
    std::string const unit = Units::GetDistanceUnitString();
    out << "----------------------------------------------\n";
    out << "Porous Structure         : \"" << GetName() << "\"\n";
    out << "  - Cuboid lines         : \n";
    WriteCuboidLinesToStream(*this, out);
    out << "  - Rotation             :      [ ";
    WriteTriple(out, m_positioning.Angles, [](double v) { return v; });
    out << " ] \xC2\xB0\n";
    out << "  - Offset               :      [ ";
    WriteTriple(out, m_positioning.Offset,
                [](long v) { return Units::ConvertToUserUnits(static_cast<double>(v)); });
    out << " ] " << unit << "\n";
    out << "  - Randomization        : min: [ ";
    // Randomization is held as a fraction and shown as a percentage, so 0.25 is printed as 25.
    WriteTriple(out, m_randomization.Min, [](double v) { return v * 100.0; });
    out << " ] %\n";
    out << "  -                      : max: [ ";
    WriteTriple(out, m_randomization.Max, [](double v) { return v * 100.0; });
    out << " ] %\n";
}

VolumeStructures::~VolumeStructures()
{
    _Clear();
}

// The list holds the new structure and the caller gets a plain pointer, valid while the entry
// stays in the list; adding further entries does not move it.
VolumeStructure* VolumeStructures::AddVolumeStructure()
{
    m_structures.push_back(boost::shared_ptr<VolumeStructure>(new VolumeStructure()));
    return m_structures.back().get();
}

void VolumeStructures::RemoveVolumeStructure(VolumeStructure& structure)
{
    EntryLists::Remove(m_structures, structure);
}

void VolumeStructures::_Clear()
{
    m_structures.clear();
}

void VolumeStructures::CopyFrom(VolumeStructures const& other)
{
    // Copying a list onto itself would otherwise clear the entries before they could be copied.
    if (&other == this)
        return;
    _Clear();
    for (auto const& structure : other.m_structures)
        *AddVolumeStructure() = *structure;
}

} // namespace TrevAM
