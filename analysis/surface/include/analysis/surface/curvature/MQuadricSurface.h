#pragma once

#include "math/mathcore/MMPoint3d.h"
#include "math/mathcore/MMTransformMatrix.h"

#include <vector>

// A height-field quadric z = a x^2 + b x y + c y^2 + d x + e y + f over a local frame. The
// transformation maps the local frame to model coordinates: translation = the fit centre, rotation
// columns = the local axes u (x), v (y) and n (z). Curvatures are taken at the local origin and use a to
// e only; they are in 1 / model unit.
class MQuadricSurface
{
public:
    // Coefficients 0, identity transformation.
    MQuadricSurface() = default;

    // Stores a, b, c, d, e, f in this order.
    void SetCoefs(double a, double b, double c, double d, double e, double f);
    // Copies the transformation (local frame to model coordinates).
    void SetTransformation(MMTransformMatrix const& transformation);
    // Coefficients 0 and the identity transformation.
    void Reset();

    // The height of the surface at local (x, y).
    double _GetZValue(double x, double y) const;
    // Mean curvature at the local origin.
    double GetCurvatureMean() const;
    // The Gaussian curvature K at the local origin given as its signed square root (sqrt|K|, negative when
    // K < 0).
    double GetCurvatureGaussian() const;
    // The principal curvatures with |k1| <= |k2| and k1 + k2 = -2 H (the opposite sign to the mean).
    void _GetCurvatureK1K2(double& k1, double& k2) const;
    double GetCurvatureK1() const;
    double GetCurvatureK2() const;
    // |z - height(x, y)| of the point in the local frame: the distance along the local z axis.
    double GetDistanceToPoint(MMPoint3d<double> const& point) const;

    // Weighted least-squares fit to `points` around `centre` (model coordinates), one weight per point
    // (at least as many weights as points). `normal` is read as the unit normal of the first frame and
    // written with the normal of the frame of the last fit; with `refine` the frame is turned towards the
    // fitted surface's normal until it moves less than one degree (at most 20 fits; without convergence
    // `normal` gets its input value back). Returns false and changes neither the surface nor `normal` when
    // there are fewer than 6 points, or when the normal equations cannot be solved even with their zero
    // diagonal entries set to 1, or a coefficient comes out not finite.
    bool Fit(MMPoint3d<double> const& centre, std::vector<MMPoint3d<double>>& points,
             std::vector<double>& weights, MMPoint3d<double>& normal, bool refine);

    double GetA() const { return m_a; }
    double GetB() const { return m_b; }
    double GetC() const { return m_c; }
    double GetD() const { return m_d; }
    double GetE() const { return m_e; }
    double GetF() const { return m_f; }
    MMTransformMatrix const& GetTransformation() const { return m_transformation; }

private:
    double m_a = 0.0;
    double m_b = 0.0;
    double m_c = 0.0;
    double m_d = 0.0;
    double m_e = 0.0;
    double m_f = 0.0;
    MMTransformMatrix m_transformation;
};
