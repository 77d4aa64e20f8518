#pragma once

#include <cstdint>

// Plain records of the NURBS routines and the small point helpers over them. Arrays inside the records
// belong to their holder; routines that change an array's length replace it by one allocated with array
// new and release the old one with array delete.
namespace Nurbs
{

// A Cartesian point.
struct Point
{
    double x; // coordinates
    double y;
    double z;
};

// A homogeneous control point: x, y, z are the Cartesian coordinates already multiplied by the weight w.
struct Point4D
{
    double x;
    double y;
    double z;
    double w; // the weight
};

// The two parameters of a surface.
struct Point2D
{
    double u;
    double v;
};

// A NURBS curve.
struct NURBSCurv
{
    std::int32_t order;   // k, the degree plus one
    std::int64_t n_ctrl;  // n, the number of control points
    double* knots;        // n + k non-decreasing knots
    double t_min;         // valid parameter range: knots[k - 1] ...
    double t_max;         // ... knots[n] for the uniform vectors
    Point4D* ctrl;        // n homogeneous control points
};

// A NURBS surface; control point (i, j) is ctrl[i * n_v + j].
struct NURBSSurf
{
    std::int32_t order_u; // orders in u and v
    std::int32_t order_v;
    std::int64_t n_u;     // control points in u and v
    std::int64_t n_v;
    double* knots_u;      // n_u + order_u knots
    double* knots_v;      // n_v + order_v knots
    double reserved[4];   // kept for the layout; read and written by nothing
    Point4D* ctrl;        // n_u * n_v control points, u index major
};

// The work-space description of a fit: at most capacity / 10 measured points, at most
// min(floor(sqrt(capacity)), 2000) control points, and points times control points at most capacity.
struct spd_Comm
{
    void* reserved;        // not read by the routines
    std::int64_t capacity; // size of the work space in values
};

// Point helpers (records by value).
Point MakeP(double x, double y, double z);
Point MakeOrigin();
Point PCOPY(Point p);
Point AddP(Point a, Point b);
// b - a: the second minus the first.
Point SubP(Point a, Point b);
Point PScale(Point p, double s);
// (p.x, p.y, p.z, w) with no multiplication by w.
Point4D MakeP4D(Point p, double w);
// (q.x, q.y, q.z) with no division by q.w.
Point P4DtoP(Point4D q);
Point4D MakeZero();
Point4D P4DCOPY(Point4D q);
// Sum of all four components.
Point4D AddP4D(Point4D a, Point4D b);
// Adds the Cartesian points and the weights: h = a.w + b.w, (h (a.x / a.w + b.x / b.w), ..., h).
Point4D AddP4DB(Point4D a, Point4D b);
// b - a in all four components.
Point4D SubP4D(Point4D a, Point4D b);
// s times all four components.
Point4D P4DScale(Point4D q, double s);
// (s^2 q.x, s^2 q.y, s^2 q.z, s q.w): scales the Cartesian point and the weight by s.
Point4D P4DScaleB(Point4D q, double s);

} // namespace Nurbs
