#pragma once

class MStlBase;

// The face groups of a mesh. The mesh makes it on request (`_CreateFaceGroupInfo`) and owns it; the
// groups themselves are not part of this library yet, so the object only records its mesh.
class MStlBaseFaceGroupInfo
{
public:
    // Face-group information of `mesh` (not owned).
    explicit MStlBaseFaceGroupInfo(MStlBase* mesh) : _mesh(mesh) {}
    virtual ~MStlBaseFaceGroupInfo() = default;
    MStlBaseFaceGroupInfo(MStlBaseFaceGroupInfo const&) = delete;
    MStlBaseFaceGroupInfo& operator=(MStlBaseFaceGroupInfo const&) = delete;

    MStlBase* GetStl() const { return _mesh; }

private:
    MStlBase* _mesh;
};
