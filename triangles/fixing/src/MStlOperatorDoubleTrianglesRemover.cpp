/*
 * Removes duplicate triangles from a mesh item or a feature item by wrapping its triangles in the
 * matching container and handing that to a templated worker. A missing mesh or another item type
 * gives false without any work.
 */
#include "triangles/fixing/MStlOperatorDoubleTrianglesRemover.h"

#include "triangles/fixing/MStlBaseOperatorDoubleTriangleRemover.h"

bool MStlOperatorDoubleTrianglesRemover::Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    switch (_item.GetType())
    {
    case STL_ITEM_STL: {
        MStlBase* mesh = _item.GetStl();
        if (mesh == nullptr)
            return false;
        MStlBaseContainer container(mesh);
        MStlBaseOperatorDoubleTriangleRemover<MStlBaseContainer> worker(mesh, container, _params.same,
                                                                        _params.opposite);
        bool const done = worker.Operate(progress);
        // The worker's answer is held in a local because the container's points may be cleared
        // only once the worker has finished.
        container.ClearPointsContainer();
        return done;
    }
    case STL_ITEM_FEATURE: {
        MStlFeature* feature = _item.GetFeature();
        if (feature == nullptr || feature->GetStl() == nullptr)
            return false;
        MStlFeatureContainer container(feature);
        MStlBaseOperatorDoubleTriangleRemover<MStlFeatureContainer> worker(feature->GetStl(), container,
                                                                           _params.same, _params.opposite);
        return worker.Operate(progress);
    }
    default:
        return false;
    }
}
