#include "triangles/data/topology/MStlSurface.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"
#include "triangles/data/topology/MStlSurfaceFin.h"
#include "triangles/iterators/MStlFanContainers.h"

#include <algorithm>

MStlContainerSurfaceSideSurface::MStlContainerSurfaceSideSurface(MStlSurface* surface)
{
    if (surface == nullptr)
        return;
    surface->UpdateSurface(false);
    // Every fin of every contour, in the border's order: the surface across it (null at an open edge),
    // each one once.
    MStlContainerBorderFin const fins(&surface->GetBorder());
    for (MStlSurfaceFin const& fin : fins)
    {
        MStlSurface* across = fin.GetBackwardSurface();
        if (std::find(begin(), end(), across) == end())
            push_back(across);
    }
}
