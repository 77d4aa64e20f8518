/*
 * Compares a part's size with the printer's room axis by axis and words the excesses as a readable
 * sentence, where an empty string means that no excess was found.
 */
#include "am/qrxdatabase/BuildVolumeFit.h"

#include <cstdio>

namespace TrevAM
{
std::string ShortMillimetres(double mm)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", mm);
    std::string shown = text;
    // Two decimals are printed, so the trimming stops at the point at the latest: 250.00 becomes
    // "250." and then "250", while 0.50 becomes "0.5".
    shown.erase(shown.find_last_not_of('0') + 1);
    if (shown.back() == '.')
        shown.pop_back();
    return shown == "-0" ? "0" : shown;
}

std::string DescribeExcess(double const size[3], double const room[3])
{
    static char const* const words[3] = {"wide", "deep", "tall"};
    std::string excess;
    for (int axis = 0; axis < 3; ++axis)
    {
        // A negative room skips the axis, and an excess of up to 0.001 mm is tolerated. The
        // negated comparison also skips a NaN size.
        if (room[axis] < 0 || !(size[axis] > room[axis] + 0.001))
            continue;
        excess += (excess.empty() ? "" : "; ") + ShortMillimetres(size[axis]) + " mm " + words[axis] + ", " +
                  ShortMillimetres(size[axis] - room[axis]) + " mm more than the printer's " +
                  ShortMillimetres(room[axis]) + " mm";
    }
    return excess;
}

std::string DescribeOversizedPart(std::string const& name, double const size[3], double const room[3])
{
    std::string const excess = DescribeExcess(size, room);
    return excess.empty() ? std::string()
                          : "Part \"" + name + "\" is larger than the build volume: " + excess + ".";
}

} // namespace TrevAM
