#pragma once

// Cross-section areas of a closed mesh along a direction, sampled with scan lines through a triangle tree.
#include "math/mathcore/MMPoint3d.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class MStlBase;

class MStlOperatorFastCrossSectionArea
{
public:
    enum EAreaMode : std::int32_t
    {
        eLargestRegion = 0, ///< a cut's area is that of its largest connected region
        eAllRegions = 1     ///< a cut's area is the sum of its regions
    };

    struct MParams
    {
        double m_cutDistance = 10000.0;    ///< between consecutive cut planes (internal units, > 0)
        double m_lineDistance = 10000.0;   ///< between scan lines, and the width of each interval (> 0)
        std::optional<double> m_cutOrigin; ///< a position along the direction on the grid of cuts
        std::int32_t m_areaMode = eLargestRegion; ///< other values leave every area at 0
    };

    MStlOperatorFastCrossSectionArea();
    ~MStlOperatorFastCrossSectionArea();
    MStlOperatorFastCrossSectionArea(MStlOperatorFastCrossSectionArea const&) = delete;
    MStlOperatorFastCrossSectionArea& operator=(MStlOperatorFastCrossSectionArea const&) = delete;

    // Keeps the mesh (the caller keeps it alive and unchanged) and builds a triangle tree over it; null
    // clears the model and the tree.
    void SetInputModel(MStlBase const* mesh);
    void SetParams(MParams const& params) { _params = params; }

    // One pair (area, height) per cut perpendicular to `direction`, in increasing height; the list is
    // cleared first. 0 done (an empty list for a zero direction or a part thinner than half the cut
    // distance without origin); 1 no model; 2 a cut or line distance that is not positive and finite (the
    // list is emptied). Repeated calls with the same inputs give the same list.
    int GetCrossSectionAreas(std::vector<std::pair<double, double>>& areas,
                             MMPoint3d<double> const& direction) const;

    // The area of one cut from its rows of sorted, disjoint intervals: overlapping intervals of neighbouring
    // rows form regions, a region's area is the sum of its interval lengths times the line distance.
    double _ProcessOneCut(std::vector<std::vector<std::pair<double, double>>> const& rows) const;

private:
    struct Tree;
    MStlBase const* _mesh = nullptr;
    std::unique_ptr<Tree> _tree;
    MParams _params;
};
