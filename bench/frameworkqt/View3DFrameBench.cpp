// The frame time of the 3D view over an empty recording scene (the renderer's state exchange, clear and
// resolve of its 4-sample target, Qt Quick drawing the texture) against a QQuickFramebufferObject item
// that clears and resolves a 4-sample target of the same size with plain GL calls. Both fill a
// 1024 x 768 window on Qt Quick's threaded render loop; each frame is timed from the redraw request to
// the swap, and the median of 200 frames is reported as "median_ms".

#include "app/frameworkqt/ApplicationContextBaseQt.h"
#include "app/frameworkqt/View3D.h"

#include "RecordingScene.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickFramebufferObject>
#include <QQuickView>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace
{

constexpr int kWidth = 1024, kHeight = 768, kFrames = 200;

// Clears a 4-sample target with the view's background and resolves it into the item's texture.
class ClearAndResolveRenderer final : public QQuickFramebufferObject::Renderer, protected QOpenGLFunctions
{
public:
    ClearAndResolveRenderer() { initializeOpenGLFunctions(); }

    QOpenGLFramebufferObject* createFramebufferObject(QSize const& size) override
    {
        QOpenGLFramebufferObjectFormat multisampled;
        multisampled.setSamples(4);
        multisampled.setInternalTextureFormat(0x8058); // GL_RGBA8
        _multisampled = std::make_unique<QOpenGLFramebufferObject>(size, multisampled);
        return new QOpenGLFramebufferObject(size);
    }

    void render() override
    {
        _multisampled->bind();
        glViewport(0, 0, _multisampled->width(), _multisampled->height());
        glClearColor(0.9607f, 0.9607f, 0.9607f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        QOpenGLFramebufferObject::blitFramebuffer(framebufferObject(), _multisampled.get());
        framebufferObject()->bind();
    }

private:
    std::unique_ptr<QOpenGLFramebufferObject> _multisampled;
};

class ClearAndResolveItem final : public QQuickFramebufferObject
{
public:
    Renderer* createRenderer() const override { return new ClearAndResolveRenderer; }
};

std::unique_ptr<QQuickView> MakeWindow()
{
    auto window = std::make_unique<QQuickView>();
    QSurfaceFormat format = window->format();
    format.setSwapInterval(0);
    window->setFormat(format);
    window->resize(kWidth, kHeight);
    return window;
}

// Asks for a frame and waits until it has been swapped; the time between.
double FrameMilliseconds(QQuickWindow& window, std::function<void()> const& request)
{
    QEventLoop loop;
    QMetaObject::Connection const swapped =
        QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    auto const start = std::chrono::steady_clock::now();
    request();
    loop.exec();
    auto const end = std::chrono::steady_clock::now();
    QObject::disconnect(swapped);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

void Measure(benchmark::State& state, QQuickWindow& window, std::function<void()> const& request)
{
    window.show();
    for (int i = 0; i < 10; ++i) // the first frames make the contexts and targets
        FrameMilliseconds(window, request);
    std::vector<double> frames;
    for (auto _ : state)
    {
        double const milliseconds = FrameMilliseconds(window, request);
        frames.push_back(milliseconds);
        state.SetIterationTime(milliseconds / 1000.0);
    }
    std::nth_element(frames.begin(), frames.begin() + frames.size() / 2, frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
}

void BM_View3DFrame(benchmark::State& state)
{
    std::unique_ptr<QQuickView> window = MakeWindow();
    ApplicationContextBaseQt base(*qGuiApp, *window->engine());
    auto* view = new View3D(window->contentItem());
    view->setSize(QSizeF(kWidth, kHeight));
    view->setApplicationContext(&base);
    Measure(state, *window, [view] { view->InvalidateView(); });
    window.reset();
}

void BM_View3DFrameBaseline(benchmark::State& state)
{
    std::unique_ptr<QQuickView> window = MakeWindow();
    auto* item = new ClearAndResolveItem;
    item->setParentItem(window->contentItem());
    item->setSize(QSizeF(kWidth, kHeight));
    Measure(state, *window, [item] { item->update(); });
    window.reset();
}

} // namespace

BENCHMARK(BM_View3DFrame)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_View3DFrameBaseline)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        std::fprintf(stderr, "TrevApp.FrameworkQt.Bench needs an X display (run it under xvfb-run)\n");
        return 1;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("QSG_RENDER_LOOP", "threaded", 0);
    ::setenv("QT_OPENGL_NO_SANITY_CHECK", "1", 0);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
