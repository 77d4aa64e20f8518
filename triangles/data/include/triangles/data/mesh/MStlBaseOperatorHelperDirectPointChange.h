#pragma once

#include "triangles/data/mesh/MStlPointList.h"

#include <memory>

class MStlBase;

// The scope of an operation that moves a mesh's points in place: the point list is held unsorted while it
// lives; at its end the sort mode is restored and the mesh's derived data (normals, extremes) is updated.
class MStlBaseOperatorHelperDirectPointChange
{
public:
    // `merge` is handed to the sort-mode switch (merging equal points when the sorted mode comes back).
    MStlBaseOperatorHelperDirectPointChange(MStlBase* mesh, bool merge);
    ~MStlBaseOperatorHelperDirectPointChange();
    MStlBaseOperatorHelperDirectPointChange(MStlBaseOperatorHelperDirectPointChange const&) = delete;
    MStlBaseOperatorHelperDirectPointChange& operator=(MStlBaseOperatorHelperDirectPointChange const&) =
        delete;

private:
    MStlBase* _mesh;
    std::unique_ptr<TrevSDK::Triangles::Data::TemporarySortModeSwitcher> _switch;
};
