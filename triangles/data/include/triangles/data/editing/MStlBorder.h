#pragma once

#include "triangles/data/topology/MStlBorderPointData.h"

#include "fileio/sax/ISAXPersist.h"

#include <cstdint>

class MProjector;
class MStlBase;
class MStlPoint;

// Mesh borders: closed contours whose points stand on mesh points (the open edges around a hole, the
// rim of a grown region, the outline of marked triangles). Measures are made in a plane: with
// `useBorderCoordinates` in the border points' own x and y (set by PROJECT_POINT), otherwise in the x and
// y of the mesh points under them. Turning directions are one byte: 0 undetermined, 1 counter-clockwise,
// 2 clockwise (x to the right, y up).
using MStlBorderPoint = M3dBorderPoint<double, MStlBorderPointData>;
using MStlBorderContour = M3dBorderContour<double, MStlBorderPointData, MStlBorderPoint>;
using MStlBorderBase = M3dBorder<double, MStlBorderPointData, MStlBorderContour>;

// The border of plain mesh points that other code builds; MStlBorder converts from it.
using MStlPlainBorderPoint = M3dBorderPoint<double, MStlPoint*>;
using MStlPlainBorderContour = M3dBorderContour<double, MStlPoint*, MStlPlainBorderPoint>;
using MStlPlainBorder = M3dBorder<double, MStlPoint*, MStlPlainBorderContour>;

// A mesh border that persisted objects can refer to. It owns its contours; each contour made here has
// a point pool of its own. Not thread-safe.
class MStlBorder : public MStlBorderBase, public virtual ISAXReference
{
public:
    MStlBorder() = default;
    ~MStlBorder() override = default;
    // Copies every contour and point (x, y and the whole payload). Throws std::bad_alloc.
    MStlBorder(MStlBorder const& other);
    MStlBorder& operator=(MStlBorder const& other);
    // Copies x, y and the mesh point of every point of a plain border; mark, deviation and grow status 0.
    explicit MStlBorder(MStlPlainBorder const& other);
    MStlBorder& operator=(MStlPlainBorder const& other);

    // The sum of the point counts of all contours.
    std::uint64_t NumberOfEdges() const;
    // Removes and destroys every contour with fewer than n points.
    void RemoveContoursWithLessEdgesThan(std::uint64_t n);
    // Moves all contours of `other`, in their order, to the end of this border; `other` is left empty.
    void Add(MStlBorder* other);
    // Stores a turning direction in every contour (STL_BORDER_CONTOUR_VUL_DRAAIRICHTING_IN).
    void FillTurningDirections();
    // From the total of the contours' trapezoid sums in mesh coordinates: 2 positive, 1 negative, 0 zero.
    unsigned char TurningDirection() const;
    // The absolute value of that total, in square internal units (holes cancel against outer contours).
    double SurfaceArea() const;
    // Removes back-and-forth edges from every contour; a contour left with fewer than 3 points goes.
    void RemoveDoubleEdges();
    // STL_BORDER_CONTOUR_UPDATE_MARK on every contour.
    void UpdatePointMarks();
    // Fills the border's holes with triangles of the mesh: with a projector every point is projected
    // first; holes are bridged to their outer contours (MergeToOnlyOuterContours) and every contour is
    // then filled as STL_BORDER_CONTOUR_FILL_WITH_TRIANGLES does. The contours are consumed.
    void FillWithTriangles(MStlBase* mesh, MProjector* projector);

protected:
    MStlBorderContour* _CreateNewContour() override { return new MStlBorderContour(); }
};

// Per border point.
void STL_BORDER_POINT_MARKEER(MStlBorderPoint& point);
void STL_BORDER_POINT_DEMARKEER(MStlBorderPoint& point);
bool STL_BORDER_POINT_IS_GEMARKEERD(MStlBorderPoint const& point);
// Corner angle at the point in degrees (0 to 360), on the right-hand side of the walking direction:
// below 180 at a right turn, above at a left turn; 180 when a neighbour coincides with the point.
double STL_BORDER_POINT_HOEK(MStlBorderPoint const& point, bool useBorderCoordinates);
// deviation := integer part of |180 - HOEK| * 100 / 180.
void STL_BORDER_POINT_VUL_VERLEGD_IN(MStlBorderPoint& point, bool useBorderCoordinates);
// Marks the single triangle that runs through the edge from the point to its successor, if there is one.
void STL_BORDER_POINT_MARKEER_AANGRENZENDE_DRIEHOEK(MStlBorderPoint& point);
// mark := 1 when exactly one triangle runs through the outgoing edge and it is marked, else 0.
void STL_BORDER_POINT_UPDATE_MARK(MStlBorderPoint& point);
// Projects the mesh point with the projector; the first two results become the point's x and y.
void PROJECT_POINT(MStlBorderPoint* point, MProjector* projector);

// Per contour.
unsigned char STL_BORDER_CONTOUR_DRAAIRICHTING(MStlBorderContour const& contour, bool useBorderCoordinates);
unsigned char STL_BORDER_CONTOUR_HOEKEN_DRAAIRICHTING(MStlBorderContour const& contour,
                                                      bool useBorderCoordinates);
// The trapezoid sum (positive for a clockwise ring); 0 for fewer than 3 points.
double STL_BORDER_CONTOUR_OPPERVLAKTE(MStlBorderContour const& contour, bool useBorderCoordinates);
unsigned char STL_BORDER_CONTOUR_OPPERVLAKTE_DRAAIRICHTING(MStlBorderContour const& contour,
                                                          bool useBorderCoordinates);
// Stores the first decided of the combined, turn-sum and area tests (mesh coordinates); 1 or 2.
void STL_BORDER_CONTOUR_VUL_DRAAIRICHTING_IN(MStlBorderContour& contour);
// Removes back-and-forth edge pairs P -> Q -> P; a two-point contour is emptied.
void STL_BORDER_CONTOUR_VERWIJDER_DUBBELE_EDGES(MStlBorderContour& contour);
void STL_BORDER_CONTOUR_MARKEER(MStlBorderContour& contour);
void STL_BORDER_CONTOUR_UPDATE_MARK(MStlBorderContour& contour);
bool STL_BORDER_CONTOUR_IS_GEMARKEERD(MStlBorderContour const& contour);
void STL_BORDER_CONTOUR_MARKEER_AANGRENZENDE_DRIEHOEKEN(MStlBorderContour& contour, bool alsoMarkPoints);
// Adds 1 to the status byte of the mesh point under every border point; the byte saturates at 255, so
// a point on many border points is never taken for a free one.
void STL_BORDER_CONTOUR_ZET_STATUS(MStlBorderContour& contour);
void PROJECT_CONTOUR(MStlBorderContour* contour, MProjector* projector);
// Closes the contour with triangles of the mesh (added with no surface, in contour order, so a contour
// running clockwise in its plane gets its right-hand side filled), cutting the most bent ear first and
// relaxing the ear tests as attempts fail, so that it always ends. With a projector the points are
// projected first; otherwise their plane coordinates are used. Cut points leave the contour, which is
// left with at most two points. A refused triangle is skipped. With markTriangles new triangles are marked.
void STL_BORDER_CONTOUR_FILL_WITH_TRIANGLES(MStlBorderContour& contour, MStlBase* mesh, MProjector* projector,
                                            bool markTriangles);

// Per border.
void STL_BORDER_ZET_STATUS(MStlBorder& border);
// A new array (array new; the caller deletes it with delete[]) of all border points, contour by contour
// from each head; its length is NumberOfEdges().
MStlBorderPoint** MAKE_BORDER_POINT_ARRAY(MStlBorder& border);
