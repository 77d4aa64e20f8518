// The cell patterns of the grid split, drawn pass by pass in the grid frame.

#include "slices/processing/M2DSliceGridSplitGrids.h"

#include "common/shared/MUnit.h"
#include "math/mathcore/MNumericHelpers.h"
#include "slices/processing/M2DSliceBoolean.h"

#include <cmath>

namespace
{
using P = M2DSliceGridSplitParameters;
constexpr double kSqrt2 = 1.4142135623730951;
// Half the height of a regular hexagon with side 1, measured between two parallel sides.
constexpr double kHalfSqrt3 = 0.8660254037844387;

std::int64_t Below(std::int64_t v, std::int64_t step, std::int64_t phase)
{
    return TrevSDK::Math::Core::GetFirstMultipleSmallerThan(v, step, phase);
}

M2DSliceContour* NewContour(M2DSliceContourLayer& layer)
{
    M2DSliceContour* c = layer.AddNewContour();
    c->SetClosed(true);
    c->SetOuter(true);
    return c;
}

// (n mod F) of the layer, as the phase formulas use it.
std::uint64_t Step(std::uint64_t n, std::uint64_t f) { return n % f; }

// Pass 1 of the intergrid lines: the cells reversed inside a box 1 mm around the extremes.
void ToLines(M2DSliceContourLayer& pattern, std::int64_t xmin, std::int64_t ymin, std::int64_t xmax, std::int64_t ymax)
{
    // Reversed and no longer outer, the cells become holes in the box, which leaves the lines
    // between them.
    for (M2DSliceContour* c = pattern.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        c->Reverse();
        c->SetOuter(false);
    }
    std::int64_t const mm = MUnit::GetIE();
    // The box has to be added after the loop, or it would be reversed along with the cells.
    M2DSliceContour* box = NewContour(pattern);
    box->AppendPoint(xmin - mm, ymin - mm);
    box->AppendPoint(xmin - mm, ymax + mm);
    box->AppendPoint(xmax + mm, ymax + mm);
    box->AppendPoint(xmax + mm, ymin - mm);
}
} // namespace

// Without intergrid lines each pass draws one class of cells, so pass doubles as the class number.
// With lines, each pass draws all classes: pass 0 leaves them as cells, pass 1 turns them into the
// lines.
void M2DSliceOperatorGridSplit::_CreateGridPassTemplate(std::uint32_t pass, std::int64_t xmin, std::int64_t ymin,
                                                        std::int64_t xmax, std::int64_t ymax, M2DSliceContourLayer& pattern)
{
    pattern.Clear();
    P const& p = parameters;
    std::int64_t const t = p.IntergridThickness, ov = p.Overlap;
    // The margin is the whole gap between two cells, and the drawing methods take half of it off
    // each side. A negative value enlarges the cells.
    auto draw = [&](std::uint32_t k, std::int64_t margin) {
        switch (p.Type)
        {
        case P::Rectangular:
            _DrawRectangles(k, margin, xmin, ymin, xmax, ymax, pattern);
            break;
        case P::Diamond:
            _DrawDiamonds(k, margin, xmin, ymin, xmax, ymax, pattern);
            break;
        case P::Hexagonal:
            _DrawHexagons(k, margin, xmin, ymin, xmax, ymax, pattern);
            break;
        default:
            break;
        }
    };
    switch (p.Type)
    {
    case P::Rectangular:
    case P::Diamond:
    case P::Hexagonal:
    {
        std::uint32_t const classes = p.Type == P::Hexagonal ? 3 : 4;
        if (t == 0)
        {
            draw(pass, p.Type == P::Hexagonal ? -(ov / 2) : -ov);
            return;
        }
        // The lines are drawn wider than the gap between the cells so that both overlap. On
        // rectangles, t = 100 and ov = 20 leave a gap of 80 and give lines of 120, which is 20
        // over each cell.
        std::int64_t const margin = pass == 0 ? t - ov : t + ov;
        for (std::uint32_t k = 0; k < classes; ++k)
            draw(k, margin);
        if (pass == 1)
            ToLines(pattern, xmin, ymin, xmax, ymax);
        return;
    }
    case P::Stripe:
    case P::StripeHexagons:
    case P::StripeSquares:
    case P::StripeBricks:
        _DrawStripes(pass, xmin, ymin, xmax, ymax, pattern);
        return;
    }
}

