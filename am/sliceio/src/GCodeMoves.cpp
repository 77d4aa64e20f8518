/*
 * Turns the vector blocks of a layer into travels and extruding moves. _WriteVectorBlock derives a
 * toolpath kind from the block's type, looks up speed, extrusion factor and Z offset by that kind
 * and the model index, and then walks the vectors, adding each one's filament amount to the
 * running E total. _WriteJumpTo bridges gaps with retraction and hop where the profile asks for
 * them. Failed checks are recorded as a write error, which stops the blocks that follow.
 * _ReducePrintingSpeed works out a layer's speed factor from an estimate of its printing time.
 */
#include "am/sliceio/M2DSliceIO_gcode.h"

#include "GCodeParameterAccess.h"
#include "GCodeToolpathKinds.h"

#include "slices/slicedata/M2DSliceBlocks.h"

#include <cfloat>
#include <cstdio>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>

namespace
{
// These kinds keep their own speed and extrusion settings on the first layers, where the others
// take the first-layer values.
bool _KeepsOwnRates(unsigned int kind)
{
    return kind == M2DSliceIO_gcode::Raft || kind == M2DSliceIO_gcode::FollowingRaft ||
           kind == M2DSliceIO_gcode::Brim || kind == M2DSliceIO_gcode::Skirt;
}

float _Distance(float x1, float y1, float x2, float y2)
{
    // The differences are taken in double so that short vectors far from the origin lose no digits
    // to float rounding.
    double const dx = double(x2) - double(x1), dy = double(y2) - double(y1);
    return float(std::sqrt(dx * dx + dy * dy));
}
} // namespace

bool M2DSliceIO_gcode::_IsFirstLayer() const
{
    // Raft layers count as first layers: with 3 raft layers and a first-layer count of 1, indices
    // 0 to 3 qualify. The sum is made in 64 bits so it cannot wrap.
    return std::int64_t(layerIndex) < std::int64_t(raftLayerCount) + std::int64_t(profile.firstLayersCount);
}

bool M2DSliceIO_gcode::_CheckNozzle(long n, char const* what)
{
    // The profile's per-nozzle arrays are indexed with `n` after this test; callers must stop when
    // it returns false.
    if (n >= 0 && n <= 2)
        return true;
    _SetWriteError("The nozzle index " + std::to_string(n) + " of a " + what +
                   " is outside the nozzles 0 to 2 of the printer.");
    return false;
}

bool M2DSliceIO_gcode::_CheckInsideMoveArea(float x, float y)
{
    // The coordinates are compared as written: a move the printer would make at the very edge passes.
    GCodeProfile::MoveArea const& area = profile.moveArea;
    // Half of the third decimal: with a limit of 200, 200.0004 still passes and 200.001 is
    // refused. An axis whose minimum exceeds its maximum has no limit and is not tested.
    double const slack = 0.5e-3;
    bool const outsideX = area.minX <= area.maxX && (x < area.minX - slack || x > area.maxX + slack);
    bool const outsideY = area.minY <= area.maxY && (y < area.minY - slack || y > area.maxY + slack);
    if (!outsideX && !outsideY)
        return true;
    // The move is refused either way, but the message of an earlier error is kept, as that one
    // tells where the trouble began.
    if (HasWriteError())
        return false;
    char where[64];
    std::snprintf(where, sizeof where, "X %.3f, Y %.3f mm", double(x), double(y));
    std::string spans;
    for (auto const [axis, low, high] : {std::tuple{'x', area.minX, area.maxX}, std::tuple{'y', area.minY, area.maxY}})
    {
        // An axis without a limit is left out of the message, just as it was left out of the test.
        if (low > high)
            continue;
        char text[64];
        std::snprintf(text, sizeof text, "%s%c %.3f to %.3f", spans.empty() ? "" : ", ", axis, low, high);
        spans += text;
    }
    // movingKind is set by _WriteVectorBlock. A kind past SupportRoof has no row in the table, so
    // it must not be used as an index.
    std::string const what = movingKind <= SupportRoof ? std::string("the ") + kGCodeToolpathKinds[movingKind].name
                                                       : std::string("a travel");
    _SetWriteError("The G-code would move outside the platform: " + what + " goes to " + where +
                   "; the platform spans " + spans + " mm. Move the parts further from the platform's edge.");
    return false;
}

bool M2DSliceIO_gcode::_CheckFilamentWidth(long n)
{
    // `n` must already have passed _CheckNozzle. The width is later squared and divided by, so
    // zero would give an infinite or undefined amount.
    float const width = profile.filamentWidth[n];
    if (std::isfinite(width) && width > 0)
        return true;
    _SetWriteError("The filament width of nozzle " + std::to_string(n) + " (" + std::to_string(width) +
                   " mm) is not a positive number; no extrusion amount can be computed.");
    return false;
}

