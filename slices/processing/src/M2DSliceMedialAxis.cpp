/*
 * Defines the constructor and destructor of MedialAxisInfo with their default behaviour.
 */
#include "slices/processing/M2DSliceMedialAxis.h"

namespace M2DSliceMedialAxis
{
MedialAxisInfo::MedialAxisInfo() = default;

MedialAxisInfo::~MedialAxisInfo() = default;
} // namespace M2DSliceMedialAxis
