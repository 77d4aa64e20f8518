#pragma once
// How a part's size compares with a printer's build volume, in the words the user reads.

#include <string>

namespace TrevAM
{

/// The sizes of a part that exceed the room of a build volume, both in millimetres along x, y and z, as
/// "280 mm tall, 45 mm more than the printer's 235 mm" (x is "wide", y "deep", z "tall"), several joined by
/// "; " in axis order. Empty when no size exceeds its room by more than 0.001 mm. An axis whose room is
/// negative (a build volume that leaves it open) is not compared.
std::string DescribeExcess(double const size[3], double const room[3]);

/// The sentence about a part named `name` that exceeds the build volume, with DescribeExcess's sizes and
/// rooms: 'Part "tower" is larger than the build volume: 280 mm tall, 45 mm more than the printer's
/// 235 mm.'; empty when the part fits.
std::string DescribeOversizedPart(std::string const& name, double const size[3], double const room[3]);

/// Millimetres as short as they are exact to 0.01 mm: "45", "239.5", "0.25".
std::string ShortMillimetres(double mm);

} // namespace TrevAM
