// The real window under Xvfb: a driver finds items by objectName, edits,
// toggles, imports, exports and saves, and keeps captioned screenshots.
#include "FakeNetwork.h"
#include "ProfileTestSupport.h"

#include "app/core/IApplicationContext.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/INetworkService.h"
#include "quillmark/profiles/ApplicationContext.h"
#include "quillmark/profiles/ProfileFile.h"
#include "quillmark/ui/QtDatabase.h"
#include "quillmark/ui/QtLeaves.h"
#include "quillmark/ui/QtTree.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWheelEvent>
#include <QtQml>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace
{

// TREV_SCREENSHOT_DIR must expand to a string literal, because QStringLiteral accepts nothing
// else. The folder is made in SetUpTestSuite before the first picture is taken. WriteIndex names
// the pictures without a folder, so index.html has to stay beside them.
QString const kFolder = QStringLiteral(TREV_SCREENSHOT_DIR);

// The benchmark build of this driver (bench/quillmark) holds the times to their goals; they mean something only
// on a quiet machine.
#ifdef QUILLMARK_WINDOW_BENCH
constexpr bool kHoldTimesToTheirGoals = true;
#else
// The selection test measures and prints its times either way; this constant decides only whether
// they can fail the test. A constant instead of a second #ifdef keeps the check compiled in both
// builds.
constexpr bool kHoldTimesToTheirGoals = false;
#endif

// Gives the application that main made. It never makes one itself, so it may be called only while
// main's object exists; before that the cast gives null and the dereference is invalid.
QGuiApplication& App()
{
    return *qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

// Lets time pass with the event loop running. The window lives on this same thread, so a plain
// sleep would also stop the animations, timers and posted events that the tests wait for.
void Wait(int ms)
{
    QTest::qWait(ms);
}

// Sends one press and release for each character to the window, which passes them to the item with
// the focus. Handlers therefore see every text in between: "1.5" arrives as "1", "1." and "1.5".
// To replace a field's text, the callers first click it and press Ctrl+A.
void Type(QWindow* window, char const* text)
{
    for (char const* c = text; *c; ++c)
        QTest::keyClick(window, *c);
}

/// The captions of the saved screenshots, written as index.html at the end.
std::vector<std::pair<QString, QString>>& Captions()
{
    // Made at the first call and kept until the process ends, so that every Shoot call adds to the
    // same list, whichever test makes it. The order of the entries is the order of the pictures.
    static std::vector<std::pair<QString, QString>> captions;
    return captions;
}

void WriteIndex()
{
    // Opening the stream empties an index left by an earlier run. File names and captions go in
    // unescaped: a file name also lands inside quoted attributes and must hold no double quote,
    // and a caption lands in element text, where quotes do no harm but "<" or "&" would be read as
    // markup.
    std::ofstream out((kFolder + "/index.html").toStdString());
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Profile editor screenshots</title></head>"
           "<body>\n<h1>Profile editor under Xvfb</h1>\n";
    for (auto const& [file, caption] : Captions())
        out << "<figure><img src=\"" << file.toStdString() << "\" alt=\"" << file.toStdString()
            << "\"><figcaption>" << file.toStdString() << ": " << caption.toStdString() << "</figcaption></figure>\n";
    out << "</body></html>\n";
}

/// How many pixels of `image` (within `area`, the whole image when empty) have `color`, each channel
/// within `tolerance` (the warning bar carries a faint gradient over its colour).
/// Pixels inside any of `outside` are not counted.
int CountColor(QImage const& image, QColor const& color, QRect area = QRect(), int tolerance = 0,
               std::vector<QRect> const& outside = {})
{
    // A rectangle is null only when both its width and its height are 0, as the default argument
    // is. One with a single zero side, such as 0 by 24, is not null and counts nothing instead of
    // the whole image.
    if (area.isNull())
        area = image.rect();
    // Cutting the area to the image keeps pixelColor within its bounds. Both `area` and `outside`
    // are in image pixels, which match scene coordinates at a device pixel ratio of 1.
    area = area.intersected(image.rect());
    int count = 0;
    // bottom() and right() are the last row and column inside a QRect, hence "<=". QRect(0, 480,
    // 800, 80) covers the rows 480 to 559, the lowest 80 of a window 560 high.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
        {
            // A pixel in several excluded rectangles is still left out just once, so the
            // rectangles may overlap.
            if (std::any_of(outside.begin(), outside.end(), [&](QRect const& r) { return r.contains(x, y); }))
                continue;
            QColor const pixel = image.pixelColor(x, y);
            // The comparison adds 1 or 0, and transparency plays no part in it. With #a76f6f (167,
            // 111, 111) and a tolerance of 10, red may be 157 to 177, and green and blue 101 to
            // 121 each.
            count += std::abs(pixel.red() - color.red()) <= tolerance &&
                     std::abs(pixel.green() - color.green()) <= tolerance &&
                     std::abs(pixel.blue() - color.blue()) <= tolerance;
        }
    return count;
}

// Samples every second pixel in both directions, a quarter of the image: 400 * 280 = 112000
// samples at 800 by 560. That is enough to tell a drawn window from a blank one, but a detail
// lying only on odd rows or columns is not seen. A null image gives 0.
int CountDistinctColors(QImage const& image)
{
    std::vector<QRgb> colors;
    // The mask drops the alpha byte, so pixels that differ only in transparency count as one
    // colour.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colors.push_back(image.pixel(x, y) & 0xffffff);
    // std::unique removes only equal neighbours, so the colours must be sorted first. What it
    // leaves behind the returned end is unspecified; only the distance to that end is used.
    std::sort(colors.begin(), colors.end());
    return static_cast<int>(std::unique(colors.begin(), colors.end()) - colors.begin());
}

/// Grabs `window`, checks it is not blank and saves it with its caption.
QImage Shoot(QQuickWindow& window, QString const& file, QString const& caption)
{
    // Gives running animations and pending layout time to finish; without it a bar or box could be
    // caught halfway.
    Wait(300);
    QImage const image = window.grabWindow();
    // The checks here are EXPECT and not ASSERT, because an ASSERT can be used only in a function
    // that returns void. After a failure the picture is still recorded and handed back to the
    // caller.
    EXPECT_FALSE(image.isNull()) << file.toStdString();
    // A blank window has one colour. At least 9 among the sampled pixels are asked for, and a null
    // image, with 0, fails here as well.
    EXPECT_GT(CountDistinctColors(image), 8) << file.toStdString() << " is blank";
    EXPECT_TRUE(image.save(kFolder + "/" + file)) << file.toStdString();
    Captions().emplace_back(file, caption);
    return image;
}

/// The first item named `name` in the visual tree below `item`.
QQuickItem* Find(QQuickItem* item, QString const& name)
{
    // Accepting null lets searches be nested, as in Find(Row(...), "editor"): a missing row gives
    // a null editor, and the caller needs to check only the last result.
    if (!item)
        return nullptr;
    // Hidden items are found too. Tests use this to get hold of an entry first and then check that
    // it is not visible, so a result other than null does not mean that the user sees the item.
    if (item->objectName() == name)
        return item;
    // Depth first, in the order of the children. Names such as "editor" or "undo" occur once per
    // row, so they have to be searched for from their row; from the window's root the first row
    // would win.
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = Find(child, name))
            return found;
    return nullptr;
}

/// Whether a visible item below `item` shows `text`.
bool ShowsText(QQuickItem* item, QString const& text)
{
    // An item's isVisible() is already false when one of its ancestors is hidden, so the whole
    // branch can be left out here.
    if (!item || !item->isVisible())
        return false;
    // The whole text must match, not a part of it. An item without a "text" property yields an
    // empty string, so `text` must not be empty or such an item would match.
    if (item->property("text").toString() == text)
        return true;
    for (QQuickItem* child : item->childItems())
        if (ShowsText(child, text))
            return true;
    return false;
}

/// Whether a tooltip below `item` with the text `text` is shown (its box made, not only the tooltip item
/// that waits in the tooltip layer holding the text).
bool ShowsTooltip(QQuickItem* item, QString const& text)
{
    if (!item)
        return false;
    // Unlike ShowsText, the search does not stop at hidden items; only the tooltip's own "shown"
    // property decides.
    if (item->property("shown").toBool() && item->property("text").toString() == text)
        return true;
    for (QQuickItem* child : item->childItems())
        if (ShowsTooltip(child, text))
            return true;
    return false;
}

// Group rows in database order: MachineSettings, Slicing, Material, BuildStrategy, Support.
int const kMaterial = 2;
int const kBuildStrategy = 3;
// Also the last group index: the test of the number fields runs from 0 to this one, so a group
// behind it would need the loop extended.
int const kSupport = 4;

// Gives each test a freshly written profiles file, a database read from it and the real main
// window over both. Tests act through the window with clicks and keys, then compare two sides: the
// properties of the items, and the model reached through m_database or the file parsed again.
// Items come and go as the selection changes, so they are looked up by name when needed, and slow
// effects are waited for with a time limit.
class WindowTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the fixture, for what holds for the whole process.
    static void SetUpTestSuite()
    {
        App();
        // The window keeps its dialogs' folder in the settings: those of a test go to a folder of their own.
        QStandardPaths::setTestModeEnabled(true);
        // Organization and application name decide where settings are stored, so both must be set
        // before the first window is made and reads them.
        QCoreApplication::setOrganizationName(QStringLiteral("TrevalisWindowTest"));
        QCoreApplication::setApplicationName(QStringLiteral("Quillmark"));
        // Makes missing parent folders as well, and succeeds when the folder is already there.
        QDir().mkpath(kFolder);
        // QML that imports this module can be compiled only after the registration, so it comes
        // before any window is loaded. It lasts for the whole process, and once is enough.
        qmlRegisterType<QtDatabase>("trevalis.quillmark", 1, 0, "Database");
    }
    static void TearDownTestSuite() { WriteIndex(); }

    // Builds the parts in the order in which they need each other: file, engine, context,
    // database, window. A failed ASSERT here skips the test's body, but TearDown still runs, which
    // is why that checks m_window and m_root for null.
    void SetUp() override
    {
        m_path = TrevTest::ScratchPath("fdm.bpprof");
        auto database = ProfileParameters::CreateDefaultDatabase(ProfileTest::ShippedMeta(), m_path);
        // The order fixes the indexes used throughout: PLA is Material's profile 0 and PETG its
        // profile 1, so their rows are "profile_2_0" and "profile_2_1".
        for (char const* name : {"PLA", "PETG"})
            database->FindGroup("Material")->AddDefaultProfile()->m_name = name;
        database->FindGroup("Support")->AddDefaultProfile()->m_name = "Standard";
        database->FindGroup("Slicing")->AddDefaultProfile()->m_name = "Fine";
        database->FindGroup("BuildStrategy")->AddDefaultProfile()->m_name = "Solid";
        // The prepared database is only written out. The window's own is read from the file, so
        // the tests start from what a load really yields.
        ASSERT_TRUE(ProfileParameters::ExportDatabase(*database, m_path));

        m_engine = std::make_unique<QQmlEngine>();
        m_context = std::make_unique<Quillmark::ApplicationContextQt>(App(), *m_engine);
        IUIUpdateQueue* queue = nullptr;
        // Takes the first service that implements the update queue. The queue is only borrowed
        // from the context, so the database that uses it has to go before the context does.
        for (IService* service : m_context->GetApplicationContext()->_GetServices())
            if (!queue)
                queue = dynamic_cast<IUIUpdateQueue*>(service);
        ASSERT_NE(queue, nullptr);
        m_database = std::make_unique<QtDatabase>(nullptr, *queue, m_path, CreateNetworkService(ProxySetting()));
        QQmlComponent component(m_engine.get(), QUrl("qrc:/resources/qml/main.qml"));
        // The created object belongs to the caller and outlives the local component. On an error
        // create() gives null, and the component's error string tells why.
        m_root.reset(component.create(m_context->GetQmlContext()));
        ASSERT_NE(m_root, nullptr) << component.errorString().toStdString();
        // The root object of main.qml has to be a window itself; any other type gives null here.
        m_window = qobject_cast<QQuickWindow*>(m_root.get());
        ASSERT_NE(m_window, nullptr);
        // The window is created first and gets its database afterwards, so its QML has to cope
        // with a null database, as it does again in TearDown. The property holds a plain pointer;
        // m_database stays the owner.
        m_window->setProperty("_database", QVariant::fromValue(m_database.get()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
        m_window->requestActivate();
        // An item can have the active focus only in an active window, and the tests that type or
        // check the focus depend on that.
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window));
        Wait(200);
    }
    // Takes everything down in the reverse order of SetUp, so that nothing outlives what it refers
    // to.
    void TearDown() override
    {
        // The window lets go of the database while both still exist, so no binding can reach a
        // deleted one.
        if (m_window)
            m_window->setProperty("_database", QVariant::fromValue(static_cast<QtDatabase*>(nullptr)));
        // Dialogs a test left open are closed before their parent goes. The empty list covers a
        // SetUp that failed before m_root was made.
        for (QQuickWindow* dialog : m_root ? m_root->findChildren<QQuickWindow*>() : QList<QQuickWindow*>())
            dialog->close();
        m_root.reset();
        m_database.reset();
        m_context.reset();
        m_engine.reset();
        // Without a running main event loop, processEvents alone can leave deferred deletions
        // pending, so they are sent explicitly. A deletion may schedule others, hence several
        // rounds. Otherwise leftovers would be deleted during the next test.
        for (int i = 0; i < 4; ++i)
        {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // Searches the main window anew at each call, and returns null when nothing has the name.
    // Selecting a profile rebuilds the parameter column, and a reload makes the rows again, so an
    // earlier result must not be used across either. Dialogs have their own windows and are not
    // searched.
    QQuickItem* Item(QString const& name) const { return Find(m_window->contentItem(), name); }
    /// Reads the file again and lets the old rows go, as a reload does.
    void Reload()
    {
        // The tree is made again from the file, so tree objects obtained before, such as a result
        // of Profile(), must be fetched again.
        m_database->UpdateContext();
        // Old rows vanish only when their deferred deletions run; until then a search by name
        // could still meet one. The waits in between let the new rows settle.
        for (int i = 0; i < 4; ++i)
        {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            Wait(20);
        }
    }
    /// Puts the pointer on a row of the profile list, coming from outside the list.
    void HoverRow(QQuickItem* row)
    {
        // Goes to a corner first, (795, 555) in the 800 by 560 window. Were the pointer already
        // resting on the row, moving to its middle would not count as entering it, and the hover
        // might not start.
        QTest::mouseMove(m_window, QPoint(m_window->width() - 5, m_window->height() - 5));
        Wait(50);
        QTest::mouseMove(m_window, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        Wait(50);
    }

    // Dialogs are windows of their own and absent from the visual tree, so they are sought among
    // the QObject children of the root. A dialog is found whether open or not: tests wait for its
    // exposure or check isVisible() before relying on it.
    QQuickWindow* Dialog(QString const& name) const { return m_root->findChild<QQuickWindow*>(name); }
    QQuickItem* InDialog(QQuickWindow& dialog, QString const& name) const
    {
        return Find(dialog.contentItem(), name);
    }
    // Clicks the middle of the item through the window, so the event goes to whatever lies on top
    // at that point: the item must be in view and uncovered. The ASSERT leaves only this function,
    // and the calling test goes on after a null item unless it checks for that itself.
    void Click(QQuickWindow& window, QQuickItem* item)
    {
        ASSERT_NE(item, nullptr);
        QPointF const center = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, center.toPoint());
        // Gives the work that the click has set off time to run before the caller looks at the
        // result.
        Wait(50);
    }
    void Click(QString const& name) { Click(*m_window, Item(name)); }
    /// Opens the export selection with Ctrl+E and unticks PETG in the Material group; `dialog` is the
    /// selection, `petg` PETG's tick box.
    void OpenExportWithoutPetg(QQuickWindow*& dialog, QQuickItem*& petg)
    {
        // Both output arguments stay null if a step fails early, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        QTest::keyClick(m_window, Qt::Key_E, Qt::ControlModifier);
        dialog = Dialog("exportSelection");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // Tick boxes for profiles exist only for the chosen group, so Material is chosen before
        // PETG's box is sought.
        Click(*dialog, Find(dialog->contentItem(), QString("exportGroup_%1").arg(kMaterial)));
        Wait(100);
        petg = Find(dialog->contentItem(), "exportProfile_1");
        ASSERT_NE(petg, nullptr);
        // A click toggles, so this unticks PETG only because a new selection starts with
        // everything ticked.
        Click(*dialog, petg);
    }
    /// The shown row of the leaf whose display name is `name` within the parameter column.
    QQuickItem* Row(QString const& name) const { return Item("row_" + name); }
    /// The shown entries of the parameter column (in the column's order) whose object is a list, or a
    /// composite inside a list when `listItems`.
    std::vector<QQuickItem*> Entries(bool listItems) const
    {
        std::vector<QQuickItem*> found;
        // An explicit stack takes the place of recursion. If nothing is selected and
        // "profileContent" is missing, the single null entry is skipped below and the result is
        // empty.
        std::vector<QQuickItem*> pending{Item("profileContent")};
        while (!pending.empty())
        {
            QQuickItem* item = pending.back();
            pending.pop_back();
            if (!item)
                continue;
            // Only items named "entry_..." carry an entry object; for others this stays null and
            // the item is just passed through.
            auto* entry =
                item->objectName().startsWith("entry_") ? item->property("entry").value<QObject*>() : nullptr;
            // Both kinds are told apart by the properties of the entry: a list has the type
            // "List", and a list's item is a "Composite" with m_is_list_item set. Hidden ones are
            // left out, so the contents of a collapsed group do not count.
            if (entry && item->isVisible() &&
                (listItems ? entry->property("m_type").toString() == "Composite" &&
                                 entry->property("m_is_list_item").toBool()
                           : entry->property("m_type").toString() == "List"))
                found.push_back(item);
            // The last child is pushed first, so the first one is popped first, with all that lies
            // below it before its next sibling. That gives the order of the column, which callers
            // rely on when they take front().
            QList<QQuickItem*> const children = item->childItems();
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                pending.push_back(*child);
        }
        return found;
    }
    // Looks the group up by its name in the description, then takes the child at `index`, which
    // must exist. An unknown group gives null. The children of the database are taken to be
    // groups; the cast is not checked. The pointer holds until the profile is removed or the tree
    // is made again.
    QtProfile* Profile(std::string const& group, int index) const
    {
        for (QtBase* child : m_database->GetChildren())
            if (auto* g = qobject_cast<QtGroup*>(child); g->GetModel()->GetMeta().m_name == group)
                return qobject_cast<QtProfile*>(g->GetChildren().at(index));
        return nullptr;
    }
    // Translates the path of a leaf into the name its row carries, since rows are named by display
    // name. Tests can thus use the stable element names and survive a new label in the
    // description. The group needs at least one profile, because the first one supplies the leaf.
    QString DisplayName(std::string const& group, std::string const& path) const
    {
        QtProfile* profile = Profile(group, 0);
        auto& leaf = ProfileTest::LeafAt(*profile->GetModel(), path);
        return QString::fromStdString(leaf.GetMeta().m_attributes.displayName);
    }
    // Reads the names from the model and not from the rows, in database order, so a test can
    // compare what is stored independently of what is drawn.
    std::vector<std::string> MaterialNames() const
    {
        std::vector<std::string> names;
        for (auto const& p : m_database->GetContext()->GetDatabase().FindGroup("Material")->m_profiles)
            names.push_back(p->m_name);
        return names;
    }

    // The file that the window's database is read from and saved to. Tests parse it again to see
    // what really reached the disk.
    std::string m_path;
    // The order of this member and the next three matters: members are destroyed in reverse, so
    // window, database, context and engine go in the same order as in TearDown.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<Quillmark::ApplicationContextQt> m_context;
    std::unique_ptr<QtDatabase> m_database;
    std::unique_ptr<QObject> m_root;
    // The object held by m_root, seen as a window, and not owned. A test that replaces m_root must
    // set this again.
    QQuickWindow* m_window = nullptr;
};

// Runs through one editing session whose steps build on each other: an invalid value, its warnings
// and tooltips, the correction, saving and renaming. PLA stays selected throughout, so `density`,
// `editor` and `line` remain valid from one step to the next.
TEST_F(WindowTest, SelectingEditingAndSaving)
{
    Click(QString("profile_%1_0").arg(kMaterial));
    QQuickItem* density = Row(DisplayName("Material", "Density"));
    ASSERT_NE(density, nullptr) << "the parameter column shows the Material profile";
    auto* name = Item("nameField");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->property("text").toString(), "PLA");
    Shoot(*m_window, "main-window.png", "A Material profile (PLA) selected: its parameters on the right.");

    // Typing a value out of range into the spin box: the warning bar slides in, OK is disabled.
    QQuickItem* editor = Find(density, "editor");
    ASSERT_NE(editor, nullptr);
    Click(*m_window, editor);
    // Selects the old text, so that the "0" replaces it instead of being put in at the cursor.
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    Type(m_window, "0");
    EXPECT_EQ(ProfileTest::LeafAt(*Profile("Material", 0)->GetModel(), "Density").m_value, "1.25")
        << "typing changes nothing before the box is left";
    QTest::keyClick(m_window, Qt::Key_Return);
    // Leaves the warning bar time to slide in, since its final height of 24 is compared exactly
    // below.
    Wait(400);
    // The model takes the invalid value and reports itself invalid instead of refusing it, so the
    // error can be shown and corrected.
    EXPECT_EQ(ProfileTest::LeafAt(*Profile("Material", 0)->GetModel(), "Density").m_value, "0");
    EXPECT_FALSE(m_database->IsValid());
    EXPECT_FALSE(Item("okButton")->isEnabled());
    EXPECT_EQ(Item("warningBar")->height(), 24.0);
    QImage const invalid = Shoot(*m_window, "invalid-value.png",
                                 "An invalid density (0): the warning bar at the bottom and the red input box.");
    // The area is given in scene coordinates, as the grabbed image needs. In a window 800 wide the
    // bar covers at most 800 * 24 = 19200 pixels; asking for more than 8000 leaves room for what
    // is drawn on it.
    QRectF const bar = Item("warningBar")->mapRectToScene(QRectF(0, 0, Item("warningBar")->width(), 24));
    EXPECT_GT(CountColor(invalid, QColor("#a76f6f"), bar.toRect(), 10), 8000) << "the warning bar's colour";
    // The row's message and the warning icons share the bar's colour; elsewhere only the edges of text on
    // the red input and row come near it, a few dozen pixels against the bar's thousands.
    std::vector<QRect> sharing;
    for (QQuickItem* item : {Find(density, "warningLine"), Item(QString("groupWarning_%1").arg(kMaterial)),
                             Item(QString("profileWarning_%1_0").arg(kMaterial))})
    {
        ASSERT_NE(item, nullptr);
        // toAlignedRect() rounds outwards to whole pixels, and one more pixel on each side takes
        // in the blended edges of text and icons.
        sharing.push_back(item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
                              .toAlignedRect()
                              .adjusted(-1, -1, 1, 1));
    }
    // The area holds the rows 0 to 479 and so leaves out the foot of the window with the warning
    // bar. The same area is counted twice: with the message and icons something must be found, and
    // without them almost nothing.
    EXPECT_GT(CountColor(invalid, QColor("#a76f6f"), QRect(0, 0, 800, 480), 10), 0)
        << "the message and the icons";
    EXPECT_LT(CountColor(invalid, QColor("#a76f6f"), QRect(0, 0, 800, 480), 10, sharing), 200)
        << "and nowhere else";
    EXPECT_GT(CountColor(invalid, QColor("#ffb6b6")), 100) << "the red input";
    QQuickItem* line = Find(density, "warningLine");
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->property("text").toString(), "Enter a decimal number between 0.01 and 100.");

    // The invalid profile's warning icon explains itself after a short hover.
    QQuickItem* warning = Item(QString("profileWarning_%1_0").arg(kMaterial));
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->isVisible());
    QPointF const at = warning->mapToScene(QPointF(warning->width() / 2, warning->height() / 2));
    QTest::mouseMove(m_window, at.toPoint());
    // The tooltip comes after a delay, so the test asks repeatedly for up to 5 seconds instead of
    // trusting one fixed pause.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ShowsTooltip(m_window->contentItem(), "Profile contains errors."); }, 5000));
    // Its box opens below the icon, with a pointer in the box's colour reaching up to the icon: in the
    // middle column 2 and 3 px under the icon, not 8 px aside.
    QPointF const under = warning->mapToScene(QPointF(warning->width() / 2, warning->height()));
    // One pixel wide and two high, starting 2 below the icon. With the icon's lower middle at (30,
    // 100) it covers (30, 102) and (30, 103), and a count of 2 means that both have the box's
    // colour.
    QRect const pointerArea(qRound(under.x()), qRound(under.y()) + 2, 1, 2);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return CountColor(m_window->grabWindow(), QColor("#dae0e7"), pointerArea, 3) == 2; }, 5000))
        << "the pointer";
    // The same two pixels 8 further right must not have that colour, which tells a narrow pointer
    // from a box that simply lies there.
    EXPECT_EQ(CountColor(m_window->grabWindow(), QColor("#dae0e7"), pointerArea.translated(8, 0), 3), 0)
        << "beside the pointer";
    Shoot(*m_window, "invalid-tooltip.png",
          "The warning icon of the invalid profile explains itself on hover, the box pointing up at it.");
    // So does its group's, under the title "Invalid"; the profile's tooltip went with the pointer.
    QQuickItem* groupWarning = Item(QString("groupWarning_%1").arg(kMaterial));
    ASSERT_NE(groupWarning, nullptr);
    EXPECT_TRUE(groupWarning->isVisible());
    QTest::mouseMove(
        m_window,
        groupWarning->mapToScene(QPointF(groupWarning->width() / 2, groupWarning->height() / 2)).toPoint());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ShowsTooltip(m_window->contentItem(), "Profile group contains errors."); }, 5000));
    EXPECT_TRUE(ShowsText(m_window->contentItem(), "Invalid")) << "the title in the box";
    // Moving on to the group's icon must have closed the first tooltip.
    EXPECT_FALSE(ShowsTooltip(m_window->contentItem(), "Profile contains errors."));
    Shoot(*m_window, "invalid-group-tooltip.png",
          "The warning icon of the invalid group (Material) explains itself on hover, titled \"Invalid\".");

    // Correcting it slides the bar out; Ctrl+S saves the file.
    Click(*m_window, editor);
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    Type(m_window, "1.5");
    QTest::keyClick(m_window, Qt::Key_Return);
    Wait(400);
    EXPECT_TRUE(m_database->IsValid());
    EXPECT_TRUE(Item("okButton")->isEnabled());
    EXPECT_EQ(Item("warningBar")->height(), 0.0);
    EXPECT_FALSE(line->isVisible()) << "a valid value has no warning line";
    // Looks at the lowest 80 rows, where the bar was. Zero is not asked for, since the edges of
    // other drawing may come near the colour.
    EXPECT_LT(CountColor(m_window->grabWindow(), QColor("#a76f6f"), QRect(0, 480, 800, 80), 10), 100);
    QTest::keyClick(m_window, Qt::Key_S, Qt::ControlModifier);
    Wait(100);
    // The file is parsed anew, so this proves what was written and not merely what the window
    // holds.
    auto saved = ProfileParameters::ParseDatabase(ProfileTest::ShippedMeta(), m_path);
    EXPECT_EQ(ProfileTest::LeafAt(*saved->FindGroup("Material")->m_profiles[0], "Density").m_value, "1.5");

    // Renaming through the field.
    Click(*m_window, name);
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    Type(m_window, "PLA+");
    // No Return is sent: unlike the number box, the name field changes the model while typing.
    EXPECT_EQ(MaterialNames()[0], "PLA+");
}

