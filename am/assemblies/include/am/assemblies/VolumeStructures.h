#pragma once

#include "am/assemblies/Shape.h"
#include "am/common/objects/ObjectPersistence.h"
#include "math/mathcore/MMPoint3d.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

class MStlBase;
class MStreamTextIn;
class MStreamTextOut;

namespace TrevAM
{

/// A porous or lattice fill of a component: a unit cell (the unit shape, usually cuboid lines) repeated
/// through the volume, with its size, placement, randomisation, border finish and combination with the
/// part. Lengths in internal units.
class VolumeStructure
{
public:
    enum ePostProcess : std::int32_t
    {
        NoPostProcess = 0,
        Intersect = 1,
        Subtract = 2,
        Trim = 3
    };
    enum BorderRougheningType : std::int32_t
    {
        Offset = 0,
        Extension = 1,
        None = 2
    };
    struct Randomization
    {
        MMPoint3d<double> Min; ///< lower random variation per axis, as fractions
        MMPoint3d<double> Max; ///< upper random variation per axis, as fractions
        bool operator==(Randomization const& o) const;
        bool operator!=(Randomization const& o) const { return !(*this == o); }
    };
    struct Border
    {
        BorderRougheningType RougheningType = None;
        double OffsetResolution = 1000.0;
        double MaxBound = 0.0;
        double MinBound = 0.0;
        std::vector<double> ProbabilityDensity;
        bool UseMaxExtension = false;
        double MaxExtension = 0.0;
        bool UseFilterByAngle = false;
        double MaxAngle = 0.0;
        bool operator==(Border const& o) const;
        bool operator!=(Border const& o) const { return !(*this == o); }
    };
    struct Overlap
    {
        MMPoint3d<double> Value; ///< overlap per axis
        bool operator==(Overlap const& o) const;
        bool operator!=(Overlap const& o) const { return !(*this == o); }
    };
    struct Positioning
    {
        MMPoint3d<double> Angles;                 ///< rotation of the grid about x, y, z (degrees)
        MMPoint3dIntegerTypes<long> Offset;       ///< shift of the grid
        MMPoint3dIntegerTypes<long> CellDistance; ///< distance between cells
        bool operator==(Positioning const& o) const;
        bool operator!=(Positioning const& o) const { return !(*this == o); }
    };

    /// Disabled, measured unit size, a unit shape with an own empty mesh, Trim.
    VolumeStructure();
    /// Copies every field; the unit mesh is duplicated, never shared.
    VolumeStructure(VolumeStructure const& other);
    VolumeStructure& operator=(VolumeStructure const& other);

    bool GetEnabled() const { return m_enabled; }
    /// Enabling gives a unit shape without a mesh an empty one.
    void SetEnabled(bool enabled);
    /// Disables the structure and changes nothing else.
    void Clear() { m_enabled = false; }
    /// The unit mesh's name (empty without a mesh).
    std::string GetName() const;
    /// The unit mesh (made first when missing) becomes a copy of `mesh`.
    void SetUnitShape(MStlBase const& mesh);
    /// Cell size along axis 0, 1, 2: the unit mesh's extent when UseUnitSize, else the stored size; 0.0
    /// for any other axis and for a measured size without a mesh.
    double GetUnitSize(int axis) const;
    /// Stores the size of axis 0, 1 or 2 (others ignored).
    void SetUnitSize(int axis, double size);
    /// Appends the "Porous Structure" lines of the component's property text.
    void AddPropertiesTo(std::ostringstream& out) const;

    bool m_enabled = false;
    bool m_useUnitSize = true;
    Shape m_unitShape;
    MMPoint3d<double> m_size;
    Randomization m_randomization;
    Border m_border;
    Overlap m_overlap;
    Positioning m_positioning;
    ePostProcess m_modePostProcess = Trim;
};

/// The volume structures of a component, persisted as "VolumeStructure" elements and in undo records.
class VolumeStructures : public ISAXPersist, public IUndoPersistRead, public IUndoPersistWrite
{
public:
    VolumeStructures() = default;
    ~VolumeStructures() override;
    VolumeStructures(VolumeStructures const&) = delete;
    VolumeStructures& operator=(VolumeStructures const&) = delete;

