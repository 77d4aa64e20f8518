#pragma once

#include "triangles/data/mesh/MStlCallback.h"

#include <map>

class MStlBase;
class MStlTexture;
class MStlTextureFactory;

// A scope in which triangles copied from one mesh into another take the per-triangle attributes of their
// source triangles along: while started, the target first holds a copy of each of the source's textures
// (image properties, no triangles), and every target triangle whose state is copied from a source
// triangle (event 6, `MStlTriangle::CopyStateFrom`) is covered by the copies of the source triangle's
// textures, with coordinates interpolated from the source triangle's. Copying collections or marked
// triangles into a new mesh runs inside such a scope.
class MStlBaseCopyTriangleAttributes : public MStlCallback
{
public:
    // Binds to the target; with `start` does what Start does. Neither mesh is owned; both must outlive
    // the scope or stop it first.
    MStlBaseCopyTriangleAttributes(MStlBase const* source, MStlBase* target, bool start);
    // Stops; the target textures stay in the target.
    ~MStlBaseCopyTriangleAttributes() override;

    // Nothing when started. Otherwise copies the source's textures into the target (a target that is the
    // source copies nothing) and listens to the target's event 6.
    void Start();
    // Stops listening (nothing when not started or when the target is gone).
    void Stop();
    bool IsStarted() const { return _started; }
    bool IsListening() const { return _started; }
    // Copies the source's textures into the target again, refilling the map.
    void _MakeDestinationTextures();

    // The target's texture made for a source texture; null when none was made for it.
    MStlTexture* GetTargetTexture(MStlTexture const* source) const;

    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override;

private:
    MStlBase const* _source;
    MStlBase* _target;
    bool _started = false;
    MStlTextureFactory* _sourceFactory = nullptr;
    std::map<MStlTexture*, MStlTexture*> _textures;
};
