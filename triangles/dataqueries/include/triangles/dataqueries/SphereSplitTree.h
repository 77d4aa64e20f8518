#pragma once

// The unit sphere divided into spherical triangles: the 20 faces of an icosahedron, each split into four
// children down to a given depth. The leaf centres are an almost uniform set of directions; values added
// at directions can be summed over spherical caps.
#include "math/mathcore/MMPoint3d.h"

#include <memory>
#include <vector>

class SphereSplitTree
{
public:
    class SphereTriangle
    {
    public:
        // The corners are normalised (a zero vector stays unchanged); with levels >= 1 the triangle gets
        // four children of levels - 1.
        SphereTriangle(MMPoint3d<double> const& a, MMPoint3d<double> const& b, MMPoint3d<double> const& c, int levels);

        bool IsPointInside(MMPoint3d<double> const& p) const;
        // Adds the value when p is inside; the value goes down to the first child that holds p. A value
        // that no child takes through rounding stays with this triangle. Returns whether p was inside.
        bool AddPointValue(MMPoint3d<double> const& p, double value);
        // Sum of the values in the cap of directions whose cosine with p is at least cosLimit.
        double GetValue(MMPoint3d<double> const& p, double cosLimit) const;
        // Largest angle in degrees between a leaf's centre and a point of that leaf.
        double GetMaxError() const;
        MMPoint3d<double> GetCenter() const;
        void GetCentersOfLowLevelTriangles(std::vector<MMPoint3d<double>>& out) const;

        MMPoint3d<double> const& Corner(int i) const { return _corners[i]; }
        SphereTriangle const* Child(int i) const { return _children[i].get(); }
        double Value() const { return _value; }

    private:
        double _GetMaxCosine(MMPoint3d<double> const& p) const;
        double _GetMinCosine(MMPoint3d<double> const& p) const;
        static MMPoint3d<double> _GetExtremumPoint(MMPoint3d<double> const& p, MMPoint3d<double> const& e1,
                                                   MMPoint3d<double> const& e2);

        MMPoint3d<double> _corners[3];
        std::unique_ptr<SphereTriangle> _children[4];
        double _value = 0;
        double _kept = 0; // the part of _value that no child holds
    };

    explicit SphereSplitTree(int levels);
    ~SphereSplitTree();
    SphereSplitTree(SphereSplitTree const&) = delete;
    SphereSplitTree& operator=(SphereSplitTree const&) = delete;

    // Empties `out` and appends the leaf centres: 20 * 4^levels unit vectors (20 for levels < 1).
    static void GetUniformlyDistributedPoints(std::vector<MMPoint3d<double>>& out, int levels);

    bool AddPointValue(MMPoint3d<double> const& p, double value);
    double GetValue(MMPoint3d<double> const& p, double cosLimit) const;
    double GetMaxError() const;

    std::size_t GetNumberOfTopTriangles() const { return _top.size(); }
    SphereTriangle const& GetTopTriangle(std::size_t i) const { return *_top[i]; }

private:
    std::vector<std::unique_ptr<SphereTriangle>> _top;
};
