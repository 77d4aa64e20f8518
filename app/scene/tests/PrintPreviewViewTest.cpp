// The print preview drawn in the program's 3D view under the X display: colours, the cut, and how fast
// the first frame and a layer step come for a torus-sized preview.
#include "PreviewQueue.h"
#include "SceneTestDoubles.h"
#include "SceneViewFixture.h"

#include "app/core/ICommandManager.h"
#include "app/core/PartDatabase.h"
#include "app/frameworkqt/IPropertyMap.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/scene/PrintPreviewViewModel.h"

#include <QQmlEngine>
#include <QTest>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>

namespace
{

using Clock = std::chrono::steady_clock;

class NoCommands final : public ICommandManager
{
public:
    void InvokeCommand(std::string const&) override {}
    void RegisterCommand(std::string const&, CommandHandler) override {}
    void RegisterJsonCommand(std::string const&, JsonCommandHandler) override {}
};

class NoSettings final : public IPrintPreviewBuildParameters
{
public:
    void CreatePrintPreviewFile(PrintPreviewViewModel&) override {}
    void SetIsPrintPreview(bool) override {}
};

/// One layer of a torus (R 30, r 10 mm, lying on z = 0) as a preview shows it: the two border circles
/// and infill lines 0.8 mm apart between them, in internal units' heights.
SliceModel TorusLayer(int index)
{
    double const R = 30.0, r = 10.0, h = 0.2 * (index + 1) - 0.1;
    double const w = std::sqrt(std::max(0.0, r * r - (h - r) * (h - r)));
    SliceModel layer;
    layer.z = 2000L * (index + 1);
    for (double radius : {R + w, R - w})
    {
        SliceModel::VectorBlock ring;
        ring.type = SliceModel::SliceBorder;
        for (int i = 0; i < 360; ++i)
        {
            double const a = i * M_PI / 180.0, b = (i + 1) * M_PI / 180.0;
            ring.vectors.emplace_back(
                MMPoint2d<float>(float(radius * std::cos(a)), float(radius * std::sin(a))),
                MMPoint2d<float>(float(radius * std::cos(b)), float(radius * std::sin(b))));
        }
        layer.blocks.push_back(std::move(ring));
    }
    SliceModel::VectorBlock infill;
    infill.type = SliceModel::VolumeHatch;
    for (double y = -(R + w); y <= R + w; y += 0.8)
    {
        double const outer = std::sqrt(std::max(0.0, (R + w) * (R + w) - y * y));
        double const inner = std::fabs(y) < R - w ? std::sqrt((R - w) * (R - w) - y * y) : 0.0;
        auto const piece = [&](double x0, double x1) {
            if (x1 > x0)
                infill.vectors.emplace_back(MMPoint2d<float>(float(x0), float(y)),
                                            MMPoint2d<float>(float(x1), float(y)));
        };
        piece(-outer, -inner);
        piece(inner, outer);
    }
    layer.blocks.push_back(std::move(infill));
    layer.UpdateTotal();
    return layer;
}

struct Counts
{
    int red = 0, green = 0;
    int top = -1; ///< the highest row with a path pixel
};

/// Path pixels left of the orientation indicator (whose arrows are red and green too).
Counts Paths(QImage const& image)
{
    Counts counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() * 5 / 8; ++x)
        {
            QColor const c = image.pixelColor(x, y);
            bool const red = c.red() > 60 && c.red() > 2 * c.green() && c.red() > 2 * c.blue();
            bool const green = c.green() > 60 && c.green() > 2 * c.red() && c.green() > 2 * c.blue();
            counts.red += red;
            counts.green += green;
            if ((red || green) && counts.top < 0)
                counts.top = y;
        }
    return counts;
}

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key)
        if (key == "VmRSS:" && status >> value)
            return value;
    return -1;
}

