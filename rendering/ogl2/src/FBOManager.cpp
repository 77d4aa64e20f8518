/*
 * Caches framebuffer objects by the set of images they draw into. GetFBO searches a vector kept
 * sorted by operator<, and AddFBO builds a framebuffer from an attachment layout and inserts it at
 * its sorted place. Entries own their GL names, which are deleted when one of their images goes
 * away or the cache is cleared, so these calls need a current GL context.
 */
#include "rendering/ogl2/FBOManager.h"

#include "rendering/ogl2/DepthStencilManager.h"

#include <GL/glew.h>

#include <algorithm>
#include <tuple>

namespace TrevSDK::Rendering::Ogl2
{

// Compares index and generation of the four colour targets, then the depth target, in that order.
// Index 3 generation 1 sorts before index 3 generation 2, so a different generation is a different
// key.
bool operator<(RenderTargetConfiguration const& a, RenderTargetConfiguration const& b)
{
    auto key = [](RenderTargetConfiguration const& c) {
        return std::array<std::uint32_t, 10>{c.colorTargets[0].index, c.colorTargets[0].generation,
                                             c.colorTargets[1].index, c.colorTargets[1].generation,
                                             c.colorTargets[2].index, c.colorTargets[2].generation,
                                             c.colorTargets[3].index, c.colorTargets[3].generation,
                                             c.depthStencilTarget.index, c.depthStencilTarget.generation};
    };
    return key(a) < key(b);
}

FBOManager::~FBOManager()
{
    Clear();
}

std::vector<FBOManager::FBOData>::const_iterator FBOManager::LowerBound(
    RenderTargetConfiguration const& configuration) const
{
    return std::lower_bound(_entries.begin(), _entries.end(), configuration,
                            [](FBOData const& entry, RenderTargetConfiguration const& c) { return entry.targets < c; });
}

FBOManager::FBOData FBOManager::GetFBO(RenderTargetConfiguration const& configuration) const
{
    auto const found = LowerBound(configuration);
    // The lower bound may be the next larger entry, hence the equality test. A miss returns a
    // default FBOData.
    return found != _entries.end() && found->targets == configuration ? *found : FBOData();
}

// Call it after GetFBO has missed, as equal entries are not looked for. On success the new
// framebuffer stays bound; if it is incomplete, 0 is bound, the name is deleted and nothing is
// cached.
FBOManager::FBOData FBOManager::AddFBO(RenderTargetConfiguration const& configuration,
                                       OglRenderTargetLayout const& layout)
{
    auto const at = LowerBound(configuration);
    FBOData entry;
    entry.targets = configuration;
    glGenFramebuffers(1, &entry.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, entry.framebuffer);
    auto attach = [](Attachment const& slot, GLenum point) {
        if (slot.target == GL_TEXTURE_2D)
            glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, slot.name, 0);
        else
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, slot.name);
    };
    std::array<GLenum, 4> drawBuffers{GL_NONE, GL_NONE, GL_NONE, GL_NONE};
    for (unsigned i = 0; i < 4; ++i)
    {
        Attachment const& slot = layout[i];
        if (slot.name == 0)
            continue;
        // With a slot attachment of GL_COLOR_ATTACHMENT0, slot 2 lands on GL_COLOR_ATTACHMENT2.
        // Empty slots keep GL_NONE, so later outputs do not shift. Size and samples come from the
        // last filled colour slot.
        GLenum const point = slot.attachment + i;
        attach(slot, point);
        drawBuffers[i] = point;
        entry.width = slot.width;
        entry.height = slot.height;
        entry.samples = slot.samples;
    }
    if (layout[4].name != 0)
        attach(layout[4], layout[4].attachment);
    glDrawBuffers(4, drawBuffers.data());
    if (!IsFramebufferComplete(GL_FRAMEBUFFER))
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &entry.framebuffer);
        return FBOData();
    }
    _entries.insert(at, entry);
    return entry;
}

void FBOManager::OnDestroyRenderTarget(ImageResourceId const& id)
{
    auto const uses = [&](FBOData const& entry) {
        return std::find(entry.targets.colorTargets.begin(), entry.targets.colorTargets.end(), id) !=
                   entry.targets.colorTargets.end() ||
               entry.targets.depthStencilTarget == id;
    };
    // Names are deleted before remove_if, which leaves unspecified values behind the kept entries.
    // It preserves their order, so the vector stays sorted.
    for (FBOData const& entry : _entries)
        if (uses(entry))
            glDeleteFramebuffers(1, &entry.framebuffer);
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(), uses), _entries.end());
}

void FBOManager::Clear()
{
    for (FBOData const& entry : _entries)
        glDeleteFramebuffers(1, &entry.framebuffer);
    _entries.clear();
}

} // namespace TrevSDK::Rendering::Ogl2
