/*
 * Returns a surface's name as a string, empty without a surface or a name.
 */
#include "triangles/wrappers/SurfaceConst.h"

namespace TrevMesh::StlBase::Handle
{

std::string SurfaceConst::GetName() const
{
    char const* name = _item != nullptr ? _item->GetName() : nullptr;
    return name != nullptr ? name : "";
}

} // namespace TrevMesh::StlBase::Handle