void CollectSpinBoxes(QQuickItem* item, std::vector<std::pair<QQuickItem*, QQuickItem*>>& found);

// Sends wheel events to the window at the middle of an item and compares the column's scroll
// offset before and after. The offsets are compared exactly, so each step has to start from a
// known position.
TEST_F(WindowTest, WheelOverAnUnfocusedBoxScrollsTheColumn)
{
    Click(QString("profile_%1_0").arg(kMaterial));
    QQuickItem* editor = Find(Row(DisplayName("Material", "Density")), "editor");
    ASSERT_NE(editor, nullptr);
    // The column is a scroll view; the flickable inside it holds the offset in contentY, which is
    // 0 at the top and grows downwards.
    auto* flickable = Item("parameterColumn")->property("flickableItem").value<QQuickItem*>();
    ASSERT_NE(flickable, nullptr);
    double const before = flickable->property("contentY").toDouble();
    QPointF const at = editor->mapToScene(QPointF(editor->width() / 2, editor->height() / 2));
    // An angle of -120 is one notch of a usual mouse wheel, turned downwards. The pixel delta
    // stays empty, so the receiver has only the angle to go by.
    QWheelEvent wheel(at, m_window->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_window, &wheel);
    Wait(50);
    EXPECT_EQ(flickable->property("contentY").toDouble(), before + 20) << "120 / 6 pixels down";
    // A box without the focus must not step its value when the wheel passes over it.
    EXPECT_EQ(ProfileTest::LeafAt(*Profile("Material", 0)->GetModel(), "Density").m_value, "1.25");

    auto const wheelOver = [&](QQuickItem* item, int delta) {
        QPointF const over = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QWheelEvent event(over, m_window->mapToGlobal(over.toPoint()), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_window, &event);
        Wait(50);
    };
    // Up by more than the column was moved: it stops at the top.
    wheelOver(editor, 240);
    // 240 stands for 240 / 6 = 40 pixels up, more than the 20 the column was moved down before, so
    // the offset has to stop at 0.
    EXPECT_EQ(flickable->property("contentY").toDouble(), 0.0) << "kept at the top";
    // Near the bottom, down by more than is left: it stops at the bottom, over the lowest box in view (one
    // in a group within a group).
    double const bottom = flickable->property("contentHeight").toDouble() - flickable->height();
    // The step below starts 10 pixels above the bottom and asks for 40 down. This makes sure that
    // the column is long enough for that to mean something.
    ASSERT_GT(bottom, 30.0);
    flickable->setProperty("contentY", bottom - 10);
    Wait(50);
    std::vector<std::pair<QQuickItem*, QQuickItem*>> boxes;
    CollectSpinBoxes(Item("parameterColumn"), boxes);
    // The visible part of the column in scene coordinates. A box has to lie in it completely, or
    // the wheel event at its middle could reach another item.
    QRectF const view = flickable->mapRectToScene(QRectF(0, 0, flickable->width(), flickable->height()));
    QQuickItem* low = nullptr;
    // The boxes come in the order of the tree, so the last one that fits is the lowest in view.
    for (auto const& [box, input] : boxes)
        if (box->isVisible() && view.contains(box->mapRectToScene(QRectF(0, 0, box->width(), box->height()))))
            low = box;
    ASSERT_NE(low, nullptr);
    wheelOver(low, -240);
    EXPECT_EQ(flickable->property("contentY").toDouble(), bottom) << "kept at the bottom";

    // A box with the keyboard focus takes the wheel itself: its value steps and the column stays.
    flickable->setProperty("contentY", 0);
    Wait(50);
    Click(*m_window, editor);
    // The part that follows means something only if the click really gave the box the focus.
    ASSERT_TRUE(editor->hasActiveFocus());
    double const value = editor->property("value").toDouble();
    wheelOver(editor, -120);
    EXPECT_EQ(flickable->property("contentY").toDouble(), 0.0) << "the focused box keeps the wheel";
    EXPECT_LT(editor->property("value").toDouble(), value) << "one step down";

    // An option box without the focus keeps its choice; the wheel scrolls the column.
    Click(QString("profile_%1_0").arg(kSupport));
    // A reference into the model, so it shows later changes of the value by itself.
    auto& strategy = ProfileTest::LeafAt(*Profile("Support", 0)->GetModel(), "AdhesionStrategy/Strategy");
    QQuickItem* combo =
        Find(Row(QString::fromStdString(strategy.GetMeta().m_attributes.displayName)), "editor");
    ASSERT_NE(combo, nullptr);
    ASSERT_FALSE(combo->hasActiveFocus());
    // With a raft the column is long enough to scroll.
    combo->setProperty("currentIndex", 2);
    Wait(100);
    // A copy is needed: `strategy` refers to the live leaf, and comparing that with itself after
    // the wheel would prove nothing.
    std::string const choice = strategy.m_value;
    // Choosing the Support profile has rebuilt the column, so the flickable is fetched again.
    flickable = Item("parameterColumn")->property("flickableItem").value<QQuickItem*>();
    auto* content = flickable->property("contentItem").value<QQuickItem*>();
    // A position within the content does not depend on the current offset. Subtracting 60 puts the
    // box 60 pixels below the upper edge: a box at 300 gives an offset of 240.
    flickable->setProperty("contentY", combo->mapToItem(content, QPointF(0, 0)).y() - 60);
    Wait(50);
    // The offset is read back and serves as the base of the comparison, so the check does not
    // depend on where the box lies.
    double const scrolled = flickable->property("contentY").toDouble();
    wheelOver(combo, -120);
    EXPECT_EQ(strategy.m_value, choice);
    EXPECT_EQ(combo->property("currentIndex").toInt(), 2);
    EXPECT_EQ(flickable->property("contentY").toDouble(), scrolled + 20);
}

