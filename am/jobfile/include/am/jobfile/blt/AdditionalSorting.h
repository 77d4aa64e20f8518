#pragma once

// The per-layer scan-order sorting of BLT jobs: the operator interface, the creators a job keeps in its
// sorting parameters, and the quad and super-AGF operators over the shared gas-flow sorting.

#include "am/jobfile/buildjob/FamilySorting.h"

namespace TrevAM
{
namespace BLT
{

using AdditionalSortingParameters = TrevAM::BuildJob::AdditionalSortingParameters;

using AdditionalSorting = TrevAM::BuildJob::FamilySorting<&TrevAM::BuildJob::GasFlowRules::Blt>;
using IBLTAdditionalSorting = AdditionalSorting::ISorting;
using IAdditionalSortingCreator = AdditionalSorting::ICreator;
using QuadSortingOperator = AdditionalSorting::QuadOperator;
using SuperAGFSortingOperator = AdditionalSorting::SuperAGFOperator;
using QuadSortingCreator = AdditionalSorting::QuadCreator;
using SuperAGFSortingCreator = AdditionalSorting::SuperAGFCreator;

} // namespace BLT
} // namespace TrevAM