class PreviewView : public SceneViewTest::Fixture
{
protected:
    void SetUp() override
    {
        SceneViewTest::Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        properties = CreatePropertySet(*_window->engine()->rootContext());
        preview = std::make_unique<PrintPreviewContext>(parts, *properties, logger, settings, Scene(),
                                                        commands, queue);
        for (int i = 0; i < 100; ++i)
            preview->GetModel().layers.push_back(TorusLayer(i));
        preview->GetModel().box = BoundingBox{-40, -40, 0.2, 40, 40, 20};
    }
    void TearDown() override
    {
        preview.reset(); // takes its item out of the scene

        properties.reset();
        SceneViewTest::Fixture::TearDown();
    }
    IPropertyInteger& SliceSlider()
    {
        auto* map = dynamic_cast<IPropertyMap*>(
            dynamic_cast<IPropertiesQuery&>(*properties)._GetProperty("m_slice_vectors"));
        return *dynamic_cast<IPropertyInteger*>(map->Get("m_slice_current"));
    }
    /// The time until a frame shows path pixels, and that frame.
    std::pair<double, QImage> TimedFrame()
    {
        auto const start = Clock::now();
        QImage frame;
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            Scene().RequestRedraw();
            frame = _window->grabWindow();
            if (Paths(frame).red > 0)
                break;
        }
        return {std::chrono::duration<double>(Clock::now() - start).count(), frame};
    }
    /// The time until the view shows, without being asked, another frame than `shown`: the multisampled
    /// one after a run of single-sampled steps. -1 when none comes within two seconds.
    double StillAfter(QImage const& shown)
    {
        auto const start = Clock::now();
        while (Clock::now() - start < std::chrono::seconds(2))
        {
            QTest::qWait(5);
            if (_window->grabWindow() != shown)
                return std::chrono::duration<double>(Clock::now() - start).count();
        }
        return -1.0;
    }
    /// The frame the view draws now, without waiting for the event loop.
    QImage FrameNow()
    {
        Scene().RequestRedraw();
        return _window->grabWindow();
    }
    IPropertyInteger& PathSlider()
    {
        auto* map = dynamic_cast<IPropertyMap*>(
            dynamic_cast<IPropertiesQuery&>(*properties)._GetProperty("m_slice_vectors"));
        return *dynamic_cast<IPropertyInteger*>(map->Get("m_vector_current"));
    }

    SceneTest::TestLogger logger;
    PreviewTest::ThreadQueue queue;
    PartDatabase parts;
    NoCommands commands;
    NoSettings settings;
    std::unique_ptr<IPropertySet> properties;
    std::unique_ptr<PrintPreviewContext> preview;
};

