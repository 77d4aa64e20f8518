/*
 * Runs boolean operations, trimming, point location, orientation and offsetting on integer
 * borders. The boolean calls share one path: lease an engine, load the borders as directed lines,
 * split them at crossings, keep the lines of one class and read the contours back. A normal line's
 * class is the lower winding count of its two sides, so the class passed in selects the operation.
 * Results are written only after the inputs are loaded, which lets some calls read and write the
 * same border. Keep comes last, so an exception skips it.
 */
#include "slices/boolean/AUBoolean.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "slices/boolean/M2dBoolContourOrientator.h"
#include "slices/boolean/M2dBoolean.h"
#include "slices/boolean/M2dOffsetter.h"

#include "MThreadEngineLease.h"
#include "PrefetchBorder.h"

namespace
{
/// The engine of the facade's operations.
struct MFacadeEngine;
using MEngineLease = Bool2d::MThreadEngineLease<MFacadeEngine>;

// The next contour is fetched before c may be deleted. Points are counted after reducing, so a
// closed contour left with two points or fewer, which encloses no area, goes; open contours stay
// whatever their count.
void DropSmallClosed(MLongBorder& border, long maxLength)
{
    for (MLongBorderContour* c = border.GetFirstContour(); c;)
    {
        MLongBorderContour* n = c->GetNextContour();
        AU::ReduceContour(*c, maxLength);
        if (c->IsClosed() && c->GetNumPoints() <= 2)
            border.DeleteContour(c);
        c = n;
    }
}

// Null options still reduce, with -1 as the length. Options with reduceContours off leave the
// result as extracted, two-point contours included.
void Tidy(MLongBorder& border, const AU::M2DBooleanOptions* options)
{
    if (!options)
        DropSmallClosed(border, -1);
    else if (options->reduceContours)
        DropSmallClosed(border, options->reduceMaxLength);
}

// Union keeps class 0 and intersection class 1: for two overlapping squares the common outer
// outline has class 0, and the pieces inside the other square have class 1. With b reversed its
// inside counts -1, so class 0 leaves a's outline outside b and b's outline inside a, which is the
// difference.
void TwoBorderBoolean(const MLongBorder& a, const MLongBorder& b, MLongBorder& result,
                      AU::M2DBooleanOptions* options, bool reverseB, short normalClass)
{
    // Both inputs are asked for at once, while the engine is made ready: small calls on borders that
    // are not in the cache wait mostly for their points.
    __builtin_prefetch(b.GetFirstContour());
    Bool2d::PrefetchBorderPoints(a);
    Bool2d::PrefetchBorderPoints(b);
    MEngineLease engine;
    if (options)
        engine->keepConnectingLines = options->convertMirrorLines;
    // Only the contours are read from the graph.
    engine->keepPointsOrdered = engine->keepConnectingLines;
    engine->AddBorderLines(a, false, false, true);
    engine->AddBorderLines(b, reverseB, false, true);
    // Kept connecting lines are laid in full: borders that would need too
    // many pieces of them are refused before any work.
    if (engine->keepConnectingLines)
    {
        std::string why;
        // The count is taken from the shells, so both borders must be loaded before this test.
        // Throwing here leaves result untouched.
        if (!engine->KeptCombFits(why))
            throw std::length_error(why);
    }
    engine->SplitClassifyAndFilter(normalClass, M2dBoolean::NoClass);
    engine->MAKE_BORDER(result, false, true);
    Tidy(result, options);
    engine.Keep();
}
} // namespace

bool AU::BooleanUnify(MLongBorder& border, long level, M2DBooleanOptions* options)
{
    MEngineLease engine;
    engine->keepPointsOrdered = false; // only the contours are read from the graph
    engine->AddBorderLines(border, false, false, true);
    // Class n lies between winding counts n and n + 1: level 0 outlines what is covered at least
    // once, level 1 what is covered at least twice.
    engine->SplitClassifyAndFilter(short(level), M2dBoolean::NoClass);
    engine->MAKE_BORDER(border, false, true);
    Tidy(border, options);
    engine.Keep();
    return true;
}

