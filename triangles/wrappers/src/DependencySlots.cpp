/*
 * Explicitly instantiates GetDepTypeIndex for ten dependency types, so this translation unit emits
 * a definition of each that other code can link against. The number belongs to the type: the mesh
 * argument does not change it and may be null.
 */
#include "triangles/wrappers/DependencySlots.h"

using namespace TrevMesh::StlBase::Handle::Dependency;

template unsigned long GetDepTypeIndex<StlBitMaskProperties>(MStlBase const*);
template unsigned long GetDepTypeIndex<StlMarkedProperties>(MStlBase const*);
template unsigned long GetDepTypeIndex<StlCallbacks>(MStlBase const*);
template unsigned long GetDepTypeIndex<MarkedCallbacks>(MStlBase const*);
template unsigned long GetDepTypeIndex<StlEdges>(MStlBase const*);
template unsigned long GetDepTypeIndex<MarkedEdges>(MStlBase const*);
template unsigned long GetDepTypeIndex<FeatureCallbacks>(MStlBase const*);
template unsigned long GetDepTypeIndex<FeatureEdges>(MStlBase const*);
template unsigned long GetDepTypeIndex<SurfaceCallbacks>(MStlBase const*);
template unsigned long GetDepTypeIndex<SurfaceEdges>(MStlBase const*);
