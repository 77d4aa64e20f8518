#pragma once
// The strategy read as operator parameters: post-processing parameters of part, support, raft, brim and
// skirt toolpaths, support-volume parameters and the G-code settings. This library keeps its own
// minimal forms of these conversions, named as the build-parameter library will name them, until that
// library provides them; the steps of the build call them only through this header.

#include "am/buildparams/fdm/TotalStrategy.h"
#include "am/buildparams/gcode/GCodeParameters.h"
#include "am/buildparams/generic/ParametersHatching.h"
#include "slices/processing/M2DSliceStackOperatorSupportVolume.h"

namespace FDMProcessing::StrategyConversions
{
using GenericBuildParametersFDM::TotalStrategy;

/// Perimeters (count, spacing from the perimeter offset, half a wire width in), infill from the volume
/// line distance and angle, no skins.
void CreateHatchParametersForPart(GenericBuildParameters::ParametersHatching& parameters, TotalStrategy const& strategy);
/// One border when `AddBorder`, hatching at the support line distance and angle.
void CreateHatchParametersForSupport(GenericBuildParameters::ParametersHatching& parameters, TotalStrategy const& strategy);
/// No borders; hatching at the raft layer's line distance and angle (`following` picks the layer).
GenericBuildParameters::ParametersHatching CreateHatchParametersForRaft(TotalStrategy const& strategy, bool following);
/// One border with border offset `WireWidthDefault`, no hatching.
GenericBuildParameters::ParametersHatching CreateHatchParametersForBrim(TotalStrategy const& strategy);
/// One border with border offset 0.5 mm, no hatching.
GenericBuildParameters::ParametersHatching CreateHatchParametersForSkirt(TotalStrategy const& strategy);
/// Platform height 0; overhang and draft angle, distance to the part, XY extension and the smallest
/// area (square millimetres to square internal units) from `SupportRaft`/`Support`.
void CreateSupportVolumeParameters(M2DSliceStackOperatorSupportVolume::Parameters& parameters,
                                   TotalStrategy const& strategy);

/// Layer height, first layers, raft, brim and skirt switches and heights, final raft temperature.
void CreateGCodeProfile(GCodeParameters& parameters, TotalStrategy const& strategy);
GCodeParameters::Speeds ConvertSpeeds(TotalStrategy const& strategy);
GCodeParameters::Extrusions ConvertExtrusions(TotalStrategy const& strategy);
GCodeParameters::ZOffsets ConvertZOffsets(TotalStrategy const& strategy);

} // namespace FDMProcessing::StrategyConversions