// Maps the block's type first and applies the support flag afterwards, so that a support block is
// sorted by the kind it would otherwise have.
unsigned int M2DSliceIO_gcode::_GetToolpathKind(M2DSliceVectorBlock const* block) const
{
    M2DSliceVectorTypeInfo const& info = block->GetTypeInfo();
    unsigned int kind = Contour;
    switch (info.GetTypeID())
    {
    case e2DSliceVectorTypeHatching:
    case e2DSliceVectorTypeHatchingBorder:
    case e2DSliceVectorTypeHatchingDownBorder:
    case e2DSliceVectorTypeHatchingUpBorder:
        kind = Infill;
        break;
    case e2DSliceVectorTypeHatchingDown:
        kind = DownSkinInfill;
        break;
    case e2DSliceVectorTypeHatchingUp:
        kind = UpSkinInfill;
        break;
    case e2DSliceVectorTypeBorderDown:
        kind = DownSkinContour;
        break;
    case e2DSliceVectorTypeBorderUp:
        kind = UpSkinContour;
        break;
    default:
        kind = Contour;
        break;
    }
    // A contour becomes SupportPerimeter and both up-skin kinds become SupportRoof; infill and
    // both down-skin kinds fall to SupportInfill. An up-skin hatching with the flag, for example,
    // goes from UpSkinInfill to SupportRoof.
    if (info.GetFlag(e2DSliceVectorTypeFlagIsSupport))
    {
        if (kind == Contour)
            kind = SupportPerimeter;
        else if (kind == UpSkinInfill || kind == UpSkinContour)
            kind = SupportRoof;
        else
            kind = SupportInfill;
    }
    return kind;
}

float M2DSliceIO_gcode::_GetSpeedForType(unsigned int kind, long index) const
{
    auto const& record = profile.GetSpeeds(index);
    bool const first = _IsFirstLayer();
    // Kinds past SupportRoof have no table row: they get the first-layer speed on first layers and
    // 0 elsewhere. _GetEstimatedLayerPrintingTime leaves out blocks of speed 0.
    if (kind > SupportRoof)
        return first ? GCodeAccess::Speed(record, kFirstLayerSpeedIndex) : 0.0f;
    if (first && !_KeepsOwnRates(kind))
        return GCodeAccess::Speed(record, kFirstLayerSpeedIndex);
    return GCodeAccess::Speed(record, kGCodeToolpathKinds[kind].speedIndex);
}

float M2DSliceIO_gcode::_GetExtrusionFactor(unsigned int kind, long index) const
{
    if (kind > SupportRoof)
        return 0.0f;
    return GCodeAccess::Extrusion(profile.GetExtrusions(index), kGCodeToolpathKinds[kind].extrusionIndex);
}

float M2DSliceIO_gcode::_GetZOffset(unsigned int kind, long index) const
{
    if (kind > SupportRoof)
        return 0.0f;
    return GCodeAccess::ZOffset(profile.GetZOffsets(index), kGCodeToolpathKinds[kind].zOffsetIndex);
}

long M2DSliceIO_gcode::_GetNozzleIndex(M2DSliceVectorBlock const* block) const
{
    long const n = long(block->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexPrintHead));
    // -1 stands for a block without a print head index and selects nozzle 0. Other values pass
    // unchanged, so _CheckNozzle can still refuse them.
    return n == -1 ? 0 : n;
}

float M2DSliceIO_gcode::_GetJumpLength(float x, float y) const
{
    return _Distance(state.x, state.y, x, y);
}

float M2DSliceIO_gcode::_GetJumpLength(float x1, float y1, float x2, float y2) const
{
    return _Distance(x1, y1, x2, y2);
}

float M2DSliceIO_gcode::_GetZIncrement(long z) const
{
    // The smallest 32-bit value marks that no layer came before, and the slice thickness is used.
    // Otherwise heights are in 1/10000 mm: from 10000 to 12000 is 0.2 mm, and a first-layer
    // percentage of 150 makes that 0.3 mm.
    float increment = lastLayerZ == -2147483648LL ? sliceThickness : float(double(z - lastLayerZ) / 10000.0);
    if (std::int64_t(layerIndex) < std::int64_t(profile.firstLayersCount))
        increment = increment * profile.firstLayersPercentage / 100.0f;
    return increment;
}