bool AU::BooleanRemoveSelfIntersections(MLongBorder& border)
{
    MEngineLease engine;
    engine->AddBorderLines(border, false, false, true);
    // Cutting ends to integers can create new crossings, so this repeats cutting and splitting for
    // a bounded number of passes before it classifies and keeps class 0.
    engine->RemoveIntegerSelfIntersections();
    engine->MAKE_BORDER(border, false, true);
    engine.Keep();
    return true;
}

bool AU::BooleanUnite(const MLongBorder& a, const MLongBorder& b, MLongBorder& result,
                      M2DBooleanOptions* options)
{
    TwoBorderBoolean(a, b, result, options, false, 0);
    return true;
}

bool AU::BooleanIntersect(const MLongBorder& a, const MLongBorder& b, MLongBorder& result,
                          M2DBooleanOptions* options)
{
    if (!a.GetFirstContour() || !b.GetFirstContour())
    {
        result.Clear();
        return true;
    }
    TwoBorderBoolean(a, b, result, options, false, 1);
    return true;
}

bool AU::BooleanSubtract(const MLongBorder& a, const MLongBorder& b, MLongBorder& result,
                         M2DBooleanOptions* options)
{
    // Only an empty a settles the result early. With an empty b, a still goes through the engine
    // and comes back unified.
    if (!a.GetFirstContour())
    {
        result.Clear();
        return true;
    }
    TwoBorderBoolean(a, b, result, options, true, 0);
    return true;
}

// The lines go in as mirror lines, which leave the winding count alone, so a piece's class is the
// count of the region it runs through: 1 where one clip contour covers it, 0 outside. NoClass for
// normal lines drops the clip's own outline.
bool AU::BooleanTrim(MLongBorder& lines, const MLongBorder& clip, bool inside, bool joinContours)
{
    if (!lines.GetFirstContour())
        return true;
    if (!clip.GetFirstContour())
    {
        if (inside)
            lines.Clear();
        return true;
    }
    // Tags every point with its contour, so that extraction can keep pieces of different contours
    // apart. This overwrites the points' data.
    if (!joinContours)
        AddContourInfoToBorder(lines);
    MEngineLease engine;
    engine->keepPointsOrdered = false; // only the pieces are read from the graph
    engine->AddBorderLines(lines, false, true, false);
    engine->AddBorderLines(clip, false, false, true);
    engine->SplitClassifyAndFilter(M2dBoolean::NoClass, inside ? 1 : 0);
    engine->MakeBorder(lines, true, !joinContours);
    DropSmallClosed(lines, -1);
    engine.Keep();
    return true;
}

// Joins each query point to an outside point r by a mirror line and keeps the mirror pieces of
// class 1. For a square from 0 to 100, r is (-10, -10): the piece starting at (50, 40) has class 1
// and stays, while the one starting at (150, 50) has class 0 and goes. The return value tells
// whether all points are inside.
bool AU::DeterminePointPositions(const MLongBorder& border, const std::vector<MMPoint2d<long>>& points,
                                 std::vector<bool>& inside)
{
    // Tested before the empty point list, so an empty border gives false even without points.
    if (!border.GetFirstContour())
    {
        inside.assign(points.size(), false);
        return false;
    }
    if (points.empty())
    {
        inside.clear();
        return true;
    }
    MEngineLease engine;
    engine->AddBorderLines(border, false, false, true);
    engine->CalculateBoundingBox();
    const auto& box = engine->GetBoundingBox();
    M2dGraphPoint* r = engine->AddPoint(long(box.xMin - 10), long(box.yMin - 10));
    std::vector<M2dGraphPoint*> gp(points.size());
    for (size_t k = 0; k < points.size(); ++k)
    {
        gp[k] = engine->AddPoint(points[k].x, points[k].y);
        if (gp[k] != r)
            engine->GetLines().AddLine(gp[k], r, true);
    }
    engine->keepConnectingLines = false;
    // Rejoining the two pieces of a contour line cut at a query point would
    // leave a point lying on a contour without lines: keep the pieces.
    engine->mergeSameID = false;
    engine->SplitClassifyAndFilter(0, 1);
    bool all = true;
    inside.resize(points.size());
    for (size_t k = 0; k < points.size(); ++k)
    {
        // A point on the outline counts as inside too, since a kept contour line of class 0 ends
        // there.
        inside[k] = !gp[k]->lines.empty();
        all = all && inside[k];
    }
    engine.Keep();
    return all;
}

