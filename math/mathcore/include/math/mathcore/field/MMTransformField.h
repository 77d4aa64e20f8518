#pragma once

#include "math/mathcore/MMTransform.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "math/mathcore/MPolyPlaneSectors.h"
#include "math/mathcore/field/MMTransformLinePerspective.h"

#include <memory>
#include <vector>

// Unrolls the space around a polyline into a flat strip: each segment, seen from the focal point of its
// sector, is mapped by a transform of its own onto a rectangle of the strip as wide as the segment, so
// that the polyline becomes 0 ... its length along x, the band above it 0 ... the height along y, and
// the depth in front of or behind it z. A point uses the transform of the sector it lies in (points
// outside every sector pass unchanged); the inverse picks the sector by x. Before MakeTransformation
// (or after one that threw) the field is unbuilt and passes every point unchanged.
class MMTransformField : public MMTransform
{
public:
    MMTransformField() = default;
    // Copies everything, the sector transforms as clones.
    MMTransformField(MMTransformField const& other);
    MMTransformField& operator=(MMTransformField const& other);
    ~MMTransformField() override;

    // Builds the sectors of the polyline seen along direction and one transform per segment; the strip
    // is height high. A degenerate segment view throws MMTransformException(InvalidLinePerspective) and
    // leaves the field unbuilt.
    void MakeTransformation(std::vector<MMPoint3d<double>> const& polyline,
                            MMPoint3d<double> const& direction, double height);
    // Locks every later transform to the sector of p (or unlocks, -1, when p lies outside every sector);
    // returns the lock.
    int LockSector(MMPoint3d<double> const& p) const;
    // Exchanges forward and inverse; true.
    bool Invert() override;
    // False.
    bool IsIdentity() const override;
    MMTransformField* Clone() const override;
    // False: no single matrix.
    bool ConvertToFloat16(float* matrix16) const override;

    // The strip: x from 0 to the polyline's length, y from 0 to the height (x maximum 0 when unbuilt).
    void GetResultBoundingBox(double& xMin, double& xMax, double& yMin, double& yMax) const;
    // The half depth of the sector views: min(-0.99 negative, 0.99 positive displacement) - offset.
    double GetHalfZRange() const;
    // True with fewer than 3 points or when all points lie in one plane perpendicular to direction.
    bool _PolylineOk(std::vector<MMPoint3d<double>> const& polyline,
                     MMPoint3d<double> const& direction) const;

    MPolyPlaneSectors const& GetSectors() const { return _Sectors; }
    std::vector<double> const& GetXStart() const { return _XStart; }
    std::size_t GetNumSectorTransforms() const { return _SectorTransforms.size(); }

protected:
    bool _Transform(MMPoint3d<double>& out, MMPoint3d<double> const& in, bool direction) const override;
    bool _InverseTransform(MMPoint3d<double>& out, MMPoint3d<double> const& in,
                           bool direction) const override;
    virtual bool _TransformForward(MMPoint3d<double>& out, MMPoint3d<double> const& in, bool direction) const;
    virtual bool _TransformBackward(MMPoint3d<double>& out, MMPoint3d<double> const& in,
                                    bool direction) const;

    void _BuildSectors(std::vector<MMPoint3d<double>> const& polyline, MMPoint3d<double> const& direction);
    void _RemakeTransformation();
    // The view of sector j (eye at its focal point, z along its normal); the result of its Invert. Throws
    // MPolyPlaneException when the focal point does not exist.
    bool _MakeTransformationView(MMTransformMatrix& view, unsigned short j,
                                 std::vector<MMPoint3d<double>> const& polyline) const;
    void _MakeTransformationPerspective(MMTransformLinePerspective& perspective, unsigned short j,
                                        MMTransformMatrix const& view) const;
    void _MakeTransformationXTranslation(MMTransformMatrix& placement, unsigned short j) const;
    // The orthographic piece of sector j, owned by the caller.
    MMTransform* _MakeOrthographic(unsigned short j) const;
    void _ComputeXStart();
    void _DeleteTransforms(unsigned long capacityHint);

private:
    int _ValidLock() const;

    MPolyPlaneSectors _Sectors;
    std::vector<double> _XStart;
    std::vector<MMPoint3d<double>> _Polyline;
    std::vector<std::unique_ptr<MMTransform>> _SectorTransforms;
    double _BaseLevel = 0.0;
    double _Height = 1.0;
    double _Offset = 0.0;
    bool _Inverted = false;
    mutable int _LockedSector = -1;
};