// Return in a box of a group within a group hands the focus to the column, which commits the value.
TEST_F(WindowTest, ReturnInABoxOfANestedGroupCommitsIt)
{
    Click(QString("profile_%1_0").arg(kMaterial));
    std::string const path = "CoolingStrategy/LayerPrintingTime/MinimalSpeed";
    QQuickItem* row = Row(DisplayName("Material", path));
    ASSERT_NE(row, nullptr);
    auto* flickable = Item("parameterColumn")->property("flickableItem").value<QQuickItem*>();
    ASSERT_NE(flickable, nullptr);
    auto* content = flickable->property("contentItem").value<QQuickItem*>();
    // Never scrolls beyond the end: with a row at 900, a content height of 1000 and a view of 400,
    // the smaller of 840 and 600 is taken. The click needs the row in view.
    flickable->setProperty("contentY",
                           std::min(row->mapToItem(content, QPointF(0, 0)).y() - 60,
                                    flickable->property("contentHeight").toDouble() - flickable->height()));
    Wait(50);
    QQuickItem* editor = Find(row, "editor");
    ASSERT_NE(editor, nullptr);
    Click(*m_window, editor);
    ASSERT_TRUE(editor->hasActiveFocus());
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    Type(m_window, "20");
    auto const& leaf = ProfileTest::LeafAt(*Profile("Material", 0)->GetModel(), path);
    // Still the default: the typed 20 is not yet committed.
    EXPECT_EQ(leaf.m_value, "10");
    QTest::keyClick(m_window, Qt::Key_Return);
    // `leaf` refers to the live value, so the condition sees the commit as soon as it happens.
    EXPECT_TRUE(QTest::qWaitFor([&] { return leaf.m_value == "20"; }, 5000)) << leaf.m_value;
    EXPECT_FALSE(editor->hasActiveFocus());
    Shoot(*m_window, "nested-return.png", "The minimal speed of a cooling strategy set to 20 with Return.");

    // Enter on the keypad does the same; in an option box both hand the focus on.
    std::string const other = "CoolingStrategy/LayerPrintingTime/MinimalLayerPrintingTime";
    QQuickItem* box = Find(Row(DisplayName("Material", other)), "editor");
    ASSERT_NE(box, nullptr);
    Click(*m_window, box);
    ASSERT_TRUE(box->hasActiveFocus());
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    Type(m_window, "30");
    // The keypad's Enter is a key code of its own, apart from Return, and a handler for one does
    // not cover the other.
    QTest::keyClick(m_window, Qt::Key_Enter, Qt::KeypadModifier);
    auto const& time = ProfileTest::LeafAt(*Profile("Material", 0)->GetModel(), other);
    EXPECT_TRUE(QTest::qWaitFor([&] { return time.m_value == "30"; }, 5000)) << time.m_value;
    Click(QString("profile_%1_0").arg(kSupport));
    auto const& strategy =
        ProfileTest::LeafAt(*Profile("Support", 0)->GetModel(), "AdhesionStrategy/Strategy");
    QQuickItem* combo =
        Find(Row(QString::fromStdString(strategy.GetMeta().m_attributes.displayName)), "editor");
    ASSERT_NE(combo, nullptr);
    for (auto key : {Qt::Key_Return, Qt::Key_Enter})
    {
        // The key of the round before has taken the focus away from the box, so each round gives
        // it back first.
        combo->forceActiveFocus();
        ASSERT_TRUE(combo->hasActiveFocus());
        QTest::keyClick(m_window, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !combo->hasActiveFocus(); }, 5000)) << key;
    }
}

