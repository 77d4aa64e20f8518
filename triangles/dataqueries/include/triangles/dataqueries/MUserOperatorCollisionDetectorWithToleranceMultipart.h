#pragma once

// Which pairs of placed parts (standard or compact meshes) come within a tolerance of each other.
#include "math/mathcore/MMTransformMatrix.h"

#include <utility>
#include <variant>
#include <vector>

class MStlBase;
class MStlCompact;

class MUserOperatorCollisionDetectorWithToleranceMultipart
{
public:
    struct MParams
    {
        double tolerance = 5000.0; ///< internal units (0.5 mm); +infinity: any two parts with triangles
    };
    struct Part
    {
        std::variant<MStlBase const*, MStlCompact const*> mesh; ///< not owned; must outlive Operate
        MMTransformMatrix transform;                             ///< placement into the common space
    };

    MUserOperatorCollisionDetectorWithToleranceMultipart() = default;

    void SetAllParams(MParams const& params) { _params = params; }
    // Appends a part; returns its index (0, 1, ...).
    unsigned long AddPart(MStlBase const* mesh, MMTransformMatrix transform);
    unsigned long AddPart(MStlCompact const* mesh, MMTransformMatrix transform);

    // 1 without parts (collisions untouched); else replaces the collisions and answers 0. Each colliding
    // unordered pair appears once as (tree part, other part), the tree on the part with more triangles.
    // A matrix the math core cannot apply raises its transform exception.
    int Operate();
    void GetCollisions(std::vector<std::pair<unsigned long, unsigned long>>& out) const { out = _collisions; }

private:
    std::vector<Part> _parts;
    std::vector<std::pair<unsigned long, unsigned long>> _collisions;
    MParams _params;
};
