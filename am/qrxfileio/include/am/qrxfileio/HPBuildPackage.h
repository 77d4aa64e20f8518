#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

class ISource2DSlices;

namespace TrevAM
{
class PartInstance;
class Platform;
class UniquePart;
} // namespace TrevAM

/// A build platform as a build package for HP printers: a zip archive with the build ticket
/// "Build/Build.xml", and per sliced unique part an SVG file of its layers, a model ticket and an
/// empty thumbnail.
namespace HP
{

namespace Properties
{
/// A double property of a unique part that overrides its model ticket's slice height (mm).
extern std::string const SliceThickness; ///< "HPProcessor.SliceThickness"
} // namespace Properties

/// A braced 38-character GUID text without its braces; any other text unchanged.
std::string ConvertIDString(std::string const& text);

class ModelTicket
{
public:
    explicit ModelTicket(TrevAM::UniquePart* part);

    TrevAM::UniquePart* part;
    std::string name;
    /// The file stem of the part's SVG and ticket in the archive: a safe base name, unique in the
    /// package.
    std::string fileStem;
    std::string model_id;
    std::string unit = "mm";
    std::string designer;
    std::string copyright;
    std::string model_format = "image/hp3d+svg";
    std::string model_format_version = "1.0.0.0";
    double model_slice_height = 0.1;
};

class BuildPackage;

class BuildTicket
{
public:
    struct Part
    {
        std::string part_id;
        std::string model;
        std::string model_ticket;
        std::string thumbnail;
        std::string model_xform_2D;
    };

    BuildTicket(BuildPackage* package, TrevAM::Platform* platform);

    Part const* GetRelatedPart(TrevAM::PartInstance const* instance) const;

    /// Millimetres; must be set positive before the package is written.
    double layer_thickness = 0.0;
    std::string build_id = "SomeID";
    std::string unit = "mm";
    std::vector<std::string> materials{"HP_PA12"};
    std::vector<Part> parts;

private:
    friend class BuildPackage;
    BuildPackage* m_package;
    TrevAM::Platform* m_platform;
    std::map<TrevAM::PartInstance const*, std::size_t> m_partIndices;
};

class BuildPackage
{
public:
    /// Fills the tickets from the platform; empty without one.
    explicit BuildPackage(TrevAM::Platform* platform);

    BuildTicket& GetBuildTicket() { return m_buildTicket; }
    BuildTicket const& GetBuildTicket() const { return m_buildTicket; }
    ModelTicket const* GetRelatedModelTicket(TrevAM::UniquePart const* part) const;
    std::vector<ModelTicket> const& GetModelTickets() const { return m_modelTickets; }

private:
    TrevAM::Platform* m_platform;
    std::vector<ModelTicket> m_modelTickets;
    BuildTicket m_buildTicket;
    std::map<TrevAM::UniquePart const*, std::size_t> m_modelIndices;
};

class BuildPackageWrite
{
public:
    struct Options
    {
        std::string path;
    };

    BuildPackageWrite(BuildPackage const* package, Options const& options);
    /// Writes the archive in a working folder of its own under the temporary folder and moves it
    /// to the path when complete. False, the target untouched, when the layer thickness is not
    /// positive and finite, or a ticket, layer file or entry cannot be written (for example a
    /// coordinate beyond 32-bit internal units).
    bool Write();

private:
    BuildPackage const* m_package;
    Options m_options;
};

struct SVG_WriteOptions
{
    bool inkscape = true;
    float pageWidth = 200.0f;
    float pageHeight = 300.0f;
};

/// Writes the slices as an SVG document with one "g" per slice and one "polygon" per contour
/// (millimetres). False when the file cannot be written or a coordinate does not fit in 32 bits.
bool WriteSVGFile(std::string const& path, ISource2DSlices const& slices, SVG_WriteOptions const& options);

} // namespace HP
