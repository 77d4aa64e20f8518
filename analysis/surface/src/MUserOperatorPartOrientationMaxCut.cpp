/*
 * Finds, for each orientation, the largest cross-section area of the mesh and the height at which
 * it occurs. One section operator is reused for all orientations; when its regular cuts yield
 * nothing, the height operator supplies the extent and a single extra cut is tried at its middle.
 * Operate returns 1 without a mesh, 2 without orientations, 3 when cancelled and 0 on success.
 */
#include "analysis/surface/MUserOperatorPartOrientationMaxCut.h"

#include "analysis/surface/MStlOperatorFastCrossSectionArea.h"
#include "analysis/surface/MUserOperatorPartOrientationHeight.h"
#include "common/progress/ProgressDelegateProvider.h"
#include "common/progress/ProgressReporters.h"

#include <utility>

namespace
{
using Cuts = std::vector<std::pair<double, double>>;

// The largest area; of equal areas the greater height; of equal pairs the first.
std::pair<double, double> Largest(Cuts const& cuts)
{
    // Needs a non-empty list, which the caller checks first. Cuts (5, 1), (7, 2) and (7, 4) give
    // (7, 4).
    std::pair<double, double> best = cuts.front();
    for (auto const& c : cuts)
        if (c.first > best.first || (c.first == best.first && c.second > best.second))
            best = c;
    return best;
}
} // namespace

int MUserOperatorPartOrientationMaxCut::Operate()
{
    if (_mesh == nullptr)
        return 1;
    if (_orientations.empty())
        return 2;
    TrevSDK::Common::IncrementalProgressReporter progress(_progress, "MUserOperatorPartOrientationMaxCut",
                                                          _orientations.size(), true);
    _values.resize(_orientations.size(), 0.0);
    _heights.resize(_orientations.size(), 0.0);
    MStlOperatorFastCrossSectionArea sections;
    sections.SetInputModel(_mesh);
    MStlOperatorFastCrossSectionArea::MParams params;
    params.m_cutDistance = _params.m_cutDistance;
    params.m_lineDistance = _params.m_lineDistance;
    sections.SetParams(params);
    for (std::size_t i = 0; i < _orientations.size(); ++i)
    {
        Cuts cuts;
        sections.GetCrossSectionAreas(cuts, _orientations[i]);
        if (cuts.empty())
        {
            // Too thin for the grid of cuts: one cut through the middle of the extent, so that a thin
            // plate's flat direction is not rated best by an empty value.
            MUserOperatorPartOrientationHeight height;
            height.SetInputModel(_mesh);
            height.SetInputOrientations({_orientations[i]});
            height.SetProgressDelegate(TrevSDK::Common::ProgressDelegateProvider::GetStubDelegate());
            // The mesh is known to be present and one orientation is set, so the early returns for
            // missing input do not apply and the dimensions hold one entry to read.
            height.Operate();
            auto const dims = height.GetOutputDimensions().front();
            MStlOperatorFastCrossSectionArea::MParams middle = params;
            middle.m_cutOrigin = (dims.first + dims.second) / 2;
            // The moved origin applies to this one query; the regular parameters are put back
            // right after it, or the following orientations would be cut from this origin too.
            // Limits 2 and 3 give an origin of 2.5.
            sections.SetParams(middle);
            sections.GetCrossSectionAreas(cuts, _orientations[i]);
            sections.SetParams(params);
        }
        // The extra cut may also yield nothing, for which zeros are stored.
        if (cuts.empty())
        {
            _values[i] = 0.0;
            _heights[i] = 0.0;
        }
        else
        {
            auto const [area, height] = Largest(cuts);
            _values[i] = area;
            _heights[i] = height;
        }
        ++progress;
        if (progress.IsCancelled())
            return 3;
    }
    return 0;
}