bool AU::OrientBorder2D(MLongBorder& border, bool* reversed)
{
    M2dBoolContourOrientator o;
    o.SetBorder(&border);
    o.Operate();
    size_t i = 0;
    for (MLongBorderContour* c = border.GetFirstContour(); c; c = c->GetNextContour(), ++i)
    {
        // Outer contours must run clockwise and holes the other way, so a contour is turned when
        // its two flags differ. The index i relies on the orientator numbering contours in list
        // order.
        const bool flip = i < o.clockwise.size() && o.clockwise[i] != o.outer[i];
        if (flip)
            c->Reverse();
        c->SetOuter(i < o.outer.size() && o.outer[i]);
        // The caller's array needs one entry per contour.
        if (reversed)
            reversed[i] = flip;
    }
    return true;
}

void AU::DetermineRingOrientations(const std::vector<MMPoint2d<long>>& points, const std::vector<size_t>& starts,
                                   std::vector<uint8_t>& clockwise, std::vector<uint8_t>& outer)
{
    M2dBoolContourOrientator o;
    o.SetRings(&points, &starts);
    o.Operate();
    // starts holds one more entry than there are rings: {0, 4, 8} means two rings of four points.
    const size_t rings = starts.empty() ? 0 : starts.size() - 1;
    clockwise = o.clockwise;
    outer = o.outer;
    clockwise.resize(rings, 0);
    outer.resize(rings, 0);
}

namespace
{
/// The offsetter of OffsetBorder2D: nobody looks at its copy of the input afterwards, so closed contours
/// need not be rewritten as their raw offsets before they are unified.
class MBorderOffsetter : public M2dOffsetter
{
public:
    MBorderOffsetter()
    {
        _unifyWithoutRewriting = true;
        _keepInputContour = true;
    }
};
} // namespace

bool AU::OffsetBorder2D(const MLongBorder& input, MLongBorder& output, long distance,
                        M2dOffsetParameters* params)
{
    Bool2d::PrefetchBorderPoints(input);
    MBorderOffsetter offsetter;
    M2dOffsetter* const off = &offsetter;
    off->SetInputBorder(&input);
    if (params)
    {
        off->SetLimbWidth(params->limbWidth == 2.2250738585072014e-308 ? params->maxDistanceFraction
                                                                       : params->limbWidth);
        off->dropInfo = params->dropInfo;
        if (params->rounded)
        {
            off->rounded = true;
            off->roundingTolerance = params->roundingTolerance;
        }
        else
        {
            // maxDistanceFraction is handed over only for unrounded corners; the rounded branch
            // leaves the offsetter's own value.
            off->rounded = false;
            off->roundingTolerance = 1000;
            off->maxDistanceFraction = params->maxDistanceFraction;
        }
    }
    off->result = &output;
    off->CreateOffset(distance);
    return true;
}

void AddContourInfoToBorder(MLongBorder& border)
{
    for (MLongBorderContour* c = border.GetFirstContour(); c; c = c->GetNextContour())
    {
        MLongBorderPoint* p = c->GetFirstPoint();
        for (uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            p->data = c;
    }
}
