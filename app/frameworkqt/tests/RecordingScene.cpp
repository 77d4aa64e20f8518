#include "RecordingScene.h"

#include "app/frameworkqt/ThreadManager.h"

#include "rendering/primitives/MaterialData.h"
#include "rendering/utilities/MathUtilities.h"
#include "rendering/utilities/Vertices.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <utility>

namespace
{
// All arguments travel as doubles and are printed with %g, so a bool becomes 0 or 1 and Pan(true,
// 10, 20) reads "Pan(1,10,20)". %g keeps six significant digits: 0.1234567 is recorded as
// 0.123457, and expected texts must be written the same way.
std::string Call(char const* name, double a, double b, double c)
{
    char text[128];
    std::snprintf(text, sizeof text, "%s(%g,%g,%g)", name, a, b, c);
    return text;
}
/// The two triangles of a square of side `s` around the origin, in the plane z = 0.
class SquareSource final : public TrevSDK::Rendering::IVertexSource
{
public:
    explicit SquareSource(float s)
    {
        float const h = s / 2;
        // With s = 4, h is 2 and the corners lie at -2 and 2. Both triangles run counter-clockwise
        // seen from positive z, where the camera stands.
        _vertices = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, -h, 0}, {h, h, 0}, {-h, h, 0}};
    }
    TrevSDK::Rendering::VertexDescription GetVertexDescription() const override
    {
        return TrevSDK::Rendering::GetVertexPDescription();
    }
    MBoundingBox3D<float> GetBoundingBox() const override
    {
        MBoundingBox3D<float> box;
        for (auto const& p : _vertices)
            box.AddPoint(p.x, p.y, p.z);
        return box;
    }
    std::uint64_t GetVertexCountUpperBound() const override { return _vertices.size(); }
    // Rewinds the read position, so the same source can be extracted again from its first vertex.
    void PrepareForExtraction() override { _next = 0; }
    std::uint64_t ExtractVertices(void* buffer, unsigned long maxCount) override
    {
        // The vertices still left cap the copy, so a small buffer gets them in portions: with
        // maxCount 4 the calls return 4, then 2, then 0.
        std::uint64_t const n = std::min<std::uint64_t>(maxCount, _vertices.size() - _next);
        std::copy_n(_vertices.begin() + static_cast<std::ptrdiff_t>(_next), n,
                    static_cast<TrevSDK::Rendering::VertexP*>(buffer));
        _next += n;
        return n;
    }

private:
    std::vector<TrevSDK::Rendering::VertexP> _vertices;
    std::size_t _next = 0;
};

/// Appends a red square filling an absolute view port of `side` pixels at the target's lower-left corner.
/// The queue holds the only reference, so the mesh goes with the queue's next Clear or with the queue,
/// both on the render thread.
void AppendCornerSquare(TrevSDK::Rendering::IRenderer& renderer, TrevSDK::Rendering::IRenderQueue& queue,
                        unsigned side)
{
    using namespace TrevSDK::Rendering;
    ViewContext camera;
    camera.viewPort = ViewPort::CreateAbsoluteViewPort(0, 0, side, side);
    // The eye is 50 units in front of the square's plane, which falls between the near plane at 1
    // and the far plane at 100; moving either beyond 50 would clip the square away.
    camera.viewTransformation = GetLookAtMatrix({0, 0, 50}, {0, 0, 0}, {0, 1, 0});
    camera.projection.nearPlane = 1;
    camera.projection.farPlane = 100;
    queue.SetContext(camera);
    auto material = renderer.CreateConstantMaterial();
    material->SetFront(ConstantMaterialData(TrevSDK::Common::Color(1, 0, 0, 1)));
    // The back is red as well, so the figure does not depend on which side counts as the front.
    material->SetBack(ConstantMaterialData(TrevSDK::Common::Color(1, 0, 0, 1)));
    auto square = renderer.CreateMesh();
    square->SetMaterial(material);
    SquareSource source(4); // wider than the projection's 2 x 2 units
    square->SetGeometry(renderer.CreateStaticGeometry(source));
    queue.Append(square);
}
} // namespace

void CallRecord::Add(std::string call)
{
    std::lock_guard<std::mutex> guard(_lock);
    _calls.push_back(std::move(call));
}

std::vector<std::string> CallRecord::Take()
{
    std::lock_guard<std::mutex> guard(_lock);
    // Hands out the list and leaves an empty one in a single locked step, so no call is lost or
    // returned twice between two takes.
    return std::exchange(_calls, {});
}