// Gives the length of filament whose volume equals that of the printed line: line width times
// slice thickness times length, divided by the filament's cross-section. A 10 mm line, 0.4 wide
// and 0.2 thick, from 1.75 mm filament needs 0.8 / 2.405, about 0.333 mm, at a factor of 100.
float M2DSliceIO_gcode::_GetExtrusionFromCylindricVolume(float length, int kind, long n, float factor) const
{
    // No amount for a nozzle the printer does not have: the caller refuses the undefined result.
    if (n < 0 || n > 2)
        return std::numeric_limits<float>::quiet_NaN();
    if (_IsFirstLayer() && !_KeepsOwnRates(unsigned(kind)))
    {
        float const p = GCodeAccess::Extrusion(profile.extrusions, kFirstLayerExtrusionIndex);
        // The percentages multiply: a factor of 90 with a first-layer value of 110 becomes 99.
        if (p != 100.0f)
            factor = factor * (p / 100.0f);
    }
    // filamentWidth is a diameter, hence the half.
    float const r = profile.filamentWidth[n] * 0.5f;
    float const area = float(double(r) * double(r) * 3.1415927410125732);
    return (factor / 100.0f) * ((profile.wireWidth[n] * sliceThickness) / area * length);
}

bool M2DSliceIO_gcode::_WriteJumpTo(float x, float y, unsigned int kind, long n)
{
    // Exact comparison is enough, since the state holds the very floats written last; a block that
    // starts where the previous one ended gets no travel and no retraction.
    if (x == state.x && y == state.y)
        return true;
    if (!_CheckNozzle(n, "travel"))
        return false;
    float const d = _GetJumpLength(x, y);
    // Raft kinds retract before each travel, whatever the nozzle's switch and threshold say.
    bool const retract = (profile.retractionEnabled[n] && d > profile.retractionThreshold[n]) ||
                         kind == Raft || kind == FollowingRaft;
    // The order matters: filament is pulled back before the nozzle lifts or travels, and pushed
    // forward only once it is down at the new place.
    if (retract)
        _WriteRetraction(n);
    if (profile.hopEnabled[n] && d > profile.hopThreshold[n])
    {
        _WriteZValue(state.z + profile.hopHeight[n], profile.hopSpeed[n]);
        _WriteJumpLine(x, y);
        // state.z already includes the lift here, so subtracting the same height returns to the
        // level before the hop.
        _WriteZValue(state.z - profile.hopHeight[n], profile.hopSpeed[n]);
    }
    else
        _WriteJumpLine(x, y);
    if (retract)
        _WriteRetractionBack(n);
    return true;
}

bool M2DSliceIO_gcode::_WriteVectorBlock(M2DSliceVectorBlock const* block, int forcedKind)
{
    // An error from an earlier block or travel ends the output here, before anything of this block
    // is written.
    if (HasWriteError())
        return false;
    // A block without vectors has nothing to print.
    if (block == nullptr || block->empty())
        return true;
    // -1 lets the block's own type decide; another value overrides it.
    unsigned int const kind = forcedKind == -1 ? _GetToolpathKind(block) : unsigned(forcedKind);
    // Set before any move so that an out-of-platform message names this block's kind.
    movingKind = kind;
    M2DSliceVectorTypeInfo const& info = block->GetTypeInfo();
    bool const ghost = info.GetFlag(e2DSliceVectorTypeFlagIsGhostPath);
    long const model = long(info.GetIndex(e2DSliceVectorTypeIndexModel));
    long const nozzle = _GetNozzleIndex(block);
    if (!_CheckNozzle(nozzle, "vector block"))
        return false;
    // A ghost block extrudes nothing, so its nozzle's filament width does not matter.
    if (!ghost && !_CheckFilamentWidth(nozzle))
        return false;

    float const offset = _GetZOffset(kind, model);
    float const factor = _GetExtrusionFactor(kind, model);
    float const feed = _GetSpeedForType(kind, model);
    float const blockFeed = _GetReducedSpeedValue(feed);

    M2DSliceVector const& first = block->front();
    // The switch receives the block's start point, and its outcome is read from the write error
    // rather than from a return value.
    float const sx = _ConvertUnits(long(first.x1)), sy = _ConvertUnits(long(first.y1));
    _WriteNozzleSwitch(nozzle, sx, sy);
    if (HasWriteError())
        return false;
    // Every block, a ghost block (the inward move at the seam of a contour) too, opens with its kind's
    // comment, the travel to its start and its feed.
    _WriteComment(kind <= SupportRoof ? kGCodeToolpathKinds[kind].comment : "");
    _WriteJumpTo(sx, sy, kind, nozzle);
    // The lift to the block's Z offset goes first: its feed would otherwise stay in force for the block's
    // moves.
    if (offset != 0)
        _WriteZValue(state.z + offset, kZFeedRate);
    // Must come after the travel and the lift, because both leave their own feed in force.
    _WriteSpeedValue(blockFeed);

    M2DSliceVector const* previous = nullptr;
    for (M2DSliceVector const& v : *block)
    {
        float const x1 = _ConvertUnits(long(v.x1)), y1 = _ConvertUnits(long(v.y1));
        float const x2 = _ConvertUnits(long(v.x2)), y2 = _ConvertUnits(long(v.y2));
        // The gap is looked for in the integer coordinates, where equal ends compare equal without
        // rounding. In a closed chain no vector triggers a travel.
        if (previous != nullptr && (v.x1 != previous->x2 || v.y1 != previous->y2))
        {
            _WriteJumpTo(x1, y1, kind, nozzle);
            // The travel carried its own F, so the block's feed has to be restored before
            // extruding.
            _WriteSpeedValue(blockFeed);
        }
        // Ghost vectors are written as G0 travels and leave the E total unchanged.
        if (ghost)
            _WriteJumpLine(x2, y2);
        else
        {
            float const amount =
                _GetExtrusionFromCylindricVolume(_Distance(x1, y1, x2, y2), int(kind), nozzle, factor);
            float const e = state.e + amount;
            // Tested before the move is written, because a NaN or infinite value in state.e would
            // spoil each later amount.
            if (!std::isfinite(e))
            {
                _SetWriteError("The extrusion amount of nozzle " + std::to_string(nozzle) +
                               " is not a finite number; check its filament and wire widths.");
                return false;
            }
            _WriteMoveTo(x2, y2, e);
        }
        previous = &v;
    }
    if (offset != 0)
        _WriteZValue(state.z - offset, kZFeedRate);
    return true;
}

