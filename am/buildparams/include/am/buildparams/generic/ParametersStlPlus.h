#pragma once
// The geometry preparation of a part before it is sliced for a stereolithography family: how it is
// combined with others, graph resolution, surface textures, an optional unit-cell volume structure and
// two advanced shape options, with their element handlers. Distances in internal units.

#include "am/buildparams/SaxUnitHelper.h"

#include "am/common/properties/FileContent.h"
#include "fileio/sax/ISAXPersist.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GenericBuildParameters
{

class ParametersStlPlus
{
public:
    enum eBoolean : std::int32_t
    {
        Unite = 0,
        Subtract = 1,
        Intersect = 2
    };

    struct Graphs
    {
        std::int64_t beamThickness = 0;
        std::int64_t accuracy = 0;
    };

    struct Texture
    {
        Texture();
        /// All six fields equal.
        bool operator==(Texture const&) const = default;

        std::string name;
        std::int64_t black = 0;
        std::int64_t white = 0;
        std::int64_t maxError = 0;      ///< 0.1 mm
        std::int64_t minEdgeLength = 0; ///< 0.001 mm
        std::int64_t zoneWidth = 0;     ///< 5 mm
    };

    struct VolumeStructure
    {
        bool enabled = false;
        /// The embedded unit-cell file; copies share its bytes.
        TrevAM::FileContent unitCell;
    };

    struct AdvancedShapeOptions
    {
        std::int64_t thickness2D = 0;
        std::int64_t overlap2D = 0;
    };

    virtual ~ParametersStlPlus() = default;

    /// Equal texture lists (same length, equal textures in order); no other field takes part.
    bool operator==(ParametersStlPlus const& other) const { return textures == other.textures; }

    struct Graphs graphs;
    eBoolean booleanType = Unite;
    std::vector<Texture> textures;
    struct VolumeStructure volumeStructure;
    struct AdvancedShapeOptions advancedShapeOptions;
};

/// "Unite", "Subtract", "Intersect"; an empty text for any other value.
std::string ConvertToSaxString(ParametersStlPlus::eBoolean const& value);
/// Subtract for "Subtract", Intersect for "Intersect", Unite for anything else (exact comparison).
ParametersStlPlus::eBoolean ConvertFromSaxString(std::string const& text);

/// "BooleanType", "Graphs", "Textures" (one "Texture" each), "VolumeStructure" (with the embedded unit
/// cell), "AdvancedShapeOptions". Taking the handler empties the texture list; a texture equal to the
/// one read before it is dropped. Write is false when a distance could not be written.
class ParametersStlPlusSax : public ISAXPersistHelper, public SaxUnitHelper
{
public:
    /// The set is not owned and must outlive the handler.
    ParametersStlPlusSax(ParametersStlPlus* parameters, Units units)
        : SaxUnitHelper(units), m_parameters(parameters)
    {
    }

    void SetDefaults() override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void HandleEndTag(std::string const& tag) override;
    bool Write(MSAXWriter& writer) const override;

private:
    ParametersStlPlus* m_parameters;
};

/// "Thickness2D", "Overlap2D"; taking the handler sets both to 0.
class ParametersStlPlusAdvancedShapeOptionsSax : public ISAXPersistHelper, public SaxUnitHelper
{
public:
    ParametersStlPlusAdvancedShapeOptionsSax(ParametersStlPlus::AdvancedShapeOptions* options, Units units)
        : SaxUnitHelper(units), m_options(options)
    {
    }

    void SetDefaults() override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    ParametersStlPlus::AdvancedShapeOptions* m_options;
};

} // namespace GenericBuildParameters
