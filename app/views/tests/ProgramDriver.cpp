/*
 * Runs the program inside the test process and works it as a user would, with mouse, wheel and key
 * events sent to its windows. RunProgram empties the run's folder, sets the environment, lets the
 * caller plant files, then starts the program and hands the scenario a driver bound to the
 * session. The driver looks objects up by walking the live tree on each call, and it waits by
 * running the event loop, so the program goes on meanwhile. What a run left must be taken by
 * KeepUserFolders before the next run in the same test, which wipes it.
 */
#include "ProgramDriver.h"

#include "app/coreqt/ApplicationContextQt.h"
#include "app/coreqt/MainWindow.h"
#include "app/frameworkqt/CommandManagerQt.h"
#include "app/frameworkqt/PlatformServices.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>

namespace ViewsTest
{

namespace
{

// An unset variable reads as empty, so the callers' fallbacks treat unset and empty alike.
std::string Environment(char const* name)
{
    char const* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string TestTmp()
{
    std::string folder = Environment("TEST_TMPDIR");
    if (folder.empty())
        folder = std::filesystem::temp_directory_path().string() + "/TrevBuilder.Views/";
    return folder;
}

/// Items in breadth-first order below `root`, through visual and QObject children alike.
template <class Visit> void Walk(QObject* root, Visit visit)
{
    std::deque<QObject*> open{root};
    // An item can be both a visual child and a QObject child, and so be queued twice; this set
    // lets it be visited once.
    QSet<QObject*> seen;
    while (!open.empty())
    {
        QObject* object = open.front();
        open.pop_front();
        if (object == nullptr || seen.contains(object))
            continue;
        seen.insert(object);
        // A false from the visitor ends the whole walk, not just the branch below this object.
        if (!visit(object))
            return;
        // The visual parent of an item need not be its QObject parent, so following children()
        // alone could miss items on the screen.
        if (auto* item = qobject_cast<QQuickItem*>(object))
            for (QQuickItem* child : item->childItems())
                open.push_back(child);
        for (QObject* child : object->children())
            open.push_back(child);
    }
}

} // namespace

std::string ScreenshotFolder()
{
    std::string folder = Environment("TREV_SCREENSHOT_DIR");
    if (folder.empty())
        folder = TestTmp() + "screenshots";
    std::filesystem::create_directories(folder);
    return folder;
}

std::string TestDataFolder()
{
    std::string const folder = Environment("TREV_TESTDATA_DIR");
    return folder.empty() ? TREV_VIEWS_TESTDATA : folder;
}

std::string ScratchFolder()
{
    // Outside a running test there is no info and the folder is plain "scratch/"; test B of suite
    // A gets "scratch/A.B/", so tests do not share files.
    auto const* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string folder = TestTmp() + "scratch/";
    if (info != nullptr)
        folder += std::string(info->test_suite_name()) + "." + info->name();
    std::filesystem::create_directories(folder);
    return folder + "/";
}

bool IsBlank(QImage const& image)
{
    if (image.isNull())
        return true;
    QRgb const first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

QQuickWindow& ProgramDriver::Window() const { return *_session.window.GetWindow(); }

QQuickItem* ProgramDriver::Find(QString const& objectName, QObject* root) const
{
    QQuickItem* found = nullptr;
    Walk(root != nullptr ? root : &Window(), [&](QObject* object) {
        // An object that has the name but is no item leaves found null, and the search goes on to
        // the next match; FindObject would stop at it.
        if (object->objectName() == objectName)
            found = qobject_cast<QQuickItem*>(object);
        return found == nullptr;
    });
    return found;
}

QObject* ProgramDriver::FindObject(QString const& objectName) const
{
    QObject* found = nullptr;
    Walk(&Window(), [&](QObject* object) {
        if (object->objectName() == objectName)
            found = object;
        return found == nullptr;
    });
    return found;
}

QObject* ProgramDriver::MapNode(QString const& map, QString const& name) const
{
    // An unknown name gives an invalid variant, which converts to a null pointer, so a missing map
    // ends in a null node.
    auto* object = ContextProperty(map).value<QObject*>();
    QObject* node = nullptr;
    if (object != nullptr)
        QMetaObject::invokeMethod(object, "get", Q_RETURN_ARG(QObject*, node), Q_ARG(QString, name));
    return node;
}

QQuickItem* ProgramDriver::WaitForItem(QString const& objectName, int ms) const
{
    QQuickItem* found = nullptr;
    // The predicate stores what it finds, so after a timeout found is the null of the last try.
    WaitFor([&] { return (found = Find(objectName)) != nullptr; }, ms);
    return found;
}

std::vector<QQuickItem*> ProgramDriver::FindAll(QString const& objectName) const
{
    std::vector<QQuickItem*> found;
    Walk(&Window(), [&](QObject* object) {
        if (object->objectName() == objectName)
            if (auto* item = qobject_cast<QQuickItem*>(object))
                found.push_back(item);
        // Going on after a match is what gathers them all. The order is that of the breadth-first
        // walk, which need not be the order on the screen.
        return true;
    });
    return found;
}

bool ProgramDriver::Click(QQuickItem* item, Qt::KeyboardModifiers modifiers, QPointF at) const
{
    if (item == nullptr || !item->isVisible())
        return false;
    // An item that has just been made (a page shown by a tab, say) gets its place from the layouts only
    // when the window is next polished, before its next frame; clicked before, the click lands where it
    // stood at first. Two frames: one already under way may have been polished before the item came.
    QQuickWindow& window = item->window() != nullptr ? *item->window() : Window();
    WaitForFrame(window);
    WaitForFrame(window);
    // A negative x marks that no position was given: an item of 40 by 20 is then clicked at (20,
    // 10).
    if (at.x() < 0)
        at = QPointF(item->width() / 2, item->height() / 2);
    QPoint const point = item->mapToScene(at).toPoint();
    QTest::mouseClick(&window, Qt::LeftButton, modifiers, point);
    return true;
}

bool ProgramDriver::Wheel(QQuickItem* item, QPointF at, int delta) const
{
    if (item == nullptr || !item->isVisible())
        return false;
    QPointF const point = item->mapToScene(at);
    QTest::mouseMove(&Window(), point.toPoint());
    // Only the angle delta is filled in; the pixel delta stays null, as with a plain mouse wheel.
    QWheelEvent wheel(point, Window().mapToGlobal(point.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // As the window system's events do, each carries the time it was sent: a view that scrolls by the wheel
    // tells a new turn from the rest of the last one by it.
    static QElapsedTimer const clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    // The clock is static and starts at the first call, so the times do not fall back from one
    // driver to the next. Adding 1 keeps the first from being 0, the value of an event without a
    // time.
    wheel.setTimestamp(static_cast<ulong>(clock.elapsed()) + 1);
    QGuiApplication::sendEvent(&Window(), &wheel);
    return true;
}

void ProgramDriver::Type(QString const& text) const
{
    // The text has to be Latin-1, since each character is sent as a single byte.
    for (QChar const c : text)
        QTest::keyClick(&Window(), c.toLatin1());
}

void ProgramDriver::Key(Qt::Key key, Qt::KeyboardModifiers modifiers) const
{
    QTest::keyClick(&Window(), key, modifiers);
}

bool ProgramDriver::WaitFor(std::function<bool()> const& done, int ms) const { return QTest::qWaitFor(done, ms); }

bool ProgramDriver::WaitForProperty(QObject* object, char const* name, QVariant const& value, int ms) const
{
    // A null object gives false at once instead of after the timeout, so a failed lookup can be
    // passed in directly.
    return object != nullptr && WaitFor([&] { return object->property(name) == value; }, ms);
}

QVariant ProgramDriver::ContextProperty(QString const& name) const
{
    return _session.contextQt.GetQmlContext()->contextProperty(name);
}

void ProgramDriver::Invoke(QString const& command) const { _session.contextQt._GetCommandManager()->invokeCommand(command); }

void ProgramDriver::WaitForFrame() const { WaitForFrame(Window()); }

void ProgramDriver::WaitForFrame(QQuickWindow& window) const
{
    // The render thread reports the frame; the report is handled here, possibly after this returned.
    auto swapped = std::make_shared<bool>(false);
    auto connection =
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [swapped] { *swapped = true; });
    // An idle scene draws no frames; without this request the wait could run its full 3 s. When
    // that time passes, the method returns without failing the test.
    window.update();
    WaitFor([&] { return *swapped; }, 3000);
    QObject::disconnect(connection);
}

QImage ProgramDriver::Screenshot(QString const& name) const { return Screenshot(name, Window()); }

QImage ProgramDriver::Screenshot(QString const& name, QQuickWindow& window) const
{
    // Let pending changes reach the screen before the picture is taken.
    WaitForFrame(window);
    QImage const image = window.grabWindow();
    std::string const path = ScreenshotFolder() + "/" + name.toStdString();
    // A picture that cannot be saved marks the test as failed but does not stop it, and the caller
    // still gets the image.
    EXPECT_TRUE(image.save(QString::fromStdString(path))) << path;
    return image;
}

std::pair<std::string, std::string> ProgramDriver::GlRenderer() const
{
    std::pair<std::string, std::string> result;
    bool done = false;
    // The direct connection runs the lambda on the thread that renders, where the OpenGL context
    // is current; a queued one would run on the window's thread.
    auto connection = QObject::connect(
        &Window(), &QQuickWindow::afterRendering, &Window(),
        [&] {
            if (done)
                return;
            // Without a current OpenGL context both strings stay empty, but done is still set, so
            // the wait does not run to its end.
            if (QOpenGLContext* gl = QOpenGLContext::currentContext())
            {
                auto const* renderer = gl->functions()->glGetString(GL_RENDERER);
                auto const* version = gl->functions()->glGetString(GL_VERSION);
                result.first = renderer != nullptr ? reinterpret_cast<char const*>(renderer) : "";
                result.second = version != nullptr ? reinterpret_cast<char const*>(version) : "";
            }
            done = true;
        },
        Qt::DirectConnection);
    Window().update();
    WaitFor([&] { return done; }, 5000);
    QObject::disconnect(connection);
    return result;
}

namespace
{
// The user folders of a run inside its "program/" folder: the generic data and the settings location.
constexpr char const* UserFolders[] = {"data", "config"};
} // namespace

void KeepUserFolders(std::string const& kept)
{
    // The scratch folder is named after the running test, so this has to be called in the test
    // that made the run. The folder in kept must lie outside "program/", which the next run
    // removes.
    std::filesystem::path const program = ScratchFolder() + "program";
    std::filesystem::remove_all(kept);
    std::filesystem::create_directories(kept);
    for (char const* folder : UserFolders)
        if (std::filesystem::exists(program / folder))
            std::filesystem::copy(program / folder, std::filesystem::path(kept) / folder,
                                  std::filesystem::copy_options::recursive);
}

void RestoreUserFolders(std::string const& kept, std::string const& dataFolder)
{
    // The parent of ".../program/data" is ".../program", where "config" belongs too. The path must
    // come without a trailing slash, or its parent would be the data folder itself.
    std::filesystem::path const program = std::filesystem::path(dataFolder).parent_path();
    // A folder the earlier run never made was not kept, and is skipped here as well.
    for (char const* folder : UserFolders)
        if (std::filesystem::exists(std::filesystem::path(kept) / folder))
            std::filesystem::copy(std::filesystem::path(kept) / folder, program / folder,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
}

int RunProgram(std::function<void(ProgramDriver&)> const& scenario, std::vector<std::string> const& arguments,
               std::function<void(std::string const& dataFolder)> const& prepare)
{
    std::string const scratch = ScratchFolder() + "program/";
    std::filesystem::remove_all(scratch);
    // The program keeps its user data in the first generic data location: a fresh one per scenario.
    std::filesystem::create_directories(scratch + "data");
    // These variables must be set before the program starts and looks up its folders. They stay
    // set in the test process after the run.
    setenv("XDG_DATA_HOME", (scratch + "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch + "config").c_str(), 1);
    // Replaces whatever platform the caller's environment names, so a run needs an X display.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // A backend named in the environment, such as the software one, would draw without OpenGL and
    // leave GlRenderer nothing to report.
    unsetenv("QT_QUICK_BACKEND");
    // Called after the wipe, so planted files survive, and before the start, so the program finds
    // them.
    if (prepare)
        prepare(scratch + "data");
    // As in a process of its own: the printer client of a program run before set the user data folder's
    // sub-folder, which a new process starts without.
    PlatformServices::Initialize("");

    std::vector<std::string> words{"TrevBuilder"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of words, which must neither change nor go away until the
    // program has returned.
    for (auto& word : words)
        argv.push_back(word.data());
    // The closing null is not counted: with two arguments argc is 3 and argv has four entries.
    argv.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    return RunTrevBuilder(argc, argv.data(), [&](TrevBuilderSession& session) {
        // The driver lives only as long as this callback, so a scenario must not keep it, or items
        // found through it, for use after the run.
        ProgramDriver driver(session);
        scenario(driver);
    });
}

} // namespace ViewsTest
