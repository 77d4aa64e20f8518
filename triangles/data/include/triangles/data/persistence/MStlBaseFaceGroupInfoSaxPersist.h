#pragma once

#include "fileio/sax/MSAXPersistHelper.h"

class MStlBase;
class MStlBaseFaceGroupInfo;
class MSAXStreamBinaryIn;
class MSAXStreamBinaryOut;

// The persister of a mesh's face groups, the content of the mesh's "FaceIDs" element: "MaxID" and "IDs"
// with one unsigned 32-bit ID per triangle in the mesh's triangle numbering.
class MStlBaseFaceGroupInfoSaxPersist : public MSAXPersistHelper<MStlBaseFaceGroupInfo>
{
public:
    // Binds the mesh's face-group info (none when the mesh has none) and the mesh (not owned).
    explicit MStlBaseFaceGroupInfoSaxPersist(MStlBase* mesh);

    // False without a face-group info, when a blob cannot be had or a write fails; else true.
    bool Write(MSAXWriter& writer) const override;
    // "MaxID", "IDs", its "Dim", "DataType", "Count" and "Data". A blob shorter than the mesh's triangles
    // or an unreadable number is a read error of the mesh reader.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

    bool _WriteBlob(MSAXStreamBinaryOut& out) const;
    void _ReadBlob(MSAXStreamBinaryIn& in);

private:
    MStlBase* _mesh;
};
