/*
 * Finds a file dialog among the program's windows and works it with synthetic mouse and key
 * events. Callers first wait for the window by its title, then pass it to the other functions,
 * which walk its item tree afresh on each call and keep no state between calls. Items count only
 * while they are really shown, so hidden fields and labels are passed over.
 */
#include "FileDialogSupport.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>

namespace ViewsTest
{
namespace
{

// Visits a parent before its children and cannot stop early, so callers that want the first match
// guard with their own variable.
void EachItem(QQuickItem* item, std::function<void(QQuickItem*)> const& visit)
{
    if (item == nullptr)
        return;
    visit(item);
    for (QQuickItem* child : item->childItems())
        EachItem(child, visit);
}

// Opacity is read per item and not inherited: a label at 1.0 inside a panel at 0.0 is unseen,
// hence the walk up through the parents.
bool ShownInWindow(QQuickItem* item)
{
    for (QQuickItem* up = item; up != nullptr; up = up->parentItem())
        if (!up->isVisible() || up->opacity() <= 0.0)
            return false;
    return item->width() > 0 && item->height() > 0;
}

// The path field: the topmost text input of the dialog; null when it has none.
QQuickItem* PathField(QQuickWindow& dialog)
{
    QQuickItem* field = nullptr;
    EachItem(dialog.contentItem(), [&](QQuickItem* item) {
        // Scene coordinates make fields under different parents comparable: of two at y 40 and y
        // 300, the one at 40 wins.
        if (item->inherits("QQuickTextInput") && ShownInWindow(item) &&
            (field == nullptr || item->mapToScene({0, 0}).y() < field->mapToScene({0, 0}).y()))
            field = item;
    });
    return field;
}

} // namespace

QQuickWindow* WaitForFileDialog(ProgramDriver const& driver, QString const& title, int ms)
{
    QQuickWindow* found = nullptr;
    driver.WaitFor(
        [&] {
            for (QWindow* window : QGuiApplication::topLevelWindows())
                if (auto* quick = qobject_cast<QQuickWindow*>(window))
                    if (quick != &driver.Window() && quick->isVisible() && quick->isExposed() && quick->title() == title)
                        found = quick;
            return found != nullptr;
        },
        ms);
    return found;
}

bool TypePath(ProgramDriver const& driver, QQuickWindow& dialog, QString const& path)
{
    QQuickItem* field = PathField(dialog);
    if (field == nullptr)
        return false;
    QPoint const centre = field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint();
    QTest::mouseClick(&dialog, Qt::LeftButton, Qt::NoModifier, centre);
    // Keys go to the item with active focus, so typing before the click has taken effect could
    // lose characters.
    if (!driver.WaitFor([&] { return field->hasActiveFocus(); }, 5000))
        return false;
    // Selecting everything lets the first typed character replace the old text.
    QTest::keyClick(&dialog, Qt::Key_A, Qt::ControlModifier);
    for (QChar const c : path)
        QTest::keyClick(&dialog, c.toLatin1());
    return driver.WaitFor([&] { return field->property("text").toString() == path; }, 5000);
}

bool EnterPath(ProgramDriver const& driver, QQuickWindow& dialog, QString const& path)
{
    if (!TypePath(driver, dialog, path))
        return false;
    // True means only that Return was sent; callers wait for its effect themselves.
    QTest::keyClick(&dialog, Qt::Key_Return);
    return true;
}

QString PathText(QQuickWindow& dialog)
{
    QQuickItem* field = PathField(dialog);
    return field != nullptr ? field->property("text").toString() : QString();
}

bool ClickText(QQuickWindow& dialog, QString const& text)
{
    QQuickItem* found = nullptr;
    EachItem(dialog.contentItem(), [&](QQuickItem* item) {
        if (found == nullptr && item->property("text").toString() == text && ShownInWindow(item))
            found = item;
    });
    if (found == nullptr)
        return false;
    QTest::mouseClick(&dialog, Qt::LeftButton, Qt::NoModifier,
                      found->mapToScene(QPointF(found->width() / 2, found->height() / 2)).toPoint());
    return true;
}

bool ShowsText(QQuickWindow& dialog, QString const& text)
{
    bool shown = false;
    EachItem(dialog.contentItem(), [&](QQuickItem* item) {
        // The whole text must match: "cube" does not find "cube.gcode".
        if (!shown && item->property("text").toString() == text && ShownInWindow(item))
            shown = true;
    });
    return shown;
}

} // namespace ViewsTest
