/*
 * Carries texture coordinates from a source mesh to a target mesh whenever a triangle's state is
 * copied between them. Start looks up the source's texture factory, makes matching textures in the
 * target and begins listening on the target; the event handler then maps each texture entry of the
 * source triangle to its counterpart and interpolates the coordinates for the receiving triangle.
 * Stop or destruction ends the listening.
 */
#include "triangles/data/attributes/MStlBaseCopyTriangleAttributes.h"

#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/attributes/MStlTextureFactory.h"
#include "triangles/data/mesh/MStlBase.h"

#include <vector>

MStlBaseCopyTriangleAttributes::MStlBaseCopyTriangleAttributes(MStlBase const* source, MStlBase* target,
                                                               bool start)
    : MStlCallback(target), _source(source), _target(target)
{
    if (start)
        Start();
}

MStlBaseCopyTriangleAttributes::~MStlBaseCopyTriangleAttributes()
{
    Stop();
}

void MStlBaseCopyTriangleAttributes::Start()
{
    if (_started || _target == nullptr || _GetStl() == nullptr)
        return;
    // Looked up once per start: a factory that the source gains later is not noticed while this
    // object is running.
    _sourceFactory = _source != nullptr ? _source->GetTextureFactory() : nullptr;
    _MakeDestinationTextures();
    _EnableEvent(STL_EVENT_TRIANGLE_STATE_COPIED);
    _started = true;
}

void MStlBaseCopyTriangleAttributes::Stop()
{
    if (!_started)
        return;
    _started = false;
    if (_GetStl() != nullptr)
        _DisableEvent(STL_EVENT_TRIANGLE_STATE_COPIED);
}

void MStlBaseCopyTriangleAttributes::_MakeDestinationTextures()
{
    // Within one mesh there is nothing to map, and the event handler ignores that case too.
    if (_sourceFactory == nullptr || _source == _target)
        return;
    _target->GetTextureFactory(true);
    MStlTextureUtility::CopyTextures(_textures, _target, _source, false);
}

MStlTexture* MStlBaseCopyTriangleAttributes::GetTargetTexture(MStlTexture const* source) const
{
    auto found = _textures.find(const_cast<MStlTexture*>(source));
    return found != _textures.end() ? found->second : nullptr;
}

void MStlBaseCopyTriangleAttributes::_OnStlBaseEvent(MStlCallBackEventID id,
                                                     MStlCallBackEventParameters const& parameters)
{
    if (id == STL_EVENT_DESTROYED)
    {
        // Clearing the flag makes a later Stop, including the one in the destructor, return
        // without touching the event registration.
        _started = false;
        return;
    }
    // m_triangle is the receiver and m_triangle2 the triangle it was copied from.
    MStlTriangle* received = parameters.m_triangle;
    MStlTriangle const* from = parameters.m_triangle2;
    if (id != STL_EVENT_TRIANGLE_STATE_COPIED || _sourceFactory == nullptr || received == nullptr ||
        from == nullptr || from->GetStl() != _source || received->GetStl() != _target || _source == _target)
        return;
    std::vector<MStlTextureCoordinatesEx const*> entries;
    for (MStlTextureCoordinatesEx* e = _sourceFactory->_GetChain(from->GetMaskIndex()); e != nullptr; e = e->next)
        entries.push_back(e);
    MStlTextureCoordinates const zero;
    for (MStlTextureCoordinatesEx const* e : entries)
    {
        auto found = _textures.find(e->texture);
        if (found == _textures.end() || found->second == nullptr)
            continue;
        MStlTexture* target = found->second;
        // The zero coordinates are placeholders that give the triangle an entry in the texture;
        // the interpolation below then fills that entry from the source triangle.
        if (!target->AddTriangle(received, zero, true))
            continue;
        if (MStlTextureCoordinatesEx* to = target->_GetCoordinatesEx(received))
            MStlTextureFactory::_InterpolateTextureCoordinates(*from, *received, *e, *to);
    }
}
