#include "triangles/data/mesh/MStlBase.h"

#include "triangles/data/editing/MStlFixerOperator.h"

#include "triangles/data/attributes/MStlBaseFaceGroupInfo.h"
#include "triangles/data/attributes/MStlBaseTagBox.h"
#include "triangles/data/attributes/MStlTextureFactory.h"
#include "triangles/data/editing/MStlMarkedTrianglesInfo.h"

// The mesh's optional parts (texture factory, face-group info, tag box, fixer slot) and the queries on
// marks and colours that other objects of the mesh answer.

MStlTexture* MStlBase::AddTexture()
{
    return GetTextureFactory(true)->AddTexture();
}

MStlTextureFactory* MStlBase::GetTextureFactory(bool const& create)
{
    if (_textureFactory == nullptr && create)
        _textureFactory = new MStlTextureFactory(this);
    return _textureFactory;
}

std::vector<MStlTexture*> const& MStlBase::GetTextures() const
{
    static std::vector<MStlTexture*> const none;
    return _textureFactory != nullptr ? _textureFactory->GetTextures() : none;
}

void MStlBase::RemoveTextureFactory()
{
    delete _textureFactory;
    _textureFactory = nullptr;
}

MStlBaseFaceGroupInfo* MStlBase::_CreateFaceGroupInfo()
{
    // A second call replaces the first information; the old one is deleted rather than leaked.
    auto* info = new MStlBaseFaceGroupInfo(this);
    delete _faceGroupInfo;
    _faceGroupInfo = info;
    return info;
}

bool MStlBase::DeleteFaceGroupInfo()
{
    delete _faceGroupInfo;
    _faceGroupInfo = nullptr;
    return true;
}

void MStlBase::EnableTagBox()
{
    if (_tagBox == nullptr)
        _tagBox = new MStlBaseTagBox(this);
}

void MStlBase::DisableTagBox()
{
    delete _tagBox;
    _tagBox = nullptr;
}

MStlBaseTagBox* MStlBase::GetTagBox(bool validate) const
{
    if (_tagBox != nullptr && validate && !_tagBox->IsValid())
        _tagBox->_Recalculate();
    return _tagBox;
}

// The fixer attached in the mesh's GetDepTypeIndex<MStlFixerOperator> slot; null when none is.
MStlFixerOperator* MStlBase::GetFixer() const
{
    return _dependencies->GetStlDependency<MStlFixerOperator>(GetDepTypeIndex<MStlFixerOperator>(this), false);
}

unsigned long MStlBase::GetNumberOfMarkedTriangles() const
{
    return GetMarkedTrianglesInfo().CountMarked();
}

DLIST_ELEMENT<MStlTriangle>* MStlBase::GetMarkedTriangle(unsigned long i) const
{
    MStlMarkedTrianglesInfo& info = GetMarkedTrianglesInfo();
    info.CountMarked();
    return info.GetMarkedTriangle(i);
}

bool MStlBase::HasColoredTriangles() const
{
    return _colorMasks->GetNumColoredTriangles() != 0;
}