int CallRecord::Count(std::string const& call) const
{
    std::lock_guard<std::mutex> guard(_lock);
    return static_cast<int>(std::count(_calls.begin(), _calls.end(), call));
}

void RecordingCamera::Zoom(float x, float y, float delta)
{
    _record.Add(Call("Zoom", x, y, delta));
}

void RecordingCamera::Pan(bool start, float x, float y)
{
    // The mode and its entry change under one lock. The record's own lock is taken inside this one
    // and the record never calls back, so the two cannot deadlock.
    std::lock_guard<std::mutex> guard(_lock);
    // Only a starting call switches the mode; a following Pan(false, ...) is recorded and leaves
    // it alone until EndInteraction.
    if (start)
        _mode = Panning;
    _record.Add(Call("Pan", start, x, y));
}

void RecordingCamera::Rotate(bool start, float x, float y)
{
    std::lock_guard<std::mutex> guard(_lock);
    if (start)
        _mode = Rotating;
    _record.Add(Call("Rotate", start, x, y));
}

void RecordingCamera::SetViewportSize(float width, float height)
{
    char text[64];
    std::snprintf(text, sizeof text, "SetViewportSize(%g,%g)", width, height);
    _record.Add(text);
}

int RecordingCamera::GetState() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _mode;
}

void RecordingCamera::EndInteraction()
{
    std::lock_guard<std::mutex> guard(_lock);
    _mode = None;
    _record.Add("EndInteraction");
}

void RecordingScene3D::SetRenderer(std::shared_ptr<TrevSDK::Rendering::IQtQuickRenderer> renderer,
                                   std::function<void()> redraw)
{
    std::lock_guard<std::mutex> guard(_lock);
    _renderer = renderer;
    _redraw = std::move(redraw);
    ++_frames.renderers;
}

void RecordingScene3D::RequestRedraw()
{
    // The callback is copied under the lock and run after its release: a redraw that comes back
    // into the scene would otherwise block on the mutex, which is not recursive. Before
    // SetRenderer the copy is empty and only the flag is set.
    std::function<void()> redraw;
    {
        std::lock_guard<std::mutex> guard(_lock);
        _invalidated = true;
        redraw = _redraw;
    }
    if (redraw)
        redraw();
}

bool RecordingScene3D::IsRedrawRequested() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _invalidated;
}

void RecordingScene3D::Render(TrevSDK::Rendering::Size const& size,
                              std::shared_ptr<TrevSDK::Rendering::IRenderQueue> const& queue)
{
    bool const onRender = ThreadManager::IsOnThread(ThreadManager::Render);
    // Needs a living application object, whose thread stands for the UI thread.
    bool const onUI = QThread::currentThread() == QCoreApplication::instance()->thread();
    std::lock_guard<std::mutex> guard(_lock);
    if (_cornerSquare > 0 && queue)
        if (auto renderer = _renderer.lock())
            AppendCornerSquare(*renderer, *queue, _cornerSquare);
    // A request made during this call waits for the lock and sets the flag again afterwards, so it
    // is not swallowed.
    _invalidated = false;
    ++_frames.rendered;
    if (!onRender)
        ++_frames.renderedOffRender;
    if (onUI)
        ++_frames.renderedOnUI;
    _frames.lastSize = size;
}

void RecordingScene3D::DrawCornerSquare(unsigned side)
{
    std::lock_guard<std::mutex> guard(_lock);
    _cornerSquare = side;
}

RecordingScene3D::Frames RecordingScene3D::GetFrames() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _frames;
}

void RecordingStateManager::OnMouseDown(Vector2 position, EKeyModifiers modifiers)
{
    _record.Add(Call("OnMouseDown", position.x, position.y, modifiers));
}

void RecordingStateManager::OnMouseMove(Vector2 position, EKeyModifiers modifiers)
{
    _record.Add(Call("OnMouseMove", position.x, position.y, modifiers));
}

void RecordingStateManager::OnMouseUp(Vector2 position, EKeyModifiers modifiers)
{
    _record.Add(Call("OnMouseUp", position.x, position.y, modifiers));
}

void RecordingStateManager::OnEscapeReleased()
{
    // The recorded text is shorter than the method's name; a Count for "OnEscapeReleased" would
    // find nothing.
    _record.Add("OnEscape");
}