TEST_F(PreviewView, TheMiddleLayerShowsBordersAndInfillAndNothingAbove)
{
    std::uint64_t pieces = 0;
    for (SliceModel const& layer : preview->GetModel().layers)
        pieces += layer.GetTotalVectors();
    preview->GetViewModel().CreateSceneItem(Scene());
    preview->GetViewModel().EnterPrintPreviewMode();
    Scene().SetCameraPosition(Front);
    SliceSlider().SetValue(100);
    auto const [first, whole] = TimedFrame();
    double const firstStill = first + std::max(0.0, StillAfter(whole));
    Counts const all = Paths(Shot("preview-front-all"));

    // A frame with nothing changed, for comparison: the software rasteriser's own time.
    auto const [steady, unchanged] = TimedFrame();
    auto const before = Clock::now();
    SliceSlider().SetValue(50);
    auto const [step, cutFrame] = TimedFrame();
    double const stepSeconds = std::chrono::duration<double>(Clock::now() - before).count();
    double const stepStill = stepSeconds + std::max(0.0, StillAfter(cutFrame));
    auto const [steadyCut, unchangedCut] = TimedFrame();
    Counts const cut = Paths(Shot("preview-front-middle"));
    // One layer up and back down, as a key press steps.
    double oneStep[2] = {}, oneStepStill[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        auto const start = Clock::now();
        SliceSlider().SetValue(i == 0 ? 51 : 50);
        QImage const frame = FrameNow();
        oneStep[i] = std::chrono::duration<double>(Clock::now() - start).count();
        oneStepStill[i] = oneStep[i] + std::max(0.0, StillAfter(frame));
    }
    // Unchanged frames once the turned camera has reached the render thread (the shot waits for that).
    Scene().SetCameraPosition(Top);
    Counts const top = Paths(Shot("preview-top-middle"));
    auto const [steadyTop, unchangedTop] = TimedFrame();
    Scene().SetCameraPosition(Isometric);
    Counts const iso = Paths(Shot("preview-iso-middle"));
    auto const [steadyIso, unchangedIso] = TimedFrame();
    long const rss = ResidentKilobytes();
    std::cout << "preview of " << pieces << " pieces (" << pieces * 12
              << " triangles at most) in 100 layers: "
              << "first frame " << first << " s (multisampled " << firstStill
              << " s), unchanged frame of all layers " << steady << " s, layer step to 50 " << stepSeconds
              << " s (multisampled " << stepStill << " s), unchanged frame of 50 layers " << steadyCut
              << " s (from above " << steadyTop << " s, isometric " << steadyIso << " s), one layer up "
              << oneStep[0] << " s (multisampled " << oneStepStill[0] << " s), one layer down " << oneStep[1]
              << " s (multisampled " << oneStepStill[1] << " s), resident " << rss / 1024
              << " MiB; front view top row " << all.top << " whole, " << cut.top << " cut at layer 50\n";

    EXPECT_GT(all.red, 0);
    EXPECT_GT(top.red, 0);
    EXPECT_GT(top.green, 0) << "infill seen from above";
    EXPECT_GT(iso.red, 0);
    EXPECT_GT(iso.green, 0) << "the cut layer's infill seen from aside and above";
    // From the front the cut halves the height: nothing is drawn above the middle layer.
    ASSERT_GT(all.top, 0);
    int const bottom = SceneViewTest::Fixture::kSide / 2 + (SceneViewTest::Fixture::kSide / 2 - all.top);
    EXPECT_GT(cut.top, all.top + (bottom - all.top) / 3) << "the cut layer is the highest drawn";
    // The frame times are the software rasteriser's and vary with the machine's load: they are reported
    // above; how many meshes a step rebuilds is checked with the recording renderer.
    EXPECT_LT(rss, 2L * 1024 * 1024);
}

/// A step of either slider is drawn with one sample per pixel, as a camera drag is; once the steps pause
/// the view draws, unasked, the multisampled frame it showed before, pixel for pixel.
TEST_F(PreviewView, StepsAreDrawnWithOneSamplePerPixelUntilTheyPause)
{
    preview->GetViewModel().CreateSceneItem(Scene());
    preview->GetViewModel().EnterPrintPreviewMode();
    Scene().SetCameraPosition(Isometric);
    QImage const first = FrameNow();
    QImage const still = Shot("steps-0-still");
    ASSERT_GT(Paths(still).red, 0) << "the new preview's first frame shows the first layer";
    EXPECT_EQ(still, first) << "the first frame of a new preview is a full one";
    QPoint const at(30, kSide - 30);
    QTest::mousePress(_window.get(), Qt::RightButton, Qt::NoModifier, at);
    QImage const singleSampled = Shot("steps-1-single-sampled");
    QTest::mouseRelease(_window.get(), Qt::RightButton, Qt::NoModifier, at);
    ASSERT_NE(still, singleSampled);
    ASSERT_EQ(still, Shot("steps-2-released"));

    struct Step
    {
        char const* slider;
        IPropertyInteger* property;
        int away;
    };
    int const pieces = PathSlider().GetValue();
    for (Step const& step : {Step{"layer", &SliceSlider(), 2}, Step{"path", &PathSlider(), pieces / 2}})
    {
        int const back = step.property->GetValue();
        step.property->SetValue(step.away);
        QImage const away = FrameNow();
        EXPECT_NE(singleSampled, away) << step.slider << ": the step shows the new cut";
        step.property->SetValue(back);
        EXPECT_EQ(singleSampled, FrameNow()) << step.slider << ": a step is drawn with one sample per pixel";
        EXPECT_EQ(singleSampled, FrameNow()) << step.slider << ": so is the next frame, before the pause";
        // Nothing asks for a frame here: the view draws the one after the pause by itself.
        bool const stillAgain = QTest::qWaitFor([&] { return _window->grabWindow() == still; }, 20000);
        EXPECT_TRUE(stillAgain) << step.slider << ": the frame after the pause is the multisampled one";
    }
}

} // namespace