/// Every spin box below `item`, with the text input that shows its value.
void CollectSpinBoxes(QQuickItem* item, std::vector<std::pair<QQuickItem*, QQuickItem*>>& found)
{
    if (!item)
        return;
    // Spin boxes and option boxes are both named "editor"; the "decimals" property singles out the
    // spin boxes. An option box falls through, and its children are searched like those of other
    // items.
    if (item->objectName() == "editor" && item->inherits("QQuickItem") && item->property("decimals").isValid())
    {
        std::vector<QQuickItem*> pending{item};
        while (!pending.empty())
        {
            QQuickItem* current = pending.back();
            pending.pop_back();
            // Qt Quick's class for text inputs is not public, so it is recognized by its class
            // name instead of a cast.
            if (current->inherits("QQuickTextInput"))
            {
                // The first input found stands for the box. A box without one is not reported at
                // all.
                found.emplace_back(item, current);
                break;
            }
            for (QQuickItem* child : current->childItems())
                pending.push_back(child);
        }
        // What lies inside a spin box is not searched for further ones.
        return;
    }
    for (QQuickItem* child : item->childItems())
        CollectSpinBoxes(child, found);
}

TEST_F(WindowTest, EveryNumberShowsItsWholeValueAtTheDefaultSize)
{
    // Whether a number fits depends on the width, so the default size is fixed here as part of the
    // claim.
    EXPECT_EQ(m_window->width(), 800);
    EXPECT_EQ(m_window->height(), 560);
    // The widest values of each kind: a long real with its unit, a five-digit integer.
    QtProfile* material = Profile("Material", 0);
    // Written straight into the model, before the profile is selected. The column reads the value
    // when the click in the loop builds it.
    ProfileTest::LeafAt(*material->GetModel(), "PrintSpeed").m_value = "12345.6789";
    // Each group's first profile: the machine settings' own one, then each multi-profile group's first.
    int shown = 0;
    for (int group = 0; group <= kSupport; ++group)
    {
        // The machine settings are a single profile with no row of their own, so their group row
        // is clicked; the groups 1 to 4 are shown through "profile_1_0" to "profile_4_0".
        Click(group == 0 ? QString("group_0") : QString("profile_%1_0").arg(group));
        Wait(100);
        std::vector<std::pair<QQuickItem*, QQuickItem*>> boxes;
        CollectSpinBoxes(Item("parameterColumn"), boxes);
        for (auto const& [box, input] : boxes)
        {
            // Settings that belong to an option not chosen exist but are hidden; their layout says
            // nothing about what the user sees.
            if (!box->isVisible())
                continue;
            ++shown;
            QString const text = input->property("text").toString();
            double const needed = input->property("contentWidth").toDouble();
            // contentWidth is the width the text needs, and the input's width is what it gets.
            // Half a pixel allows for rounding: 60.4 in 60 passes, 61 does not.
            EXPECT_LE(needed, input->width() + 0.5)
                << "group " << group << ": \"" << text.toStdString() << "\" needs " << needed << " px, the box shows "
                << input->width();
            // The input must not start to the left of its box, where the first digits would be cut
            // off.
            EXPECT_GE(input->mapToItem(box, QPointF(0, 0)).x(), 0) << text.toStdString();
        }
    }
    // Guards against a loop that checked nothing, for instance because the boxes were no longer
    // recognized.
    EXPECT_GT(shown, 20) << "the spin boxes of every group were seen";
    Click(QString("profile_%1_0").arg(kBuildStrategy));
    QImage const image = Shoot(*m_window, "numeric-fields.png",
                               "The profile tree with a Build Strategy profile: every number is shown whole, "
                               "with its unit (\"% of Default\"), at the window's default size.");
    // The grabbed image is in device pixels, so the window's size is scaled by the pixel ratio
    // before comparing.
    EXPECT_EQ(image.size(), QSize(800, 560) * m_window->devicePixelRatio());
}

// Selects PETG, not the first profile, so a selection that fell back to index 0 would show. A
// reload makes new rows, and only the group and profile numbers can carry the selection over.
TEST_F(WindowTest, AReloadKeepsTheSelectionByItsIndexes)
{
    Click(QString("profile_%1_1").arg(kMaterial));
    EXPECT_EQ(Item("nameField")->property("text").toString(), "PETG");
    Reload();
    EXPECT_EQ(Item("nameField")->property("text").toString(), "PETG");
    EXPECT_NE(Row(DisplayName("Material", "Density")), nullptr);
    Shoot(*m_window, "after-reload.png", "After a reload of the file: the same profile (PETG) is still shown.");
}

// Clicks two profiles by turns and measures from the click to the finished frame, with all lookups
// and checks kept outside the measured part.
TEST_F(WindowTest, SelectionShowsTheParametersQuickly)
{
    std::vector<qint64> times;
    for (int i = 0; i < 20; ++i)
    {
        // i % 2 alternates between PLA and PETG, so each click after the first selects a profile
        // other than the one shown.
        QQuickItem* row = Item(QString("profile_%1_%2").arg(kMaterial).arg(i % 2));
        ASSERT_NE(row, nullptr);
        QPointF const center = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
        QElapsedTimer timer;
        timer.start();
        // The click is handled at once (the column is rebuilt within it); the grab renders the frame.
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, center.toPoint());
        // The grab is inside the measured time on purpose: it forces the new column to be rendered
        // instead of merely scheduled.
        QImage const frame = m_window->grabWindow();
        times.push_back(timer.elapsed());
        ASSERT_FALSE(frame.isNull());
        ASSERT_NE(Row(DisplayName("Material", "Density")), nullptr);
        // Lets the follow-up work of this selection run now, so that it does not burden the next
        // measurement.
        Wait(20);
        EXPECT_EQ(Item("nameField")->property("text").toString(), i % 2 ? "PETG" : "PLA");
    }
    std::sort(times.begin(), times.end());
    // With 20 sorted times the median lies between the tenth and the eleventh, at the indexes 9
    // and 10. The division drops the fraction: 41 and 44 give 42.
    qint64 const median = (times[9] + times[10]) / 2;
    std::cout << "selection to parameter column shown: median " << median << " ms, max " << times.back()
              << " ms (20 selections; goal 100 ms)" << std::endl;
    // The goal is 100 ms on a quiet machine; the shared build machines run many software-rendered displays at
    // once, so the test checks the selections and the benchmark build their time.
    if (kHoldTimesToTheirGoals)
    {
        EXPECT_LE(median, 100);
    }
}

