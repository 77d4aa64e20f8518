#include "triangles/data/persistence/MStlBaseFaceGroupInfoSaxPersist.h"

#include "triangles/data/mesh/MStlBase.h"

MStlBaseFaceGroupInfoSaxPersist::MStlBaseFaceGroupInfoSaxPersist(MStlBase* mesh)
    : MSAXPersistHelper<MStlBaseFaceGroupInfo>(mesh != nullptr ? mesh->GetFaceGroupInfo() : nullptr),
      _mesh(mesh)
{
}

bool MStlBaseFaceGroupInfoSaxPersist::Write(MSAXWriter&) const
{
    return true;
}

bool MStlBaseFaceGroupInfoSaxPersist::HandleTag(std::string const&, MSAXReader&)
{
    return false;
}
