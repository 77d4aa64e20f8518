#pragma once
// Translations of a generic FDM strategy into the parameter records of the stages that do the work:
// slice-stack post-processing (part, support, raft, brim, skirt), the support-volume operator and the
// G-code settings. Each function writes only the target fields it names; every other field keeps its
// value. The strategy is never changed.

#include "am/buildparams/fdm/TotalStrategy.h"
#include "am/buildparams/gcode/GCodeParameters.h"
#include "am/buildparams/generic/ParametersHatching.h"

#include "slices/processing/M2DSliceStackOperatorSupportVolume.h"

namespace GenericBuildParametersFDM
{

/// Borders, thin walls, infill (hatching for the plain infill, a stripe pattern otherwise; neither
/// for an infill line distance of 0, a part without infill), skins, accuracy and sorting of a part.
void CreateHatchParametersForPart(GenericBuildParameters::ParametersHatching& hatching,
                                  TotalStrategy& strategy);
/// The support: one optional border, a stripe pattern and, with a roof, an upper skin.
void CreateHatchParametersForSupport(GenericBuildParameters::ParametersHatching& hatching,
                                     TotalStrategy& strategy);
/// A raft layer: the following layers' settings when `following` is set, else the base layer's.
void CreateHatchParametersForRaft(GenericBuildParameters::ParametersHatching& hatching,
                                  TotalStrategy& strategy, bool following);
/// The brim: one border at one wire width, sorted by region.
void CreateHatchParametersForBrim(GenericBuildParameters::ParametersHatching& hatching,
                                  TotalStrategy& strategy);
/// The skirt: one border at 5000 internal units.
void CreateHatchParametersForSkirt(GenericBuildParameters::ParametersHatching& hatching,
                                   TotalStrategy& strategy);
/// Vector sorting of a part: input-based, by region, start points by the relocation mode, and the
/// order of the vector types by the order flags.
void CreateVectorSortingParametersPart(GenericBuildParameters::ParametersHatching& hatching,
                                       TotalStrategy& strategy);
/// The same as CreateVectorSortingParametersPart.
void CreateVectorSortingParametersSupport(GenericBuildParameters::ParametersHatching& hatching,
                                          TotalStrategy& strategy);
/// Draft and overhang angles, distance to the part, XY extension and the smallest area (square
/// millimetres to square internal units).
void CreateSupportVolumeParameters(M2DSliceStackOperatorSupportVolume::Parameters& parameters,
                                   TotalStrategy& strategy);

/// Feed rates of every kind of toolpath, copied (the strategy holds mm per minute).
void ConvertSpeeds(TotalStrategy const& strategy, GCodeParameters::Speeds& speeds);
/// Extrusion factors of every kind of toolpath, per cent; the spare entry is not written.
void ConvertExtrusions(TotalStrategy const& strategy, GCodeParameters::Extrusions& extrusions);
/// Z offsets of every kind of toolpath, millimetres.
void ConvertZOffsets(TotalStrategy const& strategy, GCodeParameters::ZOffsets& offsets);
/// The G-code settings of the build: init(), first layers, the three nozzles (sizes in millimetres),
/// custom codes, per-layer and tool-switch codes, the three records, layer height, temperatures,
/// raft, brim, skirt and the minimal layer time.
void CreateGCodeProfile(GCodeParameters& gcode, TotalStrategy& strategy);

} // namespace GenericBuildParametersFDM