// Switches the option and checks three things each time: the stored value, and whether the raft's
// and the brim's settings are visible.
TEST_F(WindowTest, StrategyShowsRaftOrBrim)
{
    Click(QString("profile_%1_0").arg(kSupport));
    QtProfile* support = Profile("Support", 0);
    auto& strategy = ProfileTest::LeafAt(*support->GetModel(), "AdhesionStrategy/Strategy");
    QQuickItem* row = Row(QString::fromStdString(strategy.GetMeta().m_attributes.displayName));
    ASSERT_NE(row, nullptr);
    QQuickItem* combo = Find(row, "editor");
    ASSERT_NE(combo, nullptr);
    // The description of "AdhesionStrategy", which has both "Raft" and "Brim" as elements. It
    // supplies the display names by which the entries in the column are named.
    auto const* raftMeta = dynamic_cast<MetaParameters::Composite const*>(
        support->GetModel()->GetMeta()._GetElement("AdhesionStrategy"));
    ASSERT_NE(raftMeta, nullptr);
    QString const raft = QString::fromStdString(
        dynamic_cast<MetaParameters::Composite const*>(raftMeta->_GetElement("Raft"))->m_name);
    QString const brim = QString::fromStdString(
        dynamic_cast<MetaParameters::Composite const*>(raftMeta->_GetElement("Brim"))->m_name);
    QQuickItem* raftEntry = Item("entry_" + QString::fromStdString(
        dynamic_cast<MetaParameters::Composite const*>(raftMeta->_GetElement("Raft"))->m_displayName));
    QQuickItem* brimEntry = Item("entry_" + QString::fromStdString(
        dynamic_cast<MetaParameters::Composite const*>(raftMeta->_GetElement("Brim"))->m_displayName));
    // Both entries must exist from the start, though hidden: their visibility is switched, and the
    // pointers found here serve for the whole test.
    ASSERT_NE(raftEntry, nullptr) << raft.toStdString();
    ASSERT_NE(brimEntry, nullptr) << brim.toStdString();
    EXPECT_FALSE(raftEntry->isVisible());
    EXPECT_FALSE(brimEntry->isVisible());

    // Keyboard on the combo box: focus it, then arrow down to the next option.
    struct Case
    {
        // Position in the option box: 1 is Brim and 2 is Raft.
        int index;
        // The value expected in the model, which also goes into the caption.
        char const* value;
        // Whether the raft's settings, and below those of the brim, are to be visible.
        bool raft;
        bool brim;
        char const* file;
    };
    // Raft comes first and Brim second, so the second round also shows that the raft's settings
    // are hidden again.
    for (Case const& c : {Case{2, "Raft", true, false, "raft-shown.png"}, Case{1, "Brim", false, true, "brim-shown.png"}})
    {
        combo->setProperty("currentIndex", c.index);
        Wait(100);
        EXPECT_EQ(strategy.m_value, c.value);
        EXPECT_EQ(raftEntry->isVisible(), c.raft) << c.value;
        EXPECT_EQ(brimEntry->isVisible(), c.brim) << c.value;
        // The column scrolls to the strategy, as a user would.
        auto* flickable = Item("parameterColumn")->property("flickableItem").value<QQuickItem*>();
        ASSERT_NE(flickable, nullptr);
        auto* content = flickable->property("contentItem").value<QQuickItem*>();
        flickable->setProperty("contentY", row->mapToItem(content, QPointF(0, 0)).y() - 60);
        Shoot(*m_window, c.file,
              QString("\"Strategy\" switched to %1: only the %1 settings are shown.").arg(c.value));
    }
}

// Imports the same file three times: with the conflict answered by replacing, with the conflict
// cancelled, and without printing settings. The count of three profiles after the first import is
// what the other two must leave alone.
TEST_F(WindowTest, ImportWithANamingConflict)
{
    std::string const other = TrevTest::ScratchPath("import.bpprof");
    auto database = ProfileParameters::CreateDefaultDatabase(ProfileTest::ShippedMeta(), other);
    for (char const* name : {"PLA", "TPU"})
        database->FindGroup("Material")->AddDefaultProfile()->m_name = name;
    // Marks the file's PLA, so that a replaced PLA can be told from the window's own.
    database->FindGroup("Material")->m_profiles[0]->m_canBeDeleted = false;
    ASSERT_TRUE(ProfileParameters::ExportDatabase(*database, other));
    auto const plaFromTheFile = [&] {
        for (auto const& p : m_database->GetContext()->GetDatabase().FindGroup("Material")->m_profiles)
            if (p->m_name == "PLA")
                return !p->m_canBeDeleted;
        return false;
    };

    // QML functions take their arguments as QVariant, so the URL has to be wrapped, or the call
    // would find no matching function. Calling it directly stands for choosing a file in the file
    // dialog.
    QMetaObject::invokeMethod(m_window, "openImportSelection",
                              Q_ARG(QVariant, QUrl::fromLocalFile(QString::fromStdString(other))));
    QQuickWindow* selection = Dialog("importSelection");
    ASSERT_NE(selection, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(selection));
    Shoot(*selection, "import-selection.png", "The import dialog: which parts of the file to import.");
    EXPECT_TRUE(InDialog(*selection, "machineSettings")->property("checked").toBool());
    EXPECT_TRUE(InDialog(*selection, "printingSettings")->property("checked").toBool());
    // "PLA" is in both databases, so accepting leads to the question about the names before
    // anything is imported.
    Click(*selection, InDialog(*selection, "importAccept"));
    QQuickWindow* conflict = Dialog("namingConflict");
    ASSERT_NE(conflict, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(conflict));
    Shoot(*conflict, "naming-conflict.png", "\"PLA\" is taken: the naming-conflict choice.");
    Click(*conflict, InDialog(*conflict, "replace"));
    Click(*conflict, InDialog(*conflict, "conflictOk"));
    Wait(100);
    // PLA keeps its place, PETG is untouched and TPU is added at the end. The names alone do not
    // tell whether PLA was replaced; the marker checked below does.
    EXPECT_EQ(MaterialNames(), (std::vector<std::string>{"PLA", "PETG", "TPU"}));
    EXPECT_NE(Item(QString("profile_%1_2").arg(kMaterial)), nullptr) << "the list shows the imported profile";
    EXPECT_TRUE(plaFromTheFile()) << "the window's PLA was replaced";

    // Cancelling the conflict imports nothing; without printing settings nobody is asked.
    QMetaObject::invokeMethod(m_window, "openImportSelection",
                              Q_ARG(QVariant, QUrl::fromLocalFile(QString::fromStdString(other))));
    // The dialogs are the same objects as before, reopened, so the pointers are still good.
    Click(*selection, InDialog(*selection, "importAccept"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(conflict));
    EXPECT_TRUE(InDialog(*conflict, "replace")->property("checked").toBool()) << "the last choice is kept";
    Click(*conflict, InDialog(*conflict, "conflictCancel"));
    EXPECT_EQ(MaterialNames().size(), 3u);
    QMetaObject::invokeMethod(m_window, "openImportSelection",
                              Q_ARG(QVariant, QUrl::fromLocalFile(QString::fromStdString(other))));
    // The box was ticked, so this click takes the printing settings out of the import. Without
    // them no profile names can clash.
    Click(*selection, InDialog(*selection, "printingSettings"));
    Click(*selection, InDialog(*selection, "importAccept"));
    Wait(100);
    EXPECT_FALSE(conflict->isVisible());
    EXPECT_EQ(MaterialNames().size(), 3u) << "machine settings only";
}

// Follows an export to the end and parses the written file, which must hold PLA alone in Material.
TEST_F(WindowTest, ExportOfASelection)
{
    QQuickWindow* dialog = nullptr;
    QQuickItem* petg = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenExportWithoutPetg(dialog, petg));
    Shoot(*dialog, "export-selection.png", "The export selection: Material chosen, PETG left out.");
    Click(*dialog, InDialog(*dialog, "exportAccept"));
    // What the save dialog does when accepted.
    std::string const out = TrevTest::ScratchPath("export.bpprof");
    // Calls the function with a target directly, in place of the file dialog.
    QMetaObject::invokeMethod(m_window, "saveExport", Q_ARG(QVariant, QUrl::fromLocalFile(QString::fromStdString(out))));
    auto written = ProfileParameters::ParseDatabase(ProfileTest::ShippedMeta(), out);
    ASSERT_EQ(written->FindGroup("Material")->m_profiles.size(), 1u);
    EXPECT_EQ(written->FindGroup("Material")->m_profiles[0]->m_name, "PLA");
    // Once written, the selection is given up; one left behind would still wait for a target.
    EXPECT_EQ(m_database->GetExportSelection(), nullptr);
}

// An export onto an existing file asks first: No keeps the file and goes back to the file dialog in that
// file's folder, the selection still waiting; Yes replaces it; each export says where it wrote, or that it
// could not.
TEST_F(WindowTest, AnExportAsksBeforeReplacingAFileAndSaysWhatItDid)
{
    std::string const out = TrevTest::ScratchPath("replace/export.bpprof");
    QDir().mkpath(QString::fromStdString(TrevTest::ScratchPath("replace")));
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the window looks at the file. The folder has to exist by then. Since "old" is no profiles
    // file, parsing it successfully later shows that it was replaced.
    std::ofstream(out) << "old\n";
    QUrl const url = QUrl::fromLocalFile(QString::fromStdString(out));
    QQuickWindow* dialog = nullptr;
    QQuickItem* petg = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenExportWithoutPetg(dialog, petg));
    Click(*dialog, InDialog(*dialog, "exportAccept"));
    // The file dialog is no QQuickWindow, so Dialog() would not find it.
    QObject* save = m_root->findChild<QObject*>("exportFileDialog");
    ASSERT_NE(save, nullptr);
    // Closing hides the file dialog without rejecting it. The difference matters: a rejection
    // gives up the export selection, which the calls below still need.
    ASSERT_TRUE(QMetaObject::invokeMethod(save, "close"));

    // What the file dialog does when accepted on an existing file.
    QMetaObject::invokeMethod(m_window, "saveExportOrAsk", Q_ARG(QVariant, url));
    QQuickWindow* question = Dialog("replaceExport");
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(question));
    EXPECT_EQ(question->title(), "Replace file?");
    EXPECT_TRUE(ShowsText(question->contentItem(),
                          "\"export.bpprof\" already exists in " +
                              QString::fromStdString(TrevTest::ScratchPath("replace")) + ". Replace it?"));
    Shoot(*question, "export-replace-question.png",
          "Export onto an existing file: \"Replace file?\" with Yes and No.");
    Click(*question, InDialog(*question, "dialogButton_No"));
    EXPECT_FALSE(question->isVisible());
    // Reads the whole file. The extra parentheses around the first iterator keep the next
    // statement from being taken for a function declaration.
    std::ifstream kept(out);
    std::string const keptText((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(keptText, "old\n") << "No keeps the file";
    EXPECT_TRUE(save->property("visible").toBool()) << "No goes back to the file dialog";
    EXPECT_EQ(save->property("folder").toUrl().toLocalFile(),
              QString::fromStdString(TrevTest::ScratchPath("replace")));
    EXPECT_NE(m_database->GetExportSelection(), nullptr) << "the selection waits";
    // "No" has opened the file dialog again; it has to go before the second attempt.
    ASSERT_TRUE(QMetaObject::invokeMethod(save, "close"));

    QMetaObject::invokeMethod(m_window, "saveExportOrAsk", Q_ARG(QVariant, url));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(question));
    Click(*question, InDialog(*question, "dialogButton_Yes"));
    auto written = ProfileParameters::ParseDatabase(ProfileTest::ShippedMeta(), out);
    ASSERT_EQ(written->FindGroup("Material")->m_profiles.size(), 1u) << "Yes replaces the file";
    QQuickWindow* result = Dialog("exportResult");
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(result));
    EXPECT_TRUE(ShowsText(result->contentItem(),
                          "The profiles were exported to " + QString::fromStdString(out) + "."));
    Shoot(*result, "export-done.png", "The export says where it wrote the profiles.");
    // Dismisses the message before the failing export uses the same dialog. Left open, it would
    // satisfy the visibility check below at once, without a new message.
    Click(*result, InDialog(*result, "dialogButton_Ok"));

    // Into a "folder" that is a file: nothing is written, and the user is told.
    std::string const missing = out + "/export.bpprof";
    QMetaObject::invokeMethod(m_window, "startExport");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    Click(*dialog, InDialog(*dialog, "exportAccept"));
    ASSERT_TRUE(QMetaObject::invokeMethod(save, "close"));
    QMetaObject::invokeMethod(m_window, "saveExportOrAsk",
                              Q_ARG(QVariant, QUrl::fromLocalFile(QString::fromStdString(missing))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return result->isVisible(); }, 5000));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(missing)));
    EXPECT_EQ(Find(result->contentItem(), "messageText")->property("text").toString().toStdString(),
              "The profiles could not be exported to " + missing +
                  ". Choose a folder that exists and can be written to.");
    Shoot(*result, "export-failed.png", "An export into a folder that cannot be made says it wrote nothing.");
    Click(*result, InDialog(*result, "dialogButton_Ok"));
}

