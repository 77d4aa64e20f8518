#pragma once

#include "math/mathcore/M3DBoundingBox.h"
#include "math/mathcore/MMTransformMatrix.h"

#include <memory>
#include <vector>

namespace TrevSDK::Common
{
class IProgressDelegate;
}

/// Places parts given only as axis-aligned boxes in a rectangular or cylindrical build volume with the
/// bounding-box nester, and reports for each placed part the transform that moves its box to its place.
/// Set the parameters, add the parts, Operate, then read the solution. Lengths are internal units.
class MUserOperatorBoundingBoxAutoplacement
{
public:
    /// One part: where its box now is, its priority (higher first) and how it may move.
    struct InputPart
    {
        /// The box, priority 0, placement 0.
        explicit InputPart(M3DBoundingBox<long> const& box) : m_box(box) {}

        M3DBoundingBox<long> m_box;
        int m_priority = 0;
        /// 0 free, 1 placed but kept at its height, 2 fixed where it is.
        int m_placement = 0;
    };

    struct AutoplacementParams
    {
        /// 0 smallest x first, 1 smallest y first, 2 and 3 as 0 and 1 with the layout turned by 180
        /// degrees about the container centre, 4 smallest area, 5 first layout from the centre, 6 first
        /// layout; other values as 0.
        int m_mode = 0;
        long m_sizeX = 100, m_sizeY = 100, m_sizeZ = 100; ///< extents of the build volume
        long m_originX = 0, m_originY = 0;               ///< minimum corner of the volume in x and y
        /// Height kept free under the parts: the nester's Z margin, also added to the container height.
        long m_zOffset = 0;
        int m_rotationForbidden = 1; ///< 1: parts are not turned
        int m_cylindrical = 0;       ///< 1: cylindrical build volume
        int m_partDistance = 10000;  ///< least distance between parts in x and y
    };

    struct Solution
    {
        struct PartInfo
        {
            unsigned long m_partIndex = 0;
            /// Moves the part's box from where it is to its place.
            MMTransformMatrix m_transform;
        };
        /// Placed parts in ascending part order, then the fixed parts (identity) in part order.
        std::vector<PartInfo> m_parts;
    };

    /// No parameters, no parts, no delegate, no solution.
    MUserOperatorBoundingBoxAutoplacement();
    ~MUserOperatorBoundingBoxAutoplacement();

    /// Appends a copy; returns its index.
    unsigned long AddPart(InputPart const& part);
    void SetAutoplacementParams(AutoplacementParams const& params);
    /// The delegate of the search's progress (may be empty).
    void SetProgressDelegate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate);

    /// 0 success, 1 without parameters, 2 without parts, 3 cancelled. Only success replaces the
    /// solution.
    int Operate();
    /// The solution of the last successful run; null before one.
    Solution const* GetSolution() const { return _solution.get(); }

private:
    std::vector<InputPart> _parts;
    std::unique_ptr<AutoplacementParams> _params;
    std::unique_ptr<Solution> _solution;
    std::shared_ptr<TrevSDK::Common::IProgressDelegate> _delegate;
};
