#pragma once

#include "math/mathcore/MMPoint3d.h"

class MMTransformMatrix;

// A local 3D frame: a position and three unit axes, converting global coordinates into local ones,
// local = (X . q, Y . q, Z . q) + translation. The cached translation -(X . p, Y . p, Z . p) is kept
// by every setter; SetXYZAxes, GenerateXYZ and Initialize refresh it too. A zero axis given to a setter
// stays zero and leaves the frame degenerate; callers pass non-zero, non-parallel axes.
class M3DAxesBinded
{
public:
    // Position (0, 0, 0) and the identity axes.
    M3DAxesBinded();
    M3DAxesBinded(M3DAxesBinded const& other);
    M3DAxesBinded& operator=(M3DAxesBinded const& other);
    virtual ~M3DAxesBinded() = default;

    // Position (0, 0, 0) and the identity axes.
    void Initialize();
    // The origin of the frame in global coordinates.
    void SetAxesPosition(MMPoint3d<double> const& p);
    // One axis = v normalised; the other axes unchanged.
    void SetXAxis(MMPoint3d<double> const& v);
    void SetYAxis(MMPoint3d<double> const& v);
    void SetZAxis(MMPoint3d<double> const& v);
    // Two axes normalised, the third generated as their cross product.
    void SetXYAxes(MMPoint3d<double> const& x, MMPoint3d<double> const& y);
    void SetYZAxes(MMPoint3d<double> const& y, MMPoint3d<double> const& z);
    void SetXZAxes(MMPoint3d<double> const& x, MMPoint3d<double> const& z);
    // The three axes normalised; nothing generated.
    void SetXYZAxes(MMPoint3d<double> const& x, MMPoint3d<double> const& y, MMPoint3d<double> const& z);
    // Z = X x Y, X = Y x Z, Y = Z x X, normalised.
    void GenerateZ();
    void GenerateX();
    void GenerateY();
    // Z = n normalised, then X and Y completed from it (GenerateXY).
    void SetNormal(MMPoint3d<double> const& n);
    void SetDirection(MMPoint3d<double> const& n);
    // X and Y completed from Z: Y is a unit perpendicular of Z chosen by Z's smaller components, X = Y x Z.
    void GenerateXY();
    // The identity axes; the position is kept.
    void GenerateXYZ();

    // The fields.
    MMPoint3d<double> const& GetAxesPosition() const { return _position; }
    MMPoint3d<double> const& GetXAxis() const { return _xAxis; }
    MMPoint3d<double> const& GetYAxis() const { return _yAxis; }
    MMPoint3d<double> const& GetZAxis() const { return _zAxis; }

    // translation = -(X . position, Y . position, Z . position).
    void _UpdateTranslation();
    // Local coordinates of the global point q: (X . q, Y . q, Z . q) + translation.
    void _TransformPointToLocalSystem(MMPoint3d<double>& out, MMPoint3d<double> const& q) const;
    void _TransformPointToLocalSystem(MMPoint3d<double>& q) const;
    // Local components of the vector v: (X . v, Y . v, Z . v), no translation.
    void _TransformVectorToLocalSystem(MMPoint3d<double>& out, MMPoint3d<double> const& v) const;
    void _TransformVectorToLocalSystem(MMPoint3d<double>& v) const;
    // out = (X . q, Y . q, Z . q): the axes alone, no translation.
    void TransformPoint(MMPoint3d<double>& out, MMPoint3d<double> const& q) const;
    // m becomes the local-to-global matrix: l -> position + lx X + ly Y + lz Z.
    void GetTransformation(MMTransformMatrix& m) const;
    // m becomes the global-to-local matrix: q -> (X . (q - p), Y . (q - p), Z . (q - p)).
    void GetTransformationTo(MMTransformMatrix& m) const;

    // Copies all five fields.
    virtual void Copy(M3DAxesBinded const& other);

private:
    MMPoint3d<double> _position;
    MMPoint3d<double> _xAxis;
    MMPoint3d<double> _yAxis;
    MMPoint3d<double> _zAxis;
    MMPoint3d<double> _translation;
};
