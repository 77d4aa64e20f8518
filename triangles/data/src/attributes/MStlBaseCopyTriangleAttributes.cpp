#include "triangles/data/attributes/MStlBaseCopyTriangleAttributes.h"

#include "triangles/data/attributes/MStlTextureFactory.h"
#include "triangles/data/mesh/MStlBase.h"

MStlBaseCopyTriangleAttributes::MStlBaseCopyTriangleAttributes(MStlBase const* source, MStlBase* target,
                                                               bool copyTextures)
    : MStlCallback(target), _source(source), _target(target)
{
    if (target == nullptr)
        return;
    if (copyTextures && source != nullptr && source != target)
        for (MStlTexture const* texture : source->GetTextures())
            _textures.emplace_back(texture, target->AddTexture());
    _EnableEvent(STL_EVENT_TRIANGLE_STATE_COPIED);
    _listening = true;
}

MStlBaseCopyTriangleAttributes::~MStlBaseCopyTriangleAttributes()
{
    Stop();
}

void MStlBaseCopyTriangleAttributes::Stop()
{
    if (!_listening)
        return;
    _listening = false;
    if (_GetStl() != nullptr)
        _DisableEvent(STL_EVENT_TRIANGLE_STATE_COPIED);
}

MStlTexture* MStlBaseCopyTriangleAttributes::GetTargetTexture(MStlTexture const* source) const
{
    for (auto const& [from, to] : _textures)
        if (from == source)
            return to;
    return nullptr;
}

void MStlBaseCopyTriangleAttributes::_OnStlBaseEvent(MStlCallBackEventID id,
                                                     MStlCallBackEventParameters const& parameters)
{
    if (id == STL_EVENT_DESTROYED)
    {
        _listening = false;
        return;
    }
    if (id != STL_EVENT_TRIANGLE_STATE_COPIED || parameters.m_triangle == nullptr ||
        parameters.m_triangle2 == nullptr || parameters.m_triangle2->GetStl() != _source)
        return;
    // Textures carry no per-triangle data in this library yet, so a copied state brings nothing more
    // along; the count tells callers which copies went through the scope.
    ++_copied;
}
