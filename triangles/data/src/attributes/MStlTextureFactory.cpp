#include "triangles/data/attributes/MStlTextureFactory.h"

#include "triangles/data/attributes/MStlTexture.h"

#include <memory>

MStlTextureFactory::MStlTextureFactory(MStlBase* mesh) : MStlCallback(mesh), _mesh(mesh) {}

MStlTextureFactory::~MStlTextureFactory()
{
    for (MStlTexture* texture : _textures)
        delete texture;
}

MStlTexture* MStlTextureFactory::AddTexture()
{
    auto texture = std::make_unique<MStlTexture>(_mesh);
    _textures.push_back(texture.get());
    return texture.release();
}

void MStlTextureFactory::_OnStlBaseEvent(MStlCallBackEventID, MStlCallBackEventParameters const&) {}
