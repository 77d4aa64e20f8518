#pragma once

#include "fileio/sax/MSAXPersistHelper.h"

class MStlBase;
class MStlBaseFaceGroupInfo;

// The persister of a mesh's face groups, the content of the mesh's "FaceIDs" element. The face groups
// carry no persisted data in this library yet: Write adds nothing and HandleTag takes no element.
class MStlBaseFaceGroupInfoSaxPersist : public MSAXPersistHelper<MStlBaseFaceGroupInfo>
{
public:
    // Binds the mesh's face-group info (none when the mesh has none) and the mesh (not owned).
    explicit MStlBaseFaceGroupInfoSaxPersist(MStlBase* mesh);

    // Always true.
    bool Write(MSAXWriter& writer) const override;
    // Takes no element (false).
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    MStlBase* _mesh;
};