    /// A new default structure, owned by the list.
    VolumeStructure* AddVolumeStructure();
    /// Removes that very structure (nothing when it is not in the list).
    void RemoveVolumeStructure(VolumeStructure& structure);
    void Clear() { _Clear(); }
    void _Clear();
    /// Replaces the list by copies of the other's structures.
    void CopyFrom(VolumeStructures const& other);
    std::vector<boost::shared_ptr<VolumeStructure>> const& GetVolumeStructures() const
    {
        return m_structures;
    }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

protected:
    /// A count larger than the rest of the file can hold is a format error (false, the list emptied).
    bool _ReadFileIO() override;
    bool _WriteFileIO() const override;

private:
    std::vector<boost::shared_ptr<VolumeStructure>> m_structures;
};

/// The text conversions of the persisted structure.
namespace VolumeStructureSaxConverter
{
std::string PostProcessModeToString(VolumeStructure::ePostProcess const& mode);
VolumeStructure::ePostProcess StringToPostProcessMode(std::string const& text);
std::string BorderRougheningToString(VolumeStructure::BorderRougheningType type);
VolumeStructure::BorderRougheningType StringToBorderRoughening(std::string const& text);
/// The values in %g form separated by single blanks; empty for an empty vector.
std::string VectorToString(std::vector<double> const& values);
/// Splits at runs of blanks and converts each piece strictly. False, `values` holding the pieces converted
/// before the bad one, when a piece is not a number (also for a leading or trailing blank).
bool StringToVector(std::vector<double>& values, std::string const& text);
} // namespace VolumeStructureSaxConverter

/// Writes one "VolumeStructure" element's content or one undo record.
class VolumeStructureSaxWrite : public ISAXPersistHelper, public IUndoPersistWrite
{
public:
    explicit VolumeStructureSaxWrite(VolumeStructure const* structure) : m_structure(structure) {}
    bool Write(MSAXWriter& writer) const override;

protected:
    bool _WriteFileIO() const override;

private:
    VolumeStructure const* m_structure;
};

/// Reads one "VolumeStructure" element or one undo record.
class VolumeStructureSaxRead : public ISAXPersistHelper, public IUndoPersistRead
{
public:
    explicit VolumeStructureSaxRead(VolumeStructure* structure) : m_structure(structure) {}
    /// Throws TrevSDK::FileIO::MSAXError::MGenericRead for a "ProbabilityDensity" that is not a list of
    /// numbers.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

protected:
    bool _ReadFileIO() override;

private:
    VolumeStructure* m_structure;
};

/// The cuboid-lines text of a mesh's graph edges: one "       [ x ; y ; z ] : [ x ; y ; z ]" line per edge,
/// in millimetres. Coordinates must lie within the signed 32-bit range of internal units.
void WriteCuboidLinesToStream(VolumeStructure const& structure, std::ostringstream& out);
/// Writes the mesh's cuboid lines to `path`, atomically. False when a coordinate is outside the signed
/// 32-bit range of internal units (nothing written) or when the file cannot be written; the target keeps
/// what it held then.
bool WriteCuboidLinesToFile(MStlBase const& mesh, std::string const& path);
/// The shared writer; false (stream unchanged) when a coordinate is outside the carried range.
template <class Stream> bool _WriteCuboidLinesToStream(MStlBase const& mesh, Stream& out);
/// Replaces the unit mesh by a point at the origin, named after the path, with one graph holding the
/// segments of the file. False when the file cannot be opened or a coordinate read lies outside the
/// signed 32-bit range of internal units (the segments before it are kept).
bool ReadCuboidLinesFromFile(VolumeStructure& structure, std::string const& path);

} // namespace TrevAM

/// The element text of 3D points: the three coordinates through the structured-file text stream.
MStreamTextOut& operator<<(MStreamTextOut& out, MMPoint3d<double> const& point);
MStreamTextOut& operator<<(MStreamTextOut& out, MMPoint3dIntegerTypes<long> const& point);
MStreamTextIn& operator>>(MStreamTextIn& in, MMPoint3d<double>& point);
MStreamTextIn& operator>>(MStreamTextIn& in, MMPoint3dIntegerTypes<long>& point);
