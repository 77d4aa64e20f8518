#pragma once

// How far a mesh extends along each of a list of directions: the smallest and largest projection of its
// vertices and their difference (internal units).
#include "common/progress/IProgressDelegate.h"
#include "math/mathcore/MMPoint3d.h"

#include <memory>
#include <utility>
#include <vector>

class MStlBase;

class MUserOperatorPartOrientationHeight
{
public:
    // The mesh; the caller keeps it alive and unchanged while Operate runs. Its triangle tree is cached on
    // it (built on first use).
    void SetInputModel(MStlBase const* mesh) { _mesh = mesh; }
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
    // A zero direction, or a mesh without triangles, gives (0, 0) and height 0.
    int Operate();

    std::vector<double> GetCalculatedValues() const { return _values; }
    std::vector<std::pair<double, double>> GetOutputDimensions() const { return _dimensions; }

private:
    MStlBase const* _mesh = nullptr;
    std::vector<MMPoint3d<double>> _orientations;
    std::vector<double> _values;
    std::vector<std::pair<double, double>> _dimensions;
    std::shared_ptr<TrevSDK::Common::IProgressDelegate> _progress;
};
