/*
 * Draws a render queue into a texture that Qt Quick shows, either through a multisampled buffer
 * copied into it or straight into it. The constructor makes the images and wraps the texture for
 * the scene graph; the destructor gives the images back to the shared device. Single-sampled
 * frames are first tried in bands: the queue is cut and recorded per band, the helpers replay the
 * recordings into their own copies, and the strips are copied back here. If a step of that fails,
 * the whole frame is drawn in one go instead.
 */
#include "Ogl2QtQuickRenderTarget.h"

#include "TileHelpers.h"

#include "rendering/primitivesimplementation/RenderQueue.h"

#include <algorithm>

#include <QQuickWindow>
#include <QSGTexture>

namespace TrevSDK::Rendering
{

Ogl2QtQuickRenderTarget::Ogl2QtQuickRenderTarget(Size const& size, AntiAliasing antiAliasing,
                                                 QQuickWindow const* window,
                                                 std::shared_ptr<Ogl2::Device> const& device,
                                                 std::shared_ptr<TileHelpers> helpers)
    : _size(size), _antiAliasing(antiAliasing), _device(device), _helpers(std::move(helpers))
{
    _texture = _device->CreateTextureResource({size, PixelFormats::B8G8R8A8, static_cast<TextureResourceUsage>(3)});
    if (antiAliasing != AntiAliasing::None)
    {
        auto const level = static_cast<std::uint32_t>(antiAliasing);
        // Level 3 asks for 8 samples; if the device cannot make that, 7, 6 and so on are tried
        // down to 1. If even 1 fails the target stays absent and Draw goes straight to the
        // texture.
        std::uint32_t samples = level <= 4 ? 1u << level : 1u;
        for (;;)
        {
            _multisampleTarget = _device->CreateRenderTargetResource({size, PixelFormats::B8G8R8A8, samples});
            if (!_multisampleTarget.IsAbsent() || samples <= 1)
                break;
            --samples;
        }
    }
    if (_texture.IsAbsent() || window == nullptr)
        return;
    // The Qt wrapper does not own the GL texture, so the destructor still has to destroy the image
    // itself.
    unsigned const name = _device->GetOglId(_texture);
    QSGTexture* texture = window->createTextureFromNativeObject(
        QQuickWindow::NativeObjectTexture, &name, 0, QSize(static_cast<int>(size.width), static_cast<int>(size.height)),
        QQuickWindow::TextureHasAlphaChannel);
    _qsgTexture.reset(texture);
}

Ogl2QtQuickRenderTarget::~Ogl2QtQuickRenderTarget()
{
    if (!_multisampleTarget.IsAbsent())
        _device->DestroyImageResource(_multisampleTarget);
    if (!_texture.IsAbsent())
        _device->DestroyImageResource(_texture);
}

void Ogl2QtQuickRenderTarget::Draw(IRenderQueue& queue, Common::Color const& clearColor)
{
    if (!_multisampleTarget.IsAbsent())
    {
        queue.RenderTo(_multisampleTarget, clearColor);
        _device->Copy(_multisampleTarget, _texture);
        return;
    }
    queue.RenderTo(_texture, clearColor);
}

void Ogl2QtQuickRenderTarget::DrawSingleSampled(IRenderQueue& queue, Common::Color const& clearColor)
{
    // Set on each call, so a fallback also clears the flag of an earlier banded frame; Draw leaves
    // it alone.
    _drewInBands = DrawInBands(queue, clearColor);
    if (!_drewInBands)
        queue.RenderTo(_texture, clearColor);
}

bool Ogl2QtQuickRenderTarget::DrawInBands(IRenderQueue& queue, Common::Color const& clearColor)
{
    // Only this queue type can balance and record bands; any other is drawn whole.
    auto* bands = dynamic_cast<RenderQueue*>(&queue);
    unsigned const count = _helpers ? _helpers->Count() : 0u;
    if (bands == nullptr || count < 2 || _size.height < 4 * count || _texture.IsAbsent())
        return false;
    // A renderable drawn this many pixels beyond its box (a wide line, a point) still reaches a band.
    constexpr double kReach = 16;
    // Bands of about equal work: as many parts in each, by where their pictures lie.
    RenderQueue::Bands const cut = bands->BalancedBands(count);
    std::uint32_t const side = cut.across ? _size.width : _size.height;
    std::uint32_t const other = cut.across ? _size.height : _size.width;
    std::vector<std::uint32_t> edges(count + 1);
    // Bounds run from -1 to 1 over the side being cut: a bound of -0.5 on a side of 1000 gives
    // pixel 250. The last edge is set to the side itself, so rounding cannot lose the final
    // pixels.
    for (unsigned k = 0; k <= count; ++k)
        edges[k] = k == count ? side
                              : static_cast<std::uint32_t>(std::clamp((cut.bounds[k] + 1) / 2, 0.0, 1.0) * side + 0.5);
    // Edges that round to the same pixel are pushed apart, so 0, 0, 5 becomes 0, 1, 5. If that
    // leaves the last band empty, the frame is not cut.
    for (unsigned k = 1; k <= count; ++k)
        if (edges[k] <= edges[k - 1])
            edges[k] = std::min(side, edges[k - 1] + 1);
    if (edges[count - 1] >= edges[count])
        return false;
    std::vector<std::unique_ptr<CommandQueue>> recordings;
    std::vector<CommandQueue const*> replayed;
    for (unsigned k = 0; k < count; ++k)
    {
        // A band from 250 to 500 of 1000 records -0.532 to 0.032, which is 16 pixels more at each
        // end. Only the band's own pixels are copied back below.
        double const from = -1.0 + 2.0 * (edges[k] - kReach) / side, to = -1.0 + 2.0 * (edges[k + 1] + kReach) / side;
        double const margin = 2.0 * kReach / other;
        TargetTile tile;
        (cut.across ? tile.left : tile.bottom) = from;
        (cut.across ? tile.right : tile.top) = to;
        (cut.across ? tile.bottom : tile.left) = -1.0 - margin;
        (cut.across ? tile.top : tile.right) = 1.0 + margin;
        std::unique_ptr<CommandQueue> recording = bands->RecordTile(_texture, clearColor, tile);
        // Streamed vertices and textures are made while they are drawn, by the recording's own context.
        if (!recording || recording->Streams())
            return false;
        replayed.push_back(recording.get());
        recordings.push_back(std::move(recording));
    }
    // The helpers read what this context made or filled for the frame.
    _device->Finish();
    // Blocks until the helpers are done, so the raw pointers in replayed need to live no longer
    // than recordings, which owns them.
    if (!_helpers->Replay(replayed))
        return false;
    for (unsigned k = 0; k < count; ++k)
    {
        // Band k was replayed by the k-th valid helper. A 0 means it has no copy; the caller then
        // draws the whole frame over the strips already copied.
        unsigned const band = _helpers->CopyOf(k, _texture);
        if (band == 0)
            return false;
        std::uint32_t const start = edges[k], length = edges[k + 1] - edges[k];
        if (cut.across)
            _device->CopyTextureRegion(band, _texture, start, 0, length, _size.height);
        else
            _device->CopyTextureRegion(band, _texture, 0, start, _size.width, length);
    }
    return true;
}

} // namespace TrevSDK::Rendering
