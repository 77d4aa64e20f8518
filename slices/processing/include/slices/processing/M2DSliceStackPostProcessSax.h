#pragma once
// The structured-file form of the post-processing parameters and of a machine's scan areas, written as
// the content of an element the caller opens. Lengths travel in the file's own unit: the factor is the
// number of internal units per file unit (1.0 internal units, 10000.0 millimetres, 254000.0 inches).
//
// Reading throws TrevSDK::FileIO::MSAXError::MGenericRead, naming the element, for a number that does not
// parse, is not finite, leaves the 64-bit range after scaling, or a count above MaxFileCount. An element
// with empty text leaves its field as it is; unknown elements are skipped.

#include "slices/processing/M2DSliceGridSplitParameters.h"
#include "slices/processing/M2DSliceStackPostProcessParameters.h"
#include "slices/processing/ParametersScanAreas.h"

#include "fileio/sax/ISAXPersist.h"

#include <cstdint>
#include <string>

namespace M2DSliceStackPostProcess
{
// Largest count a file may give for a number of borders, skin layers, fill contours or border to keep.
inline constexpr std::uint64_t MaxFileCount = 10000;

// The length factor shared by every persistence class of the parameters.
class ISaxDistanceUnitHelper
{
public:
    explicit ISaxDistanceUnitHelper(double const& factor) : m_factor(factor) {}
    virtual ~ISaxDistanceUnitHelper() = default;
    double GetFactor() const { return m_factor; }

protected:
    // Writes the element `tag` holding length / factor with `precision` digits (after the point when
    // `fixed`); false when the writer failed.
    bool _WriteDistanceValue(MSAXWriter& writer, char const* tag, std::int64_t length, int precision = 4,
                             bool fixed = true) const;
    // Reads the current element's text as a number of file units into `length` (times the factor,
    // truncated toward zero). False, `length` unchanged, for an empty text; throws for a bad one.
    bool _ReadDistanceValue(MSAXReader& reader, std::int64_t& length) const;

    double m_factor;
};

// The whole parameter record as the content of the caller's element ("Borders", "Hatching", "SkinFills",
// "IncrementalHatching", "Pattern", "VectorSorting", "VectorBlockMerging", then one "Core3d" per core set).
// The record is not owned and must outlive the reader's parse. Reading adds to the border offsets and the
// inside-out steps of the record and replaces its core sets and its sorting order.
class ParametersSax : public ISAXPersistHelper, public ISaxDistanceUnitHelper
{
public:
    ParametersSax(Parameters* parameters, double const& factor);
    // Empties the core sets (the reader calls it when the object takes over an element).
    void SetDefaults() override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    // False when a write failed.
    bool Write(MSAXWriter& writer) const override;

private:
    Parameters* m_parameters;
};

// A machine's scan-area split as the content of the caller's element: "ScanAreas" with one "SplitX" per x
// boundary and then one "SplitY" per y boundary, each holding "Coordinate" and "Overlap" (lengths).
// Reading "ScanAreas" replaces both boundary lists.
class MachineConfigurationSax : public ISAXPersistHelper, public ISaxDistanceUnitHelper
{
public:
    MachineConfigurationSax(ParametersScanAreas* parameters, double const& factor);
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    ParametersScanAreas* m_parameters;
};

// "Rectangular", "Diamond", "Hexagonal", "Stripe", "StripeHexagons", "StripeSquares", "StripeBricks";
// "Rectangular" for a value outside them.
std::string GetStringFromPatternShape(M2DSliceGridSplitParameters::MShape shape);
// The shape of one of those names; Rectangular for any other text.
M2DSliceGridSplitParameters::MShape GetPatternShapeFromString(std::string const& text);
} // namespace M2DSliceStackPostProcess