// The import and export dialogs start in the folder a profiles file was last exported to or imported from,
// also in a window made afresh (as after a restart).
TEST_F(WindowTest, TheFileDialogsStartInTheLastFolderUsed)
{
    // Exports once into a known folder, makes the window anew and looks at where its import dialog
    // starts, so the folder has to pass from export to import and through the settings.
    QObject* open = m_root->findChild<QObject*>("importFileDialog");
    QObject* save = m_root->findChild<QObject*>("exportFileDialog");
    ASSERT_TRUE(open && save);
    std::string const folder = TrevTest::ScratchPath("last folder");
    // A file left there by an earlier run would make the export ask about replacing it, and the
    // test does not answer that question.
    QDir(QString::fromStdString(folder)).removeRecursively();
    QDir().mkpath(QString::fromStdString(folder));
    // As a first run: no folder kept yet.
    QObject* kept = m_root->findChild<QObject*>("dialogFolders");
    ASSERT_NE(kept, nullptr);
    kept->setProperty("profiles", QString());
    QMetaObject::invokeMethod(m_window, "startExport");
    QQuickWindow* dialog = Dialog("exportSelection");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    Click(*dialog, InDialog(*dialog, "exportAccept"));
    ASSERT_TRUE(QMetaObject::invokeMethod(save, "close"));
    QMetaObject::invokeMethod(
        m_window, "saveExportOrAsk",
        Q_ARG(QVariant, QUrl::fromLocalFile(QString::fromStdString(folder + "/a.bpprof"))));
    // The message about the finished export is closed, if it was made, so that it does not stand
    // over what follows.
    if (QQuickWindow* result = Dialog("exportResult"))
        result->close();

    // The window made again reads the folder back.
    m_window->setProperty("_database", QVariant::fromValue(static_cast<QtDatabase*>(nullptr)));
    // Destroys the window with everything in it: m_window, `open`, `save`, `dialog` and `kept` all
    // point to deleted objects now. Those still needed are fetched again below.
    m_root.reset();
    QQmlComponent component(m_engine.get(), QUrl("qrc:/resources/qml/main.qml"));
    m_root.reset(component.create(m_context->GetQmlContext()));
    ASSERT_NE(m_root, nullptr) << component.errorString().toStdString();
    m_window = qobject_cast<QQuickWindow*>(m_root.get());
    // The database itself was not touched and serves the new window as well; only the window is
    // restarted.
    m_window->setProperty("_database", QVariant::fromValue(m_database.get()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
    open = m_root->findChild<QObject*>("importFileDialog");
    ASSERT_NE(open, nullptr);
    QMetaObject::invokeMethod(m_window, "executeAction", Q_ARG(QVariant, QString("import")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return open->property("visible").toBool(); }, 5000));
    // The folder's name contains a space, so this also shows that the path survives the way to a
    // URL and back.
    EXPECT_EQ(open->property("folder").toUrl().toLocalFile().toStdString(), folder);
    ASSERT_TRUE(QMetaObject::invokeMethod(open, "close"));
}

// Nothing announces a newer version here, so the button must lead to the message and the badge
// must stay hidden.
TEST_F(WindowTest, UpdateWithoutNewProfiles)
{
    Click("updateButton");
    QQuickWindow* dialog = Dialog("upToDate");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->title(), "Already up-to-date");
    Shoot(*dialog, "up-to-date.png", "\"Update profiles\" without updates: \"No new profiles available\".");
    EXPECT_FALSE(Item("badge")->isVisible());
}

TEST_F(WindowTest, UpdateWithNewProfilesUpdatesInsteadOfSayingUpToDate)
{
    // A database whose maker's feed announces a newer version (its download fails: nothing is merged).
    auto network = std::make_unique<FakeNetwork>();
    // Ownership of the network moves into the database below. The plain pointer serves to fill in
    // the answer before that happens.
    FakeNetwork* feeds = network.get();
    feeds->Serve("https://updates.nordax-printers.example/profiles/single_extruder/version.xml",
                 "<rss><channel><item><enclosure url=\"https://updates.nordax-printers.example/u.bpprof\""
                 " dsaSignature=\"c2ln\" version=\"99.0\"/></item></channel></rss>");
    // The queue is one of the context's services and does not go with the old database, so the new
    // one can use it too.
    IUIUpdateQueue* queue = m_database->GetUIQueue();
    auto database = std::make_unique<QtDatabase>(nullptr, *queue, m_path, std::move(network));
    // The window is turned to the new database before the assignment below deletes the old one.
    // The other way round it would point to a deleted object in between.
    m_window->setProperty("_database", QVariant::fromValue(database.get()));
    m_database = std::move(database);
    m_database->PrinterChanged("Nordax single extruder");
    // The version feed is fetched asynchronously, so the count of updates rises some time after
    // the printer was named.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_database->GetUpdates() > 0; }, 10000));

    // A QPointer turns null when its object is deleted. That is how the test learns that the tree
    // was made again; a plain pointer would only dangle.
    QPointer<QObject> const oldGroup = m_database->GetChildren().at(0);
    Click("updateButton");
    QQuickWindow* upToDate = Dialog("upToDate");
    ASSERT_NE(upToDate, nullptr);
    EXPECT_FALSE(upToDate->isVisible()) << "with updates waiting nobody is told there are none";
    EXPECT_TRUE(QTest::qWaitFor([&] { return oldGroup.isNull(); }, 5000))
        << "the update was asked for: the tree is made again over the database";
}

// Makes a change that is in the model but not in the file, then cancels and looks at the file.
TEST_F(WindowTest, CancelQuitsWithoutSaving)
{
    Click(QString("profile_%1_0").arg(kMaterial));
    auto* name = Item("nameField");
    ASSERT_NE(name, nullptr);
    Click(*m_window, name);
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    Type(m_window, "Renamed");
    // Makes sure that there is an unsaved change; without one an unchanged file would prove
    // nothing.
    ASSERT_EQ(MaterialNames()[0], "Renamed");
    Click("cancelButton");
    EXPECT_FALSE(m_window->isVisible());
    // The window has only let go of the database; m_database still owns it.
    EXPECT_EQ(m_window->property("_database").value<QtDatabase*>(), nullptr);
    auto const stored = ProfileParameters::ParseDatabase(ProfileTest::ShippedMeta(), m_path);
    EXPECT_EQ(stored->FindGroup("Material")->m_profiles[0]->m_name, "PLA") << "the file is not written";
}

TEST_F(WindowTest, ClosingTheWindowLetsGoOfTheDatabaseAndWritesNothing)
{
    Click(QString("profile_%1_0").arg(kMaterial));
    ASSERT_NE(m_window->property("_database").value<QtDatabase*>(), nullptr);
    // As the window manager's close button does.
    m_window->close();
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(m_window->property("_database").value<QtDatabase*>(), nullptr);
    EXPECT_EQ(MaterialNames(), (std::vector<std::string>{"PLA", "PETG"}));
}

// Removes the profile above the shown one first, then the shown one itself, to cover both ways in
// which a removal touches the selected index.
TEST_F(WindowTest, RemovingAProfileKeepsTheShownOneOrShowsNone)
{
    QQuickItem* list = Item("profileList");
    ASSERT_NE(list, nullptr);
    // The index counts in the list as it is at the time of the call. An ASSERT in here leaves only
    // the lambda, not the test.
    auto const remove = [&](int index) {
        QQuickItem* row = Item(QString("profile_%1_%2").arg(kMaterial).arg(index));
        ASSERT_NE(row, nullptr);
        // The button is there all the time but shows only while the pointer is on its row.
        HoverRow(row);
        QQuickItem* button = Item(QString("removeProfile_%1_%2").arg(kMaterial).arg(index));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }, 5000));
        Click(*m_window, button);
        // The confirmation belongs to the row, which goes with the removed profile: it is watched through a
        // guarded pointer.
        QPointer<QQuickWindow> dialog =
            row->findChild<QQuickWindow*>(QString("removeDialog_%1_%2").arg(kMaterial).arg(index));
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        Click(*dialog, InDialog(*dialog, "dialogButton_Yes"));
        // Either end counts as closed: the dialog deleted along with its row, or still there and
        // hidden.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull() || !dialog->isVisible(); }, 5000))
            << "the confirmation closes";
        Wait(100);
    };

    // PETG shown; PLA above it goes: PETG stays shown, now at index 0.
    Click(QString("profile_%1_1").arg(kMaterial));
    EXPECT_EQ(Item("nameField")->property("text").toString(), "PETG");
    remove(0);
    EXPECT_EQ(MaterialNames(), (std::vector<std::string>{"PETG"}));
    // The selection follows the profile: PETG moved from index 1 to 0.
    EXPECT_EQ(list->property("selectedProfile").toInt(), 0);
    ASSERT_NE(Item("nameField"), nullptr);
    EXPECT_EQ(Item("nameField")->property("text").toString(), "PETG");
    Shoot(*m_window, "removed-above.png", "PLA removed from above the shown PETG: PETG is still shown.");

    // The shown profile goes: no profile is selected, and nothing of it is shown.
    remove(0);
    // The second call with index 0 meant PETG, the only profile left.
    EXPECT_TRUE(MaterialNames().empty());
    EXPECT_EQ(list->property("selectedProfile").toInt(), -1);
    QQuickItem* name = Item("nameField");
    // The field may be gone or merely hidden; both mean that no profile is shown.
    EXPECT_TRUE(name == nullptr || !name->isVisible());
}

