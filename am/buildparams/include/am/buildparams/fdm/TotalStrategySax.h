#pragma once
// The element handler of a whole FDM strategy: "GeneralFDM", "ProcessAndMaterial", "Resolution",
// "ToolpathPart", "SupportRaft" inside an element that its owner opens. A build project stores its
// strategies with Units::Internal; a strategy document of its own (root "FDMParameters") uses
// Units::Millimeter.

#include "am/buildparams/GenericSaxHandler.h"
#include "am/buildparams/SaxUnitHelper.h"
#include "am/buildparams/fdm/TotalStrategy.h"

namespace GenericBuildParametersFDM
{

class TotalStrategySax : public GenericBuildParameters::GenericSaxHandler
{
public:
    /// Builds the handlers of the whole tree at once, all with `units`. The strategy is not owned and
    /// must outlive the handler. Reading: push it as the handler of the element that holds the
    /// strategy; writing: open that element and call Write.
    TotalStrategySax(TotalStrategy* strategy, GenericBuildParameters::Units units);

private:
    TotalStrategy* m_target;
};

} // namespace GenericBuildParametersFDM
