// The libnest2d peer of the nesting comparison (built by compare_peers.sh, not by CMake): reads
// "dx dy dz" lines (mm), nests the footprints in a WIDTH x DEPTH bin DISTANCE apart and prints
// "xmin xmax ymin ymax" (mm) of every box that landed in the first bin.
//   nest2d_peer BOXES WIDTH DEPTH DISTANCE
// Debian's libnest2d 0.4 with the Clipper backend leaves overlapping items with the bottom-left placer
// (the comparison counts them in its "close" column) and throws "Error while merging geometries!" with
// the NFP placer, so its figures show what that build does, not a reference layout.
#include <libnest2d/libnest2d.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    constexpr double scale = 1000.0; // units per mm
    std::ifstream in(argv[1]);
    std::vector<libnest2d::Item> items;
    long dx = 0, dy = 0, dz = 0;
    while (in >> dx >> dy >> dz)
        items.emplace_back(libnest2d::Rectangle(static_cast<libnest2d::Coord>(dx * scale),
                                                static_cast<libnest2d::Coord>(dy * scale)));
    libnest2d::Box bin(static_cast<libnest2d::Coord>(std::atof(argv[2]) * scale),
                       static_cast<libnest2d::Coord>(std::atof(argv[3]) * scale));
    auto const distance = static_cast<libnest2d::Coord>(std::atof(argv[4]) * scale);
    libnest2d::NestConfig<libnest2d::BottomLeftPlacer, libnest2d::FirstFitSelection> config;
    libnest2d::nest(items, bin, distance, config);
    for (auto& item : items)
    {
        if (item.binId() != 0)
            continue;
        auto const box = libnest2d::sl::boundingBox(item.transformedShape());
        std::printf("%g %g %g %g\n", libnest2d::getX(box.minCorner()) / scale, libnest2d::getX(box.maxCorner()) / scale,
                    libnest2d::getY(box.minCorner()) / scale, libnest2d::getY(box.maxCorner()) / scale);
    }
    return 0;
}