TEST_F(WindowTest, RemovingAllProfilesOfAGroupAsksFirstAndShowsNoneOfThem)
{
    QQuickItem* list = Item("profileList");
    ASSERT_NE(list, nullptr);
    // The group row's own remove button: the one with the remove icon among the buttons of the row.
    auto const removeAll = [&]() -> QQuickItem* {
        // The row is looked up at each call, because the button is needed again after the removal,
        // when an earlier pointer may no longer hold.
        QQuickItem* row = Item(QString("group_%1").arg(kMaterial));
        if (!row)
            return nullptr;
        // Goes through the QObject children at all depths and knows the button by its icon, since
        // it is not found by a name of its own here.
        for (QQuickItem* item : row->findChildren<QQuickItem*>())
            if (item->property("icon").toUrl().toString().contains("remove"))
                return item;
        return nullptr;
    };

    Click(QString("profile_%1_1").arg(kMaterial));
    EXPECT_EQ(Item("nameField")->property("text").toString(), "PETG");
    HoverRow(Item(QString("group_%1").arg(kMaterial)));
    QQuickItem* button = removeAll();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }, 5000));
    EXPECT_TRUE(button->isEnabled()) << "the group has profiles";
    Click(*m_window, button);
    // The confirmation belongs to the group's row. The guarded pointer allows for its deletion
    // while the test waits for it to close.
    QPointer<QQuickWindow> dialog = Item(QString("group_%1").arg(kMaterial))->findChild<QQuickWindow*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->title(), "Warning");
    EXPECT_EQ(InDialog(*dialog, "messageText")->property("text").toString(),
              "Are you sure you want to remove all profiles from 'Material'?");
    EXPECT_EQ(MaterialNames(), (std::vector<std::string>{"PLA", "PETG"})) << "nothing goes before the answer";
    Shoot(*dialog, "remove-all-asks.png",
          "The remove-all button of Material asks before removing PLA and PETG.");
    Click(*dialog, InDialog(*dialog, "dialogButton_Yes"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull() || !dialog->isVisible(); }, 5000));
    Wait(100);

    // Both went; the group stays selected with no profile, so nothing of PETG is shown.
    EXPECT_TRUE(MaterialNames().empty());
    // The group stays chosen and the profile index becomes -1, so the emptied group can still be
    // worked with.
    EXPECT_EQ(list->property("selectedGroup").toInt(), kMaterial);
    EXPECT_EQ(list->property("selectedProfile").toInt(), -1);
    QQuickItem* name = Item("nameField");
    EXPECT_TRUE(name == nullptr || !name->isVisible());
    HoverRow(Item(QString("group_%1").arg(kMaterial)));
    button = removeAll();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }, 5000));
    // The button still appears on hover but is disabled, unlike the one of a profile that may not
    // be deleted, which does not appear at all.
    EXPECT_FALSE(button->isEnabled()) << "nothing is left to remove";
    Shoot(*m_window, "remove-all-done.png",
          "Material emptied: the group is selected and no profile is shown.");
}

TEST_F(WindowTest, AProfileThatMayNotBeDeletedHasNoRemoveButton)
{
    // The flag is changed in the file and comes in through a reload, the way a real profile with
    // this flag would arrive.
    auto database = ProfileParameters::ParseDatabase(ProfileTest::ShippedMeta(), m_path);
    database->FindGroup("Material")->m_profiles[1]->m_canBeDeleted = false;
    ASSERT_TRUE(ProfileParameters::ExportDatabase(*database, m_path));
    Reload();
    for (int index : {0, 1})
    {
        QQuickItem* row = Item(QString("profile_%1_%2").arg(kMaterial).arg(index));
        ASSERT_NE(row, nullptr);
        HoverRow(row);
        QQuickItem* button = Item(QString("removeProfile_%1_%2").arg(kMaterial).arg(index));
        ASSERT_NE(button, nullptr);
        // The add button beside it shows that the row took the pointer.
        QQuickItem* add = Item(QString("duplicateProfile_%1_%2").arg(kMaterial).arg(index));
        ASSERT_NE(add, nullptr);
        // Waits for a button that must appear. Without this sign that the hover was noticed, a
        // missing remove button could simply mean that the pointer had not arrived.
        ASSERT_TRUE(QTest::qWaitFor([&] { return add->isVisible(); }, 5000)) << "profile " << index;
        // Only PLA, at index 0, may be deleted; PETG was locked above.
        EXPECT_EQ(button->isVisible(), index == 0) << "profile " << index;
    }
    Shoot(*m_window, "no-remove-button.png", "The pointer on PETG, which may not be deleted: only its add button.");
}

// Compares an editable and a read-only profile with the same checks: whatever is on offer at index
// 0 must be off at index 1, so a control that is always disabled would fail as well.
TEST_F(WindowTest, AReadOnlyProfileOffersNothingToEdit)
{
    auto database = ProfileParameters::ParseDatabase(ProfileTest::ShippedMeta(), m_path);
    database->FindGroup("Material")->m_profiles[1]->m_readOnly = true;
    // Each Material profile holds a data point in its bed-temperature list.
    for (auto const& profile : database->FindGroup("Material")->m_profiles)
        const_cast<ProfileParameters::List&>(
            ProfileTest::As<ProfileParameters::List>(*ProfileTest::Find(*profile, "BedTemperatureControl")))
            .AddDefaultItem();
    ASSERT_TRUE(ProfileParameters::ExportDatabase(*database, m_path));
    Reload();
    for (int index : {0, 1})
    {
        // The click rebuilds the column, so each round looks up its items anew.
        Click(QString("profile_%1_%2").arg(kMaterial).arg(index));
        QQuickItem* name = Item("nameField");
        ASSERT_NE(name, nullptr);
        ASSERT_EQ(name->property("text").toString(), index == 0 ? "PLA" : "PETG");
        EXPECT_EQ(name->isEnabled(), index == 0) << "profile " << index;
        ASSERT_NE(Item("profileUndo"), nullptr);
        EXPECT_EQ(Item("profileUndo")->isEnabled(), index == 0) << "profile " << index;
        // Every parameter row of the shown profile: its editor disabled and no undo button.
        int rows = 0;
        std::vector<QQuickItem*> items{Item("profileContent")};
        // Collects the whole tree level by level. The list grows during the loop, so it is walked
        // by index; an iterator could become invalid when the vector moves its storage.
        for (std::size_t at = 0; at < items.size(); ++at)
            for (QQuickItem* child : items[at]->childItems())
                items.push_back(child);
        for (QQuickItem* item : items)
            if (item->objectName().startsWith("row_") && item->isVisible())
            {
                ++rows;
                QQuickItem* editor = Find(item, "editor");
                QQuickItem* undo = Find(item, "undo");
                ASSERT_NE(editor, nullptr) << item->objectName().toStdString();
                ASSERT_NE(undo, nullptr) << item->objectName().toStdString();
                EXPECT_EQ(editor->isEnabled(), index == 0) << item->objectName().toStdString();
                EXPECT_EQ(undo->isVisible(), index == 0) << item->objectName().toStdString();
            }
        // Guards against having met no row at all, in which case the checks above would not have
        // run.
        EXPECT_GT(rows, 0);
        // The lists offer an add button only where the profile may be edited, and never a remove button;
        // their items offer both only there.
        std::vector<QQuickItem*> const lists = Entries(false);
        std::vector<QQuickItem*> const listItems = Entries(true);
        // The data points added to the file provide at least one list and one list item; without
        // them the two loops below would check nothing.
        ASSERT_FALSE(lists.empty());
        ASSERT_FALSE(listItems.empty());
        for (QQuickItem* list : lists)
        {
            QQuickItem* add = Find(list, "groupAdd");
            QQuickItem* remove = Find(list, "groupRemove");
            ASSERT_NE(add, nullptr);
            ASSERT_NE(remove, nullptr);
            EXPECT_EQ(add->isVisible(), index == 0) << list->objectName().toStdString();
            // A list is a fixed part of the profile and cannot be removed, even in an editable
            // one; only its items can.
            EXPECT_FALSE(remove->isVisible()) << list->objectName().toStdString();
            ASSERT_NE(Find(list, "groupUndo"), nullptr);
            EXPECT_EQ(Find(list, "groupUndo")->isEnabled(), index == 0) << list->objectName().toStdString();
        }
        for (QQuickItem* listItem : listItems)
        {
            QQuickItem* add = Find(listItem, "groupAdd");
            QQuickItem* remove = Find(listItem, "groupRemove");
            ASSERT_NE(add, nullptr);
            ASSERT_NE(remove, nullptr);
            EXPECT_EQ(add->isVisible(), index == 0) << listItem->objectName().toStdString();
            EXPECT_EQ(remove->isVisible(), index == 0) << listItem->objectName().toStdString();
        }
    }
    Shoot(*m_window, "read-only-profile.png",
          "PETG is read-only: its name field, undo button and editors are disabled, and its rows have no "
          "undo.");
}

/// The first visible item below `item` that shows `text`.
QQuickItem* FindText(QQuickItem* item, QString const& text)
{
    // Hidden branches are skipped and the whole text must match, as in ShowsText, but the item
    // itself is returned so that it can be clicked.
    if (!item || !item->isVisible())
        return nullptr;
    if (item->property("text").toString() == text)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = FindText(child, text))
            return found;
    return nullptr;
}

TEST_F(WindowTest, TheExportSelectionListsTheProfilesOfTheChosenGroup)
{
    QTest::keyClick(m_window, Qt::Key_E, Qt::ControlModifier);
    QQuickWindow* dialog = Dialog("exportSelection");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QString const none = "No profiles available for the selected profile.";
    // The machine settings, chosen at first, are a single profile: none is listed.
    EXPECT_EQ(dialog->property("selectedGroup").toInt(), 0);
    // Find also sees hidden items, so null means that no box was made, not merely that none is
    // shown.
    EXPECT_EQ(Find(dialog->contentItem(), "exportProfile_0"), nullptr);
    EXPECT_TRUE(ShowsText(dialog->contentItem(), none));
    Shoot(*dialog, "export-single-profile.png",
          "The export selection on the machine settings: no profiles to list.");

    // Material: its two profiles; a click on a name toggles its box.
    Click(*dialog, Find(dialog->contentItem(), QString("exportGroup_%1").arg(kMaterial)));
    Wait(100);
    EXPECT_FALSE(ShowsText(dialog->contentItem(), none));
    QQuickItem* petg = Find(dialog->contentItem(), "exportProfile_1");
    ASSERT_NE(petg, nullptr);
    EXPECT_TRUE(petg->property("checked").toBool());
    // Searches only the row around PETG's box, so that the click lands on the name there and not
    // on the same text elsewhere in the dialog.
    Click(*dialog, FindText(Find(dialog->contentItem(), "exportProfile_1")->parentItem(), "PETG"));
    EXPECT_FALSE(petg->property("checked").toBool()) << "the name unticks PETG";

    // The tick box of another group chooses that group and leaves it out.
    QQuickItem* slicing = FindText(Find(dialog->contentItem(), "exportGroup_1"), "Slicing");
    ASSERT_NE(slicing, nullptr);
    EXPECT_TRUE(slicing->property("checked").toBool());
    Click(*dialog, slicing);
    // One click on the box does two things: it chooses the group and takes it out of the export.
    // Its profiles are still listed.
    EXPECT_EQ(dialog->property("selectedGroup").toInt(), 1);
    auto* group = dialog->property("group").value<QObject*>();
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->property("m_export").toBool());
    ASSERT_NE(Find(dialog->contentItem(), "exportProfile_0"), nullptr);
    Shoot(*dialog, "export-group-unticked.png",
          "Slicing unticked by its box, and chosen: its profile Fine listed.");
    Click(*dialog, InDialog(*dialog, "exportCancel"));
}

