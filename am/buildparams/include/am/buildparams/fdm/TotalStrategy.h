#pragma once

#include "am/buildparams/fdm/ParametersGCode.h"
#include "am/buildparams/fdm/ParametersProcess.h"
#include "am/buildparams/fdm/ParametersResolution.h"
#include "am/buildparams/fdm/ParametersSupportAndRaft.h"
#include "am/buildparams/fdm/ParametersToolpathPart.h"

namespace GenericBuildParametersFDM
{

/// The generic FDM strategy: everything the toolpath and G-code stages need to
/// know about one build or one part. A plain value tree: copyable, comparable
/// field by field (doubles by exact value). A default-constructed strategy
/// carries every default, with distances computed from millimetres with the
/// process-wide internal unit at the time it is made.
class TotalStrategy
{
public:
    TotalStrategy() = default;
    TotalStrategy(TotalStrategy const&) = default;
    TotalStrategy(TotalStrategy&&) = default;
    TotalStrategy& operator=(TotalStrategy const&) = default;
    TotalStrategy& operator=(TotalStrategy&&) = default;
    virtual ~TotalStrategy() = default;

    bool operator==(TotalStrategy const&) const = default;

    /// G-code texts.
    ParametersGeneral General;
    /// Material, nozzles and process switches.
    ParametersProcessAndMaterial ProcessAndMaterial;
    /// Layer thickness, wire width, contour accuracy.
    ParametersResolution Resolution;
    /// Perimeters, skins, infill, order and start points.
    ParametersToolpathPart ToolpathPart;
    /// Support, raft, brim and skirt.
    ParametersSupportAndRaft SupportAndRaft;
};

} // namespace GenericBuildParametersFDM
