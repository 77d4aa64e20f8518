#pragma once

#include "triangles/data/masks/MDataMask.h"

#include <map>
#include <memory>

class MStlBase;
class MStlFeature;
class MStlSurface;
class MStlFeatureItemCurve;
class MStlFeatureItemCurveSet;
class MStlGraph;
class MStlTexture;

/// Which target object stands for which source object of the feature tree (features, surfaces,
/// curves, curve sets, graphs, textures), for one source and one target mesh. Destinations are made on request (owners
/// first) so that the target keeps the source's order whatever the order of the requests. Neither mesh is
/// owned; both must outlive the map.
class MStlBaseTreeCopy
{
public:
    /// Empty records; registers the surface masks with both meshes.
    MStlBaseTreeCopy(MStlBase const& source, MStlBase& target);
    ~MStlBaseTreeCopy();
    MStlBaseTreeCopy(MStlBaseTreeCopy const&) = delete;
    MStlBaseTreeCopy& operator=(MStlBaseTreeCopy const&) = delete;

    /// Records `target` as the destination of `source` (replacing an earlier record); returns it.
    MStlFeature* SetDestination(MStlFeature const* source, MStlFeature* target);
    MStlSurface* SetDestination(MStlSurface const* source, MStlSurface* target);
    MStlFeatureItemCurve* SetDestination(MStlFeatureItemCurve const* source, MStlFeatureItemCurve* target);
    MStlFeatureItemCurveSet* SetDestination(MStlFeatureItemCurveSet const* source,
                                            MStlFeatureItemCurveSet* target);
    MStlGraph* SetDestination(MStlGraph const* source, MStlGraph* target);
    MStlTexture* SetDestination(MStlTexture const* source, MStlTexture* target);

    /// The recorded destination; when none, null unless `create` is set, in which case the
    /// destination (and first those of its owners) is made in the target, named like the source
    /// and recorded. Objects without an owner, other than the three root features, have none.
    MStlFeature* GetDestination(MStlFeature const* source, bool create);
    MStlSurface* GetDestination(MStlSurface const* source, bool create);
    MStlFeatureItemCurve* GetDestination(MStlFeatureItemCurve const* source, bool create);
    MStlFeatureItemCurveSet* GetDestination(MStlFeatureItemCurveSet const* source, bool create);
    MStlGraph* GetDestination(MStlGraph const* source, bool create);
    /// A texture is made in the target's texture factory (made when missing) with the source's image
    /// properties and no triangles.
    MStlTexture* GetDestination(MStlTexture const* source, bool create);

    /// The source surface a target surface stands for; null when it was not recorded here.
    MStlSurface const* GetParent(MStlSurface const* target) const;

    /// Forgets surfaces, features, curves and curve sets (the made objects stay in the target);
    /// graph and texture records stay.
    void ResetDestinations();

    MStlBase const& GetSource() const { return *m_source; }
    MStlBase& GetTarget() const { return *m_target; }

private:
    void _MakeSurfaceMasks();

    MStlBase const* m_source;
    MStlBase* m_target;
    std::unique_ptr<MDataMask<MStlSurface, MStlSurface*>> m_surfaceDestinations;
    std::unique_ptr<MDataMask<MStlSurface, MStlSurface const*>> m_surfaceOrigins;
    std::map<MStlFeature const*, MStlFeature*> m_features;
    std::map<MStlFeatureItemCurve const*, MStlFeatureItemCurve*> m_curves;
    std::map<MStlFeatureItemCurveSet const*, MStlFeatureItemCurveSet*> m_curveSets;
    std::map<MStlGraph const*, MStlGraph*> m_graphs;
    std::map<MStlTexture const*, MStlTexture*> m_textures;
};

/// Position of `surface` among the direct surfaces of its owning feature (from 0); 0 when it is
/// not listed there or has no owner.
unsigned long GetSurfaceIndex(MStlSurface const* surface);
