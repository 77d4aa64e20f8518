/*
 * Turns unusable Concept Laser values into reading errors: the Check functions test a finished
 * record and stop at the first bad value, and both ThrowBadValue forms end in the same exception
 * type. The form with a reader takes the element's name from the reader's open tags; the other has
 * to be told it, as the record is complete by then.
 */
#include "CLReadSupport.h"

#include "am/machines/cl/MCLScanParameters.h"

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"

namespace TrevCL
{

void ThrowBadValue(MSAXReader& reader, std::string const& problem)
{
    std::string where = "\"" + reader.GetParentTag(0) + "\"";
    // The enclosing element is named only when there is one, so no empty pair of quotes appears.
    if (std::string const parent = reader.GetParentTag(1); !parent.empty())
        where += " (in \"" + parent + "\")";
    throw TrevSDK::FileIO::MSAXError::MGenericRead("Concept Laser parameters: " + where + " " + problem, 0);
}

void ThrowBadValue(std::string const& element, std::string const& problem)
{
    throw TrevSDK::FileIO::MSAXError::MGenericRead("Concept Laser parameters: \"" + element + "\" " + problem, 0);
}

namespace
{
void RequirePositive(long value, char const* element, char const* when)
{
    // Zero is refused like a negative value: a thickness of 0 gives "must be above 0, not 0".
    if (value <= 0)
        ThrowBadValue(element, std::string("must be above 0") + when + ", not " + std::to_string(value));
}
} // namespace

void CheckHatching(MCLHatchingParameters const& hatching)
{
    if (hatching.m_enabled)
        RequirePositive(hatching.m_distance, "HatchingDistance", " while hatching is on");
}

void CheckIslands(MCLIslandParameters const& islands)
{
    // Sizes of switched-off islands are not looked at, so a record with islands off may hold
    // zeros.
    if (!islands.m_enabled)
        return;
    RequirePositive(islands.m_sizeX, "IslandsSizeX", " while islands are on");
    RequirePositive(islands.m_sizeY, "IslandsSizeY", " while islands are on");
    RequirePositive(islands.m_edge, "IslandsSizeEdge", " while islands are on");
}

void CheckQuadrants(MCLQuadrantParameters const& quadrants)
{
    if (!quadrants.m_enabled)
        return;
    RequirePositive(quadrants.m_sizeX, "QuadrantSizeX", " while quadrants are on");
    RequirePositive(quadrants.m_sizeY, "QuadrantSizeY", " while quadrants are on");
}

void CheckSlices(MCLSliceParameters const& slices)
{
    RequirePositive(slices.m_thickness, "Thickness", "");
    RequirePositive(slices.m_thicknessFine, "ThicknessFine", "");
}

} // namespace TrevCL