bool M2DSliceIO_gcode::_WriteAllVectorBlocks(M2DSliceConstDataItems const& items)
{
    bool ok = true;
    for (M2DSliceConstDataItem const& item : items.m_items)
        if (M2DSliceVectorBlock const* block = item.GetVectorBlock())
            ok = _WriteVectorBlock(block, -1) && ok;
    return ok;
}

// Sums path length over speed for the layer's blocks and reports the lowest speed met. Blocks of
// 300 mm at speed 60 and 100 mm at speed 20, without a gap, give 5 + 5 = 10 and a slowest speed of
// 20. Retractions, hops and gaps inside a block are not counted; `slowest` stays DBL_MAX if no
// block counts.
double M2DSliceIO_gcode::_GetEstimatedLayerPrintingTime(M2DSliceConstDataItems const& items,
                                                        double& slowest) const
{
    double t = 0;
    slowest = DBL_MAX;
    bool havePrevious = false;
    double px = 0, py = 0;
    for (M2DSliceConstDataItem const& item : items.m_items)
    {
        M2DSliceVectorBlock const* block = item.GetVectorBlock();
        if (block == nullptr || block->empty())
            continue;
        unsigned int const kind = _GetToolpathKind(block);
        double const v =
            _GetSpeedForType(kind, long(block->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel)));
        // Skipping protects the division below; the skipped block also leaves the previous end
        // point as it was.
        if (v <= 0)
            continue;
        double length = 0;
        M2DSliceVector const& first = block->front();
        // The way from the previous counted block is charged at this block's speed, not at the
        // travel speed.
        if (havePrevious)
            length += std::hypot(double(first.x1) / 10000.0 - px, double(first.y1) / 10000.0 - py);
        for (M2DSliceVector const& vec : *block)
            length += std::hypot(double(vec.x2 - vec.x1), double(vec.y2 - vec.y1)) / 10000.0;
        t += length / v;
        if (v < slowest)
            slowest = v;
        M2DSliceVector const& last = block->back();
        px = double(last.x2) / 10000.0;
        py = double(last.y2) / 10000.0;
        havePrevious = true;
    }
    return t;
}

void M2DSliceIO_gcode::_ReducePrintingSpeed(M2DSliceConstDataItems const& items)
{
    // Reset first, so that a layer that needs no slowing does not inherit the values of the one
    // before.
    speedFactor = 1.0;
    extraWait = 0;
    double slowest = 0;
    double const t = _GetEstimatedLayerPrintingTime(items, slowest);
    // An empty layer, or one without a positive speed, keeps the neutral values just set.
    if (!(t > 0))
        return;
    estimatedLayerTime = t;
    double const m = profile.layerPrintingTime.minimalLayerPrintingTime;
    if (slowest > 0 && m > 0 && t < m)
    {
        double const f = profile.layerPrintingTime.minimalSpeed / slowest;
        // While the slowed-down speed stays at or above the minimum, the factor stretches the
        // layer to exactly the minimal time: with t = 8, m = 10, a slowest speed of 40 and a
        // minimal speed of 10, f is 0.25, 8 >= 2.5 holds and the factor is 0.8.
        if (t >= m * f)
            speedFactor = t / m;
        else
        {
            speedFactor = f;
            extraWait = m * f - t;
        }
    }
}