void M2DSliceOperatorGridSplit::_DrawRectangles(std::uint32_t k, std::int64_t m, std::int64_t xmin, std::int64_t ymin,
                                                std::int64_t xmax, std::int64_t ymax, M2DSliceContourLayer& pattern)
{
    P const& p = parameters;
    std::int64_t const sx = p.Size, sy = p.SizeY;
    // The grid is made by the first call and kept, so the other classes and passes line up with
    // it. Its margin is therefore that of the first call, even when a later pass draws with
    // another one.
    if (!m_squares)
    {
        std::uint64_t const n = layerIndex, f = p.ShiftFactor;
        // The layer's shift adds ShiftX for each layer and the fraction (n mod f) / f of a cell,
        // wrapped to one cell. Size 1000, ShiftX 300, f = 2 and layer 3 give (900 + 500) % 1000 =
        // 400. ShiftFactor must not be 0.
        auto const phaseX = static_cast<std::int64_t>((n * static_cast<std::uint64_t>(p.ShiftX) + static_cast<std::uint64_t>(sx) * Step(n, f) / f) %
                                                      static_cast<std::uint64_t>(sx));
        auto const phaseY = static_cast<std::int64_t>((n * static_cast<std::uint64_t>(p.ShiftY) + static_cast<std::uint64_t>(sy) * Step(n, f) / f) %
                                                      static_cast<std::uint64_t>(sy));
        m_squares = std::make_unique<GridSquares>(&parameters);
        m_squares->Init(xmin, ymin, xmax, ymax, sx, sy, phaseX, phaseY, m / 2);
    }
    m_grid = m_squares.get();
    GridSquares const& g = *m_squares;
    double const phi = p.GetBrickWallFactor();
    bool const rowsBased = p.IsBrickWallXBased();
    std::int64_t const h = m / 2;
    std::int64_t x0 = g.originX, y0 = g.originY;
    std::int64_t firstRow = 0, firstColumn = 0;
    // A class takes every second column and every second row, so its cells do not border on each
    // other: 0 is even column and even row, 1 odd and odd, 2 odd column and even row, 3 even
    // column and odd row. The brick-wall offset goes to the odd rows, or to the odd columns when
    // the wall is not x based.
    if (k == 2)
    {
        x0 += sx;
        if (!rowsBased)
            y0 += static_cast<std::int64_t>(static_cast<double>(sy) * phi);
    }
    else if (k == 3)
    {
        y0 += sy;
        if (rowsBased)
            x0 += static_cast<std::int64_t>(static_cast<double>(sx) * phi);
    }
    else if (k == 1)
    {
        x0 += sx;
        y0 += sy;
        if (phi > 0 && rowsBased)
        {
            x0 += static_cast<std::int64_t>(static_cast<double>(sx) * phi);
            // The offset uncovers a strip at the start of the odd rows, and one extra pair fills
            // it: with size 1000 and factor 0.5 the added brick runs from -500 to 500.
            firstColumn = -1;
        }
        else if (phi > 0)
        {
            y0 += static_cast<std::int64_t>(static_cast<double>(sy) * phi);
            firstRow = -1;
        }
    }
    // Half the rows, rounded up: 5 rows need 3 pairs, 4 rows need 2.
    auto const rowPairs = static_cast<std::int64_t>((g.rows - 1) / 2 + 1);
    auto const columnPairs = static_cast<std::int64_t>((g.columns - 1) / 2 + 1);
    for (std::int64_t i = firstRow; i < rowPairs; ++i)
        for (std::int64_t j = firstColumn; j < columnPairs; ++j)
        {
            // With size 1000, m = 100 and x0 = 0, pair j = 1 spans 2050 to 2950.
            std::int64_t const lx = x0 + 2 * j * sx + h, hx = x0 + (2 * j + 1) * sx - h;
            std::int64_t const ly = y0 + 2 * i * sy + h, hy = y0 + (2 * i + 1) * sy - h;
            M2DSliceContour* c = NewContour(pattern);
            // Corners run clockwise with y up, as in the other patterns and in the box of ToLines.
            // Keep this direction, since the reversal there depends on it.
            c->AppendPoint(lx, ly);
            c->AppendPoint(lx, hy);
            c->AppendPoint(hx, hy);
            c->AppendPoint(hx, ly);
        }
}

