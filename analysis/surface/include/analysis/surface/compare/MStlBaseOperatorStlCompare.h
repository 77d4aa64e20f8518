#pragma once

#include "common/progress/IProgressDelegate.h"
#include "math/mathcore/MMPoint3d.h"
#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MStlBaseContainer.h"

#include <memory>
#include <string>

class IAmANamedStlMask;
class MStlBase;
class MStlTriangle;

// Measures how far a target mesh lies from a reference mesh into a named float mask on the target (one
// value per triangle or per point, internal units). The reference's triangle and point trees are cached
// on the reference mesh; the target receives a new mask per run and must not change meanwhile.
template <class TargetContainer, class ReferenceContainer> class MStlBaseOperatorStlCompare
{
public:
    struct MParameters
    {
        unsigned int m_method = 1;      // 0 vertices, 1 centre, 2 both (per triangle); 3 nearest vertex,
                                        // 4 and above projection (per point)
        float m_maximalDistance = 0.0f; // search radius (internal units), +infinity unlimited; also bounds
                                        // per-triangle values from above when not 0
        std::string m_maskName{"distance mask"}; // name of the mask created on the target
        bool m_signedDistances = false;          // projected distances negative behind the reference triangle
        bool m_exactPointMatch = false; // a reference point at the query's coordinates gives 0 at once

        bool IsTriangleMethod() const { return m_method < 3; }
    };

    MStlBaseOperatorStlCompare() = default;
    MStlBaseOperatorStlCompare(MStlBaseOperatorStlCompare const&) = delete;
    MStlBaseOperatorStlCompare& operator=(MStlBaseOperatorStlCompare const&) = delete;

    // Keeps the two meshes (not owned).
    void SetContainers(TargetContainer& target, ReferenceContainer const& reference);
    void SetAllParameters(MParameters const& parameters) { m_parameters = parameters; }
    void SetProgressDelegate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& delegate)
    {
        m_delegate = delegate;
    }

    // Creates the mask on the target under the mask name and fills it by the method. Returns false
    // without meshes, when the target's mask registry refuses the name (nothing is written then), or when
    // a strict nearest-vertex run finds no vertex within the maximal distance (the mask keeps the values
    // stored so far).
    bool Operate(bool strict);
    // The mask of the last successful Operate (owned by the target mesh), or null.
    IAmANamedStlMask* GetOutputMask() const { return m_outputMask; }
    // The per-triangle computation into the caller's mask; creates no triangle mask. False without meshes
    // or when the point mask of methods 0 and 2 cannot be created.
    bool ComputeDistancesMask(MDataMask<MStlTriangle, float>* mask,
                              std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& delegate);

    // The distance from a point to the reference surface (signed when asked); false when no reference
    // triangle lies within the maximal distance.
    bool _ProjectToTriangles(double& distance, MMPoint3d<double> const& point) const;

private:
    bool _OperateFromTriangles(MDataMask<MStlTriangle, float>& mask,
                               std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& delegate);
    bool _OperateFromPoints(bool strict, std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& delegate);

    MParameters m_parameters;
    MStlBase* m_target = nullptr;
    MStlBase const* m_reference = nullptr;
    std::shared_ptr<TrevSDK::Common::IProgressDelegate> m_delegate;
    IAmANamedStlMask* m_outputMask = nullptr;
};

extern template class MStlBaseOperatorStlCompare<MStlBaseContainer, MStlBaseContainer>;
