#pragma once
// Element handlers of the support, raft, brim and skirt branch of the FDM strategy format.

#include "am/buildparams/GenericSaxHandler.h"
#include "am/buildparams/SaxUnitHelper.h"
#include "am/buildparams/fdm/ParametersSupportAndRaft.h"

namespace GenericBuildParametersFDM
{

/// "Support", "AdhesionStrategy", "Brim", "Raft", "Skirt". The adhesion strategy is stored by name
/// ("None", "Brim", "Raft"); reading it also switches the raft and the brim on or off to match, and
/// a text that names no strategy sets "None".
class ParametersSupportAndRaftSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    /// The record is not owned and must outlive the handler.
    ParametersSupportAndRaftSax(ParametersSupportAndRaft* target, GenericBuildParameters::Units units);

private:
    ParametersSupportAndRaft* m_target;
};

/// "Enabled", "AngleTreshold", "DistanceToPart", "XYExtension", "LineDistance", "Offset", "LineAngle",
/// "AddBorder", "DraftAngle", "SmallAreaThreshold", "ExtrusionVolume", "ExtrusionPerimeter", "Roof".
class ParametersSupportSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersSupportSax(struct ParametersSupportAndRaft::Support* target,
                         GenericBuildParameters::Units units);

private:
    struct ParametersSupportAndRaft::Support* m_target;
};

/// "Enabled", "Gap", "NumLayers", "LineDistance", "Extrusion".
class ParametersSupportRoofSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersSupportRoofSax(struct ParametersSupportAndRaft::Support::Roof* target,
                             GenericBuildParameters::Units units);

private:
    struct ParametersSupportAndRaft::Support::Roof* m_target;
};

/// "Base", "NumFollowing", "Following", "FinalRaftLayerTemperature", "ExtraToPart". The raft's switch
/// has no element: the adhesion strategy sets it.
class ParametersRaftSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersRaftSax(struct ParametersSupportAndRaft::Raft* target, GenericBuildParameters::Units units);

private:
    struct ParametersSupportAndRaft::Raft* m_target;
};

/// "Extension", "Thickness", "LineDistance", "LineAngle", "Extrusion".
class ParametersRaftInstanceSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersRaftInstanceSax(ParametersSupportAndRaft::Raft::Instance* target,
                              GenericBuildParameters::Units units);

private:
    ParametersSupportAndRaft::Raft::Instance* m_target;
};

/// "Contours", "Extrusion". The brim's switch has no element: the adhesion strategy sets it.
class ParametersBrimSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersBrimSax(struct ParametersSupportAndRaft::Brim* target, GenericBuildParameters::Units units);

private:
    struct ParametersSupportAndRaft::Brim* m_target;
};

/// "Enabled", "Extension", "Extrusion".
class ParametersSkirtSax : public GenericBuildParameters::GenericSaxHandler
{
public:
    ParametersSkirtSax(struct ParametersSupportAndRaft::Skirt* target, GenericBuildParameters::Units units);

private:
    struct ParametersSupportAndRaft::Skirt* m_target;
};

} // namespace GenericBuildParametersFDM
