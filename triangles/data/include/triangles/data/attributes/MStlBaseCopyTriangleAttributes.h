#pragma once

#include "triangles/data/mesh/MStlCallback.h"

#include <utility>
#include <vector>

class MStlBase;
class MStlTexture;

// A scope in which triangles copied from one mesh into another take the per-triangle attributes of their
// source triangles along: while it listens, every triangle of the target whose state is copied from a
// triangle of the source (event 6, `MStlTriangle::CopyStateFrom`) gets that triangle's texture
// attributes. Asked to, it first gives the target a copy of each of the source's textures, so that those
// attributes have textures to refer to. Copying collections or marked triangles into a new mesh runs
// inside such a scope.
class MStlBaseCopyTriangleAttributes : public MStlCallback
{
public:
    // Starts listening to the target's event 6. With `copyTextures` the target's texture factory is made
    // when needed and gets one new texture per texture of the source, in order. Neither mesh is owned;
    // both must outlive the scope or stop it first.
    MStlBaseCopyTriangleAttributes(MStlBase const* source, MStlBase* target, bool copyTextures);
    // Stops listening.
    ~MStlBaseCopyTriangleAttributes() override;

    // Ends the listening (nothing when already stopped or when the target is gone).
    void Stop();
    bool IsListening() const { return _listening; }

    // The target's texture made for a source texture; null when none was made for it.
    MStlTexture* GetTargetTexture(MStlTexture const* source) const;
    // Number of triangle states copied from the source while listening.
    unsigned long GetNumCopiedTriangles() const { return _copied; }

    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override;

private:
    MStlBase const* _source;
    MStlBase* _target;
    bool _listening = false;
    unsigned long _copied = 0;
    std::vector<std::pair<MStlTexture const*, MStlTexture*>> _textures;
};