// Draws squares of side Size standing on a corner. Unlike the other drawing methods it sets up no
// grid object and leaves m_grid alone.
void M2DSliceOperatorGridSplit::_DrawDiamonds(std::uint32_t k, std::int64_t m, std::int64_t xmin, std::int64_t ymin,
                                              std::int64_t xmax, std::int64_t ymax, M2DSliceContourLayer& pattern)
{
    P const& p = parameters;
    std::int64_t const s = p.Size;
    // Half the diagonal of the square: side 1000 gives 707. All centre spacings are multiples of
    // it.
    auto const h = static_cast<std::int64_t>(static_cast<double>(s) / kSqrt2);
    std::uint64_t const n = layerIndex, f = p.ShiftFactor;
    // Layers move the pattern in x only, in f steps over one diagonal of 2 * h: f = 4 and layer 5
    // give h / 2.
    auto const phaseX = static_cast<std::int64_t>(Step(n, f) * static_cast<std::uint64_t>(2 * h) / f);
    std::int64_t x0 = Below(xmin - h, 4 * h, phaseX % (4 * h));
    std::int64_t y0 = Below(ymin - h, 4 * h, 0);
    if (k == 1)
        x0 += 2 * h;
    else if (k == 2)
    {
        x0 += h;
        y0 += h;
    }
    else if (k == 3)
    {
        x0 += 3 * h;
        y0 += h;
    }
    // Moving a side inwards by m / 2 moves the corner by sqrt(2) times as much along the diagonal;
    // m = 100 takes 70 off h.
    auto const t = static_cast<std::int64_t>(static_cast<double>(m / 2) * kSqrt2);
    std::int64_t const a = h - t;
    std::int64_t row = 0;
    // Rows of a class are 2 * h apart and every second row is set off by 2 * h, half the spacing
    // in x. The four class offsets fill the places between.
    for (std::int64_t y = y0; y < ymax + s; y += 2 * h, ++row)
        for (std::int64_t x = x0 - 2 * h * (row % 2); x < xmax + s; x += 4 * h)
        {
            M2DSliceContour* c = NewContour(pattern);
            c->AppendPoint(x + a, y);
            c->AppendPoint(x, y - a);
            c->AppendPoint(x - a, y);
            c->AppendPoint(x, y + a);
        }
}

