#pragma once

class ISource2DSlices;
class M2DSliceStack;

namespace M2DSliceStackUtilities
{
// Gives `stack` the source's slice parameters, slice IO parameters and properties, where it has them.
void CopySourceSettings(ISource2DSlices const& source, M2DSliceStack& stack);
} // namespace M2DSliceStackUtilities