// Closed by its title bar's button instead of "Cancel", the export selection comes back on the machine
// settings, the first group, whichever group was chosen when it closed.
TEST_F(WindowTest, TheExportSelectionOpensOnTheFirstGroupAfterItsWindowWasClosed)
{
    QTest::keyClick(m_window, Qt::Key_E, Qt::ControlModifier);
    QQuickWindow* dialog = Dialog("exportSelection");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    Click(*dialog, Find(dialog->contentItem(), QString("exportGroup_%1").arg(kMaterial)));
    // The dialog must be on another group when it closes, or coming back on the first one would
    // prove nothing.
    ASSERT_EQ(dialog->property("selectedGroup").toInt(), kMaterial);
    // The window manager's close button sends the window the same close event.
    dialog->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 5000));

    // Export again (what Ctrl+E does; no window manager gives the main window its focus back here).
    QMetaObject::invokeMethod(m_window, "startExport");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->property("selectedGroup").toInt(), 0);
    EXPECT_EQ(Find(dialog->contentItem(), "exportProfile_0"), nullptr);
    EXPECT_TRUE(ShowsText(dialog->contentItem(), "No profiles available for the selected profile."));
    QTest::mouseMove(dialog, QPoint(dialog->width() - 5, 5)); // off the rows, so that none shows a hover
    Shoot(*dialog, "export-reopened.png",
          "The export selection opened again after its window was closed on Material: the machine settings "
          "chosen.");
    Click(*dialog, InDialog(*dialog, "exportCancel"));
}

// Works on the first list in the column, which starts empty: adds an item, collapses and opens the
// list, and finally undoes a change in the item.
TEST_F(WindowTest, ACollapsedParameterGroupHidesItsChildren)
{
    Click(QString("profile_%1_0").arg(kMaterial));
    std::vector<QQuickItem*> const lists = Entries(false);
    ASSERT_FALSE(lists.empty());
    QQuickItem* list = lists.front();
    ASSERT_TRUE(Entries(true).empty());
    // The list's add button gives it an item.
    Click(*m_window, Find(list, "groupAdd"));
    ASSERT_EQ(Entries(true).size(), 1u) << "the list holds the added item";
    QQuickItem* item = Entries(true).front();
    QQuickItem* children = Find(list, "groupChildren");
    QQuickItem* arrow = Find(list, "groupArrow");
    ASSERT_NE(children, nullptr);
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(item->isVisible());
    // The height with the item shown; it must shrink on collapsing and come back exactly.
    double const expanded = list->height();

    // The arrow collapses the list: its item goes from view and the rows below move up.
    Click(*m_window, arrow);
    // The arrow turns gradually, so its final angle marks the end of the change.
    EXPECT_TRUE(QTest::qWaitFor([&] { return arrow->rotation() == -90; }, 5000));
    EXPECT_FALSE(children->isVisible());
    EXPECT_FALSE(item->isVisible());
    // Entries skips hidden items, so the count drops to zero although the item still exists.
    EXPECT_TRUE(Entries(true).empty());
    EXPECT_LT(list->height(), expanded);
    Shoot(*m_window, "group-collapsed.png",
          "PLA with its bed-temperature list collapsed: the arrow turned, its data point hidden.");

    // A double click on the header opens it again.
    QQuickItem* header = Find(list, "groupHeader");
    ASSERT_NE(header, nullptr);
    QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier,
                       header->mapToScene(QPointF(header->width() / 2, header->height() / 2)).toPoint());
    EXPECT_TRUE(QTest::qWaitFor([&] { return arrow->rotation() == 0; }, 5000));
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(list->height(), expanded);

    // The header's undo sets the list's items back to their defaults.
    QQuickItem* row = nullptr;
    std::vector<QQuickItem*> below{item};
    // Searches level by level for the first row below the item. The inner loop does not stop at
    // once, so it checks `row` again to keep the first hit.
    for (std::size_t at = 0; at < below.size() && !row; ++at)
        for (QQuickItem* child : below[at]->childItems())
        {
            below.push_back(child);
            if (!row && child->objectName().startsWith("row_"))
                row = child;
        }
    ASSERT_NE(row, nullptr);
    auto* leaf = row->property("leaf").value<QObject*>();
    ASSERT_NE(leaf, nullptr);
    double const initial = leaf->property("m_value").toDouble();
    // The value is set on the leaf object itself, without the editor. Adding 5 makes it differ
    // from the default, whatever that is.
    leaf->setProperty("m_value", initial + 5);
    ASSERT_EQ(leaf->property("m_value").toDouble(), initial + 5);
    Click(*m_window, Find(list, "groupUndo"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return leaf->property("m_value").toDouble() == initial; }, 5000))
        << row->objectName().toStdString();
}

// Unticks PETG, cancels at the file dialog and exports again: the unticked box must not carry over
// into the new selection.
TEST_F(WindowTest, ACancelledExportSaveFreesTheSelectionAndTheNextExportStartsWithEverything)
{
    QQuickWindow* dialog = nullptr;
    QQuickItem* petg = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenExportWithoutPetg(dialog, petg));
    EXPECT_FALSE(petg->property("checked").toBool());
    Click(*dialog, InDialog(*dialog, "exportAccept"));
    // The selection lives on after its own dialog is accepted, because the target file is still to
    // be chosen.
    ASSERT_NE(m_database->GetExportSelection(), nullptr) << "the selection waits for the file dialog";

    // The user cancels the file dialog.
    QObject* save = m_root->findChild<QObject*>("exportFileDialog");
    ASSERT_NE(save, nullptr);
    // Rejecting is what a cancel does, and it is what frees the selection; merely closing the
    // dialog, as other tests do, leaves it waiting.
    ASSERT_TRUE(QMetaObject::invokeMethod(save, "reject"));
    Wait(100);
    EXPECT_EQ(m_database->GetExportSelection(), nullptr);

    QMetaObject::invokeMethod(m_window, "startExport");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    Click(*dialog, Find(dialog->contentItem(), QString("exportGroup_%1").arg(kMaterial)));
    Wait(100);
    // Both boxes are ticked, PETG's too, since each export starts with a new selection.
    for (int index : {0, 1})
    {
        QQuickItem* box = Find(dialog->contentItem(), QString("exportProfile_%1").arg(index));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->property("checked").toBool()) << "profile " << index;
    }
    Click(*dialog, InDialog(*dialog, "exportCancel"));
    EXPECT_EQ(m_database->GetExportSelection(), nullptr);
}

// Offers a file that breaks off in the middle of a tag, once with and once without printing
// settings. Either way no question may open and the profiles must stay as they are.
TEST_F(WindowTest, AnUnreadableImportFileChangesNothingAndAsksNothing)
{
    std::string const broken = TrevTest::ScratchPath("broken.bpprof");
    {
        // The inner block closes the stream, so the text is on disk before the import reads it.
        std::ofstream out(broken, std::ios::binary);
        out << "<ProfileDatabase><Group Name=\"Material\"><Profile Name=\"X\"";
    }
    for (bool printing : {true, false})
    {
        QMetaObject::invokeMethod(m_window, "openImportSelection",
                                  Q_ARG(QVariant, QUrl::fromLocalFile(QString::fromStdString(broken))));
        QQuickWindow* selection = Dialog("importSelection");
        ASSERT_NE(selection, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(selection));
        QQuickItem* printingBox = InDialog(*selection, "printingSettings");
        ASSERT_NE(printingBox, nullptr);
        // The dialog keeps its boxes from one opening to the next, so a click is made only when
        // the state differs from the wanted one.
        if (printingBox->property("checked").toBool() != printing)
            Click(*selection, printingBox);
        Click(*selection, InDialog(*selection, "importAccept"));
        Wait(200);
        QQuickWindow* conflict = Dialog("namingConflict");
        ASSERT_NE(conflict, nullptr);
        EXPECT_FALSE(conflict->isVisible()) << "printing settings " << printing;
        // Covers every dialog of the window, the import selection included, so an unexpected
        // message would be noticed too.
        for (QQuickWindow* window : m_root->findChildren<QQuickWindow*>())
            EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString() << ", printing settings "
                                              << printing;
        EXPECT_EQ(MaterialNames(), (std::vector<std::string>{"PLA", "PETG"})) << "printing settings " << printing;
    }
}

// Loads the header bar alone, without the fixture: it needs only an object with the right
// properties and no real database.
TEST(HeaderBarTest, BadgeShowsTheNumberOfUpdates)
{
    App();
    QQuickView view;
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    // Has to come before setSource, which creates the root object with these values. The view then
    // takes its size from that object.
    view.setInitialProperties({{"width", 800}});
    view.setSource(QUrl("qrc:/resources/qml/HeaderBar.qml"));
    ASSERT_NE(view.rootObject(), nullptr);
    // A stand-in for the database object with three updates waiting.
    QQmlComponent standIn(view.engine());
    // QML looks properties up by name, so a plain object with these three can take the place of
    // the database.
    standIn.setData("import QtQuick 2.15\nQtObject { property int m_major: 1; property int m_minor: 4;"
                    " property int m_updates: 3 }",
                    QUrl());
    std::unique_ptr<QObject> database(standIn.create());
    view.rootObject()->setProperty("database", QVariant::fromValue(database.get()));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QImage const image = Shoot(view, "update-badge.png",
                               "The header bar over a stand-in with 3 updates: the red badge on \"Update profiles\".");
    QQuickItem* badge = Find(view.rootObject(), "badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isVisible());
    // The badge's area in scene coordinates. Only exact red counts here, since the tolerance is 0.
    EXPECT_GT(CountColor(image, QColor("#ff0000"), badge->mapRectToScene(QRectF(0, 0, badge->width(), badge->height())).toRect()), 20);
    // The columns 0 to 399 are the left half of the bar and must hold no pure red at all.
    EXPECT_EQ(CountColor(image, QColor("#ff0000"), QRect(0, 0, 400, 48)), 0) << "only the badge is red";
}

} // namespace

// The application lives in main, so that it goes before the libraries' own statics do.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // App() hands out this object, so it has to exist before the tests run and until the last of
    // them has ended.
    QGuiApplication application(argc, argv);
    // The result is not 0 when a test has failed, which tells the caller of the program.
    return RUN_ALL_TESTS();
}
