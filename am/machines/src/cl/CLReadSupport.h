#pragma once

#include <string>

class MSAXReader;
class MCLHatchingParameters;
class MCLIslandParameters;
class MCLQuadrantParameters;
class MCLSliceParameters;

// What the Concept Laser readers share: the error of a value that cannot be taken, and the checks of
// the values that later divide or bound loops of the slicing, run once their record has been read.
namespace TrevCL
{

// Throws a reading error of the structured-file persistence: "Concept Laser parameters: "<element>"
// (in "<parent>") <problem>".
[[noreturn]] void ThrowBadValue(MSAXReader& reader, std::string const& problem);
// The same for a named element (a check after its record was read).
[[noreturn]] void ThrowBadValue(std::string const& element, std::string const& problem);

// Each throws the error above, naming the first element whose value is not above 0 while it is used.
void CheckHatching(MCLHatchingParameters const& hatching);   // distance, while hatching is on
void CheckIslands(MCLIslandParameters const& islands);       // both sizes and the edge, while islands are on
void CheckQuadrants(MCLQuadrantParameters const& quadrants); // both sizes, while quadrants are on
void CheckSlices(MCLSliceParameters const& slices);          // both thicknesses

} // namespace TrevCL