// Draws one of three classes of hexagons with corners pointing left and right, and registers each
// with the hexagon grid so that points can later be assigned to cells.
void M2DSliceOperatorGridSplit::_DrawHexagons(std::uint32_t k, std::int64_t m, std::int64_t xmin, std::int64_t ymin,
                                              std::int64_t xmax, std::int64_t ymax, M2DSliceContourLayer& pattern)
{
    P const& p = parameters;
    std::int64_t const s = p.Size, q = s / 2;
    // Half the height of a hexagon of side s: 1000 gives 866.
    auto const a = static_cast<std::int64_t>(static_cast<double>(s) * kHalfSqrt3);
    std::uint64_t const n = layerIndex, f = p.ShiftFactor;
    auto const phaseX = static_cast<std::int64_t>((Step(n, f) * 3 * static_cast<std::uint64_t>(q) / f) % static_cast<std::uint64_t>(3 * s));
    auto const phaseY = static_cast<std::int64_t>((Step(n, f) * 3 * static_cast<std::uint64_t>(a) / (2 * f)) % static_cast<std::uint64_t>(3 * a));
    std::int64_t const x0 = Below(xmin, 3 * s, phaseX);
    std::int64_t y0 = Below(ymin, 3 * a, phaseY);
    if (!m_hexagons)
        m_hexagons = std::make_unique<GridHexagons>();
    // Done once, so that the cells of all classes collect in one grid. It must come before y0 is
    // moved for k: the origin of y0 - 4 * a puts the first centre of class 2 in slot 0, of class 1
    // in slot 1 and of class 0 in slot 2. The slot width 3 * q is half the spacing of a class, as
    // odd rows lie in the columns between.
    if (m_hexagons->GetNumColumns() == 0)
        m_hexagons->Init(x0 - 2 * q, y0 - 4 * a, 3 * q, 2 * a, static_cast<std::uint64_t>((xmax - xmin) / (3 * q) + 4),
                         static_cast<std::uint64_t>((ymax - ymin) / (2 * a) + 8));
    m_grid = m_hexagons.get();
    if (k == 1)
        y0 -= 2 * a;
    else if (k == 2)
        y0 -= 4 * a;
    // The margin shortens the side, and height and corners follow from the shorter side while the
    // centres stay put. With s = 1000 and m = 100 the side is 950, b is 822 and pp is 475.
    std::int64_t const r = s - m / 2;
    auto const b = static_cast<std::int64_t>(static_cast<double>(r) * kHalfSqrt3);
    std::int64_t const pp = r / 2;
    std::int64_t row = 0;
    for (std::int64_t y = y0; y - b < ymax; y += 3 * a, ++row)
        for (std::int64_t x = x0 + (row % 2) * (3 * s / 2); x - s < xmax; x += 3 * s)
        {
            GridHexagons::Cell cell;
            cell.centreX = x;
            cell.centreY = y;
            cell.width = 4 * pp;
            cell.height = 2 * b;
            // When a later pass draws the same centres with another margin, its size replaces the
            // one stored before.
            m_hexagons->AddCell(cell);
            M2DSliceContour* c = NewContour(pattern);
            c->AppendPoint(x + 2 * pp, y);
            c->AppendPoint(x + pp, y - b);
            c->AppendPoint(x - pp, y - b);
            c->AppendPoint(x - 2 * pp, y);
            c->AppendPoint(x - pp, y + b);
            c->AppendPoint(x + pp, y + b);
        }
}

