/*
 * Measures and edits one contour at a time by walking its ring of points for as many steps as it
 * has points. Direction is judged from two independent signals, the signed area and the sum of the
 * turns at the points, and is coded as 2 for a positive sense, 1 for a negative one and 0 for
 * undecided. Measures take mesh coordinates unless border coordinates are asked for, which is how
 * a contour is measured after PROJECT_CONTOUR has rewritten its x and y. Marks, status counts and
 * projection apply a single-point operation to the whole ring.
 */
#include "triangles/data/editing/MStlBorder.h"

#include "triangles/data/mesh/MStlBase.h"

#include <cmath>

// The measures and edits of whole mesh border contours.

namespace
{
// Straight points add nothing. A square run clockwise, with y pointing up, gives 4 * (180 - 90) =
// 360; run the other way it gives 4 * (180 - 270) = -360.
double TurnSum(MStlBorderContour const& contour, bool useBorderCoordinates)
{
    double sum = 0.0;
    MStlBorderPoint const* p = contour.GetFirstPoint();
    for (std::uint64_t i = 0; i < contour.GetNumPoints(); ++i, p = p->next)
        sum += 180.0 - STL_BORDER_POINT_HOEK(*p, useBorderCoordinates);
    return sum;
}

// The successor is read after f returns, so f must not remove the point it is given. An empty
// contour never calls f.
template <class F> void ForEachPoint(MStlBorderContour& contour, F&& f)
{
    MStlBorderPoint* p = contour.GetFirstPoint();
    for (std::uint64_t i = 0; i < contour.GetNumPoints(); ++i, p = p->next)
        f(*p);
}
} // namespace

double STL_BORDER_CONTOUR_OPPERVLAKTE(MStlBorderContour const& contour, bool useBorderCoordinates)
{
    if (contour.GetNumPoints() < 3)
        return 0.0;
    auto x = [&](MStlBorderPoint const* p) {
        return useBorderCoordinates || p->data.meshPoint == nullptr ? p->x
                                                                     : static_cast<double>(p->data.meshPoint->GetX());
    };
    auto y = [&](MStlBorderPoint const* p) {
        return useBorderCoordinates || p->data.meshPoint == nullptr ? p->y
                                                                     : static_cast<double>(p->data.meshPoint->GetY());
    };
    double sum = 0.0;
    MStlBorderPoint const* p = contour.GetFirstPoint();
    // Each edge adds the signed trapezoid between itself and the x axis. For (0,0), (0,1), (1,1),
    // (1,0) the terms are 0, 1, 0 and 0, so this clockwise unit square has area +1; reversed it
    // has -1.
    for (std::uint64_t i = 0; i < contour.GetNumPoints(); ++i, p = p->next)
        sum += (x(p->next) - x(p)) * (y(p) + y(p->next)) * 0.5;
    return sum;
}

unsigned char STL_BORDER_CONTOUR_DRAAIRICHTING(MStlBorderContour const& contour, bool useBorderCoordinates)
{
    if (contour.GetNumPoints() < 3)
        return 1;
    double const s = STL_BORDER_CONTOUR_OPPERVLAKTE(contour, useBorderCoordinates);
    double const t = TurnSum(contour, useBorderCoordinates);
    // Both signals must agree, with 10 degrees of slack for rounding in the summed angles. A
    // figure eight turns by about 0 in total and therefore stays undecided.
    if (s > 0.0 && std::fabs(t - 360.0) < 10.0)
        return 2;
    if (s < 0.0 && std::fabs(t + 360.0) < 10.0)
        return 1;
    return 0;
}

unsigned char STL_BORDER_CONTOUR_HOEKEN_DRAAIRICHTING(MStlBorderContour const& contour, bool useBorderCoordinates)
{
    if (contour.GetNumPoints() < 3)
        return 1;
    double const t = TurnSum(contour, useBorderCoordinates);
    if (std::fabs(t - 360.0) < 10.0)
        return 2;
    if (std::fabs(t + 360.0) < 10.0)
        return 1;
    return 0;
}

unsigned char STL_BORDER_CONTOUR_OPPERVLAKTE_DRAAIRICHTING(MStlBorderContour const& contour,
                                                          bool useBorderCoordinates)
{
    if (contour.GetNumPoints() < 3)
        return 1;
    return STL_BORDER_CONTOUR_OPPERVLAKTE(contour, useBorderCoordinates) > 0.0 ? 2 : 1;
}

