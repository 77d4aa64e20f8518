/*
 * Counts what lies below a folder and turns a mesh into sorted text lines, so that two meshes or
 * two states of a folder can be compared by plain equality.
 */
#include "ThreeMFTestSupport.h"

#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlSurface.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cstdio>

namespace ThreeMFTest
{

std::size_t CountFilesBelow(std::string const& folder)
{
    std::size_t count = 0;
    boost::system::error_code error;
    // The error_code overloads do not throw: a folder that cannot be opened counts as 0.
    for (boost::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        ++count;
    return count;
}

std::vector<std::string> SortedCorners(MStlBase const& mesh)
{
    std::vector<std::string> lines;
    std::vector<MStlSurface*> surfaces;
    mesh.GetMainFeature()->_CollectSurfaces(surfaces);
    for (MStlSurface const* surface : surfaces)
        for (auto const* element = surface->GetBeginTriangleConst(); element != nullptr; element = element->next)
        {
            std::vector<std::string> corners;
            for (int k = 0; k < 3; ++k)
            {
                MStlPoint const* p = element->element.GetPoint(k);
                char text[96];
                // One internal unit is the last decimal printed: 100000 gives "10.0000".
                std::snprintf(text, sizeof text, "%.4f %.4f %.4f", p->GetX() / 10000.0, p->GetY() / 10000.0,
                              p->GetZ() / 10000.0);
                corners.emplace_back(text);
            }
            // Sorting the three corners hides which one comes first and also the winding, so a
            // flipped triangle gives the same line.
            std::sort(corners.begin(), corners.end());
            lines.push_back(corners[0] + " | " + corners[1] + " | " + corners[2]);
        }
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace ThreeMFTest