// Draws every stripe belonging to pass k as one closed contour, by repeating a template of outline
// points in x until the right end of the grid is passed.
void M2DSliceOperatorGridSplit::_DrawStripes(std::uint32_t k, std::int64_t xmin, std::int64_t ymin, std::int64_t xmax,
                                             std::int64_t ymax, M2DSliceContourLayer& pattern)
{
    P const& p = parameters;
    std::int64_t const s = p.Size;
    // Inset on each long side: an Overlap of -100 gives 50, a positive Overlap makes the stripes
    // grow.
    std::int64_t const f = -p.Overlap / 2;
    // Origin, pitch and template are fixed by the first pass, so the stripes of later passes fit
    // between those of the first.
    if (!m_stripes)
    {
        m_stripes = std::make_unique<GridStripes>(&parameters);
        GridStripes& g = *m_stripes;
        std::uint64_t const n = layerIndex, F = p.ShiftFactor;
        std::uint64_t const us = static_cast<std::uint64_t>(s);
        std::int64_t phaseY = static_cast<std::int64_t>(us * Step(n, F) / F);
        g.endX = xmax + 10;
        g.endY = ymax + 10;
        switch (p.Type)
        {
        case P::Stripe:
        {
            // Plain stripes move in y by ShiftX for each layer, on top of the fractional step that
            // the other stripe types use alone.
            phaseY = static_cast<std::int64_t>((n * static_cast<std::uint64_t>(p.ShiftX) + us * Step(n, F) / F) % us);
            bool const trim = booleanTrimming;
            g.originX = xmin - 10;
            // One period covers the whole width, so the two template entries are enough for a
            // plain stripe.
            g.pitchX = g.endX - g.originX;
            // Without booleanTrimming the stripes are s high on a pitch of 2 * s and get no inset.
            g.pitchY = trim ? s : 2 * s;
            std::int64_t const ff = trim ? f : 0;
            g.stripeTemplate = {{0, 0, ff, s - ff}, {g.pitchX, g.pitchX, ff, s - ff}};
            break;
        }
        case P::StripeHexagons:
        {
            // Height of a hexagon with side s: 1000 gives 1732.
            auto const c = static_cast<std::int64_t>(static_cast<double>(2 * s) * kHalfSqrt3);
            g.pitchX = 3 * s;
            g.pitchY = c;
            g.originX = Below(xmin, 3 * s, 0);
            g.stripeTemplate = {{0, 0, f, c - f}, {s, s, f, c - f}, {3 * s / 2, 3 * s / 2, c / 2 - f, c / 2 + f},
                                {5 * s / 2, 5 * s / 2, c / 2 - f, c / 2 + f}};
            break;
        }
        case P::StripeSquares:
            g.pitchX = 2 * s;
            g.pitchY = 2 * s;
            g.originX = Below(xmin, 2 * s, 0);
            // Each entry holds one point of the lower and one of the upper outline. The two
            // entries at x = s make the step between the half period in the upper part of the row
            // and the one in the lower part.
            g.stripeTemplate = {{0, 0, s - f, 2 * s - f}, {s, s, s - f, 2 * s - f}, {s, s, f, s + f}, {2 * s, 2 * s, f, s + f}};
            break;
        default: // StripeBricks
            g.pitchX = 2 * s;
            g.pitchY = 2 * s;
            g.originX = Below(xmin, 2 * s, 0);
            g.stripeTemplate = {{0, 0, f, 2 * s - f}, {s, s, f, 2 * s - f}, {s, s, s - f, s + f}, {2 * s, 2 * s, s - f, s + f}};
            break;
        }
        g.originY = Below(ymin, g.pitchY, phaseY % g.pitchY);
    }
    m_grid = m_stripes.get();
    GridStripes const& g = *m_stripes;
    // At least 1, because a step of 0 would keep the loop below on the same row forever.
    std::uint32_t const passes = std::max<std::uint32_t>(p.GetNumPasses(), 1);
    // With two passes, pass 0 draws rows 0, 2, 4 and pass 1 draws rows 1, 3, 5.
    for (std::int64_t row = k;; row += passes)
    {
        std::int64_t const c = g.originY + row * g.pitchY;
        if (c >= g.endY)
            break;
        M2DSliceContour* contour = NewContour(pattern);
        bool done = false;
        for (std::int64_t d = 0; !done; ++d)
            for (GridStripes::Point const& e : g.stripeTemplate)
            {
                std::int64_t const base = g.originX + d * g.pitchX;
                // Upper points go to the end and lower points to the front, so the contour closes
                // into a ring without a second walk back. The append must come first, as an empty
                // contour has no first point to insert before.
                contour->AppendPoint(base + e.upperX, c + e.upperY);
                contour->InsertBefore(contour->GetFirstPoint(), base + e.lowerX, c + e.lowerY);
                // The first point is the latest lower one, and its predecessor in the ring is the
                // latest upper one. The stripe is complete once both have reached endX.
                if (contour->GetFirstPoint()->x >= g.endX && contour->GetFirstPoint()->prev->x >= g.endX)
                {
                    done = true;
                    break;
                }
            }
    }
    M2DSliceUtilities::BooleanUnify(pattern, 0);
}
