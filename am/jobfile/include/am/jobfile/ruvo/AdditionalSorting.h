#pragma once

// The per-layer scan-order sorting of RUVO jobs: the operator interface, the creators a job keeps in its
// sorting parameters, and the quad and super-AGF operators over the shared gas-flow sorting.

#include "am/jobfile/buildjob/FamilySorting.h"

namespace TrevAM
{
namespace RUVO
{

using AdditionalSortingParameters = TrevAM::BuildJob::AdditionalSortingParameters;

using AdditionalSorting = TrevAM::BuildJob::FamilySorting<&TrevAM::BuildJob::GasFlowRules::Ruvo>;
using IRuvoAdditionalSorting = AdditionalSorting::ISorting;
using IAdditionalSortingCreator = AdditionalSorting::ICreator;
using RUVOQuadSortingOperator = AdditionalSorting::QuadOperator;
using RUVOSuperAGFSortingOperator = AdditionalSorting::SuperAGFOperator;
using QuadSortingCreator = AdditionalSorting::QuadCreator;
using SuperAGFSortingCreator = AdditionalSorting::SuperAGFCreator;

} // namespace RUVO
} // namespace TrevAM