void STL_BORDER_CONTOUR_VUL_DRAAIRICHTING_IN(MStlBorderContour& contour)
{
    unsigned char direction = STL_BORDER_CONTOUR_DRAAIRICHTING(contour, false);
    // The tests go from strict to lenient: both signals, then the turns alone, then the area
    // alone. The last one answers only 1 or 2, so the stored direction is never 0; a zero area
    // counts as 1.
    if (direction == 0)
        direction = STL_BORDER_CONTOUR_HOEKEN_DRAAIRICHTING(contour, false);
    if (direction == 0)
        direction = STL_BORDER_CONTOUR_OPPERVLAKTE_DRAAIRICHTING(contour, false);
    contour.SetTurningDirection(direction);
}

void STL_BORDER_CONTOUR_VERWIJDER_DUBBELE_EDGES(MStlBorderContour& contour)
{
    if (contour.GetNumPoints() == 2)
    {
        contour.MakeEmpty();
        return;
    }
    MStlBorderPoint* p = contour.GetFirstPoint();
    std::uint64_t unchanged = 0;
    // A full round without a removal ends the search. The counter restarts after each removal
    // because cutting one spur can expose another: A B C D C B E becomes A B C B E and then A B E.
    while (contour.GetNumPoints() >= 2 && unchanged < contour.GetNumPoints() + 3)
    {
        MStlBorderPoint* q = p->next;
        MStlBorderPoint* r = q->next;
        if (contour.GetNumPoints() == 2)
        {
            contour.MakeEmpty();
            return;
        }
        // The contour goes from p to q and straight back to the same mesh point, so q and r are
        // dropped and p stands for both ends.
        if (p->data.meshPoint == r->data.meshPoint)
        {
            contour.RemovePoint(q);
            contour.RemovePoint(r);
            // p is the one of the three that survives, so it can serve as head whichever point was
            // head before.
            contour._SetFirstPoint(p);
            unchanged = 0;
            continue;
        }
        p = q;
        ++unchanged;
    }
}

void STL_BORDER_CONTOUR_MARKEER(MStlBorderContour& contour)
{
    ForEachPoint(contour, [](MStlBorderPoint& p) { STL_BORDER_POINT_MARKEER(p); });
}

void STL_BORDER_CONTOUR_UPDATE_MARK(MStlBorderContour& contour)
{
    ForEachPoint(contour, [](MStlBorderPoint& p) { STL_BORDER_POINT_UPDATE_MARK(p); });
}

// An empty contour counts as marked.
bool STL_BORDER_CONTOUR_IS_GEMARKEERD(MStlBorderContour const& contour)
{
    MStlBorderPoint const* p = contour.GetFirstPoint();
    for (std::uint64_t i = 0; i < contour.GetNumPoints(); ++i, p = p->next)
        if (!STL_BORDER_POINT_IS_GEMARKEERD(*p))
            return false;
    return true;
}

void STL_BORDER_CONTOUR_MARKEER_AANGRENZENDE_DRIEHOEKEN(MStlBorderContour& contour, bool alsoMarkPoints)
{
    ForEachPoint(contour, [](MStlBorderPoint& p) { STL_BORDER_POINT_MARKEER_AANGRENZENDE_DRIEHOEK(p); });
    if (alsoMarkPoints)
        STL_BORDER_CONTOUR_MARKEER(contour);
}

// Counts visits, so a mesh point occurring twice goes up by 2. The count stops at 255 instead of
// wrapping to 0.
void STL_BORDER_CONTOUR_ZET_STATUS(MStlBorderContour& contour)
{
    ForEachPoint(contour, [](MStlBorderPoint& p) {
        if (MStlPoint* m = p.data.meshPoint)
            if (m->GetStatusByte() < 255)
                m->SetStatusByte(static_cast<unsigned char>(m->GetStatusByte() + 1));
    });
}

void PROJECT_CONTOUR(MStlBorderContour* contour, MProjector* projector)
{
    if (contour != nullptr)
        ForEachPoint(*contour, [&](MStlBorderPoint& p) { PROJECT_POINT(&p, projector); });
}

void STL_BORDER_ZET_STATUS(MStlBorder& border)
{
    for (MStlBorderContour* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        STL_BORDER_CONTOUR_ZET_STATUS(*c);
}

// The caller must release the array with delete[]. Its length is border.NumberOfEdges(), taken
// before the border changes, and the entries point at the border's own points, not at copies.
MStlBorderPoint** MAKE_BORDER_POINT_ARRAY(MStlBorder& border)
{
    MStlBorderPoint** points = new MStlBorderPoint*[border.NumberOfEdges()];
    std::uint64_t i = 0;
    for (MStlBorderContour* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        ForEachPoint(*c, [&](MStlBorderPoint& p) { points[i++] = &p; });
    return points;
}
