/*
 * Turns a numeric position into a float field of a speed, extrusion or Z-offset record through
 * tables of member pointers, so that settings can be picked by the indices of the toolpath-kind
 * table. The order of the entries is the contract: moving one changes which setting an index
 * means, with no compile error.
 */
#pragma once

#include "am/buildparams/gcode/GCodeParameters.h"

#include <string>

// The writer addresses the fields of the feed-rate, extrusion-factor and Z-offset records by their fixed
// positions; these tables give each position its field.
namespace GCodeAccess
{
using S = GCodeParameters::Speeds;
using X = GCodeParameters::Extrusions;
using Z = GCodeParameters::ZOffsets;

// The three tables number the same field differently: raft is 14 here, 13 among the extrusions and
// 11 among the Z offsets.
inline constexpr float S::*kSpeedFields[17] = {
    &S::jump,          &S::contour,           &S::hatch,  &S::supportContour,  &S::support,
    &S::supportRoof,   &S::downskin,          &S::upskin, &S::downskinContour, &S::upskinContour,
    &S::retraction,    &S::retractionRestart, &S::brim,   &S::skirt,           &S::raft,
    &S::raftFollowing, &S::firstLayers};
// The spare entry at 10 holds its place so that brim stays at 11.
inline constexpr float X::*kExtrusionFields[15] = {
    &X::firstLayers, &X::contour, &X::hatch,           &X::supportContour, &X::support, &X::supportRoof,
    &X::downskin,    &X::upskin,  &X::downskinContour, &X::upskinContour,  &X::spare,   &X::brim,
    &X::skirt,       &X::raft,    &X::raftFollowing};
inline constexpr float Z::*kZOffsetFields[13] = {
    &Z::contour,  &Z::hatch,  &Z::supportContour,  &Z::support,       &Z::supportRoof,
    &Z::downskin, &Z::upskin, &Z::downskinContour, &Z::upskinContour, &Z::brim,
    &Z::skirt,    &Z::raft,   &Z::raftFollowing};

// The index is not checked: it must be below 17 here, 15 in Extrusion and 13 in ZOffset.
inline float Speed(S const& record, unsigned i)
{
    return record.*kSpeedFields[i];
}
inline float Extrusion(X const& record, unsigned i)
{
    return record.*kExtrusionFields[i];
}
inline float ZOffset(Z const& record, unsigned i)
{
    return record.*kZOffsetFields[i];
}
} // namespace GCodeAccess
