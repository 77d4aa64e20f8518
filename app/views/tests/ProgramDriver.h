#pragma once
// Drives the real TrevBuilder in the test process: finds items by objectName, clicks, types, waits on
// properties and saves full-window screenshots.

#include "TrevBuilderProgram.h"

#include <QImage>
#include <QPointF>
#include <QString>
#include <QVariant>

#include <functional>
#include <string>
#include <vector>

class QObject;
class QQuickItem;
class QQuickWindow;

namespace ViewsTest
{

/// The folder the screenshots go to (TREV_SCREENSHOT_DIR, else "<TEST_TMPDIR>/screenshots").
std::string ScreenshotFolder();
/// The shared test data (TREV_TESTDATA_DIR).
std::string TestDataFolder();
/// A scratch folder of the running test (made when missing); ends with "/". RunProgram keeps the
/// program's user data in a fresh "program/" folder inside it.
std::string ScratchFolder();

/// True when every pixel of the picture has the same colour (or it has none).
bool IsBlank(QImage const& image);

class ProgramDriver
{
public:
    explicit ProgramDriver(TrevBuilderSession& session) : _session(session) {}

    QQuickWindow& Window() const;
    TrevBuilderSession& Session() const { return _session; }

    /// The first item named `objectName` below `root` (the window's content by default), visual children
    /// and QObject children both searched; null when there is none.
    QQuickItem* Find(QString const& objectName, QObject* root = nullptr) const;
    /// The first object of any kind (items, actions, menus) named `objectName`; null when there is none.
    QObject* FindObject(QString const& objectName) const;
    /// A child node of a published map ("m_scene_view_model", "m_selected_shading"); null when absent.
    QObject* MapNode(QString const& map, QString const& name) const;
    /// Find, retried while the event loop runs for up to `ms`.
    QQuickItem* WaitForItem(QString const& objectName, int ms = 10000) const;
    /// Every item named `objectName` (e.g. the rows of a list), in tree order.
    std::vector<QQuickItem*> FindAll(QString const& objectName) const;

    /// A left click at `at` in item coordinates (the item's centre by default), in the item's window, once
    /// the layouts have placed it; false for a null or invisible item.
    bool Click(QQuickItem* item, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QPointF at = {-1, -1}) const;
    /// Types the text into the item that has the focus.
    void Type(QString const& text) const;
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;

    /// Runs the event loop until `done` holds or `ms` passed; returns `done()`.
    bool WaitFor(std::function<bool()> const& done, int ms = 10000) const;
    bool WaitForProperty(QObject* object, char const* name, QVariant const& value, int ms = 10000) const;
    /// A property published to the views through the property set ("m_block_actions").
    QVariant ContextProperty(QString const& name) const;
    /// Sends a command as the views do (JSON or "name?key=value").
    void Invoke(QString const& command) const;

    /// Asks for a frame and waits until it is on the screen (up to 3 s); of the main window by default.
    void WaitForFrame() const;
    void WaitForFrame(QQuickWindow& window) const;
    /// Waits for a frame, grabs the whole window and saves it as `<ScreenshotFolder>/<name>`.
    QImage Screenshot(QString const& name) const;
    /// The same for another window of the program (a file dialog).
    QImage Screenshot(QString const& name, QQuickWindow& window) const;
    /// One wheel step at `at` in item coordinates, `delta` eighths of a degree (120 is a notch away from the
    /// user); the pointer is moved there first. False for a null or invisible item.
    bool Wheel(QQuickItem* item, QPointF at, int delta) const;
    /// The OpenGL renderer's name and version as the render thread sees them ("llvmpipe ...", "2.1 ...").
    std::pair<std::string, std::string> GlRenderer() const;

private:
    TrevBuilderSession& _session;
};

/// Runs the real program with the scenario; `arguments` follow the program name. `prepare`, when given, gets
/// the fresh generic data location before the program starts (to plant files a user had). Each run starts
/// as a new process would, so a scenario may run the program again on what a run before left (a restart).
/// Returns its exit code.
int RunProgram(std::function<void(ProgramDriver&)> const& scenario, std::vector<std::string> const& arguments = {},
               std::function<void(std::string const& dataFolder)> const& prepare = {});

/// Keeps in the folder `kept` (replacing what it held) what the last run left in its user folders: its data
/// and, when it made them, its settings; for a later run to start on them (a restart) through
/// RestoreUserFolders.
void KeepUserFolders(std::string const& kept);
/// Puts the user folders that KeepUserFolders kept in `kept` into the run about to start, whose data folder
/// RunProgram's `prepare` is given as `dataFolder`.
void RestoreUserFolders(std::string const& kept, std::string const& dataFolder);

} // namespace ViewsTest
