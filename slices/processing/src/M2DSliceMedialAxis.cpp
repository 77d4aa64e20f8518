#include "slices/processing/M2DSliceMedialAxis.h"

namespace M2DSliceMedialAxis
{
MedialAxisInfo::MedialAxisInfo()
{
    graph.GetMaskOwner().RegisterMask(&pointValues);
    graph.GetMaskOwner().RegisterMask(&lineLinks);
}

MedialAxisInfo::~MedialAxisInfo()
{
    graph.GetMaskOwner().UnregisterMask(&lineLinks);
    graph.GetMaskOwner().UnregisterMask(&pointValues);
}
} // namespace M2DSliceMedialAxis
