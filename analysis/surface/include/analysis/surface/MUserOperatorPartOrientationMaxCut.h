#pragma once

// Rates candidate build directions of a part by its largest single cross-section region.
#include "common/progress/IProgressDelegate.h"
#include "math/mathcore/MMPoint3d.h"

#include <memory>
#include <vector>

class MStlBase;

class MUserOperatorPartOrientationMaxCut
{
public:
    struct MParams
    {
        double m_cutDistance = 10000.0;  ///< between cut planes (internal units)
        double m_lineDistance = 10000.0; ///< between scan lines within a cut (internal units)
    };

    // The mesh; the caller keeps it alive and unchanged while Operate runs.
    void SetInputModel(MStlBase const* mesh) { _mesh = mesh; }
    void SetParams(MParams const& params) { _params = params; }
    // The directions, copied; they need not be unit vectors.
    void SetInputOrientations(std::vector<MMPoint3d<double>> const& orientations)
    {
        _orientations = orientations;
    }
    void SetProgressDelegate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate)
    {
        _progress = std::move(delegate);
    }

    // 0 done, 1 no model, 2 no orientations, 3 cancelled (the later entries keep their earlier contents).
    // Per direction: the largest region area over all cuts (the greater height among equal areas) and
    // that cut's height. A part thinner than half the cut distance along a direction is measured by one
    // cut through the middle of its extent; a mesh without triangles gives 0 and the middle height.
    int Operate();

    std::vector<double> GetCalculatedValues() const { return _values; }
    std::vector<double> GetMaxCutHeights() const { return _heights; }

private:
    MStlBase const* _mesh = nullptr;
    MParams _params;
    std::vector<MMPoint3d<double>> _orientations;
    std::vector<double> _values;
    std::vector<double> _heights;
    std::shared_ptr<TrevSDK::Common::IProgressDelegate> _progress;
};
