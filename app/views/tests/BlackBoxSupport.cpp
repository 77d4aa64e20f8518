/*
 * Drives the program's window from outside by running xdotool and import as child processes, and
 * compares the pictures they bring back. Every command goes through one runner, which records a
 * test failure itself, so callers only pass on success or failure. Key input first secures the
 * window's focus, and a picture is taken only after waiting for a frame.
 */
#include "BlackBoxSupport.h"

#include "ScenarioSupport.h"

#include <QColor>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>

namespace ViewsTest
{

bool HaveBlackBoxTools()
{
    for (char const* tool : {"xdotool", "import"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return false;
    return true;
}

std::optional<QString> Tool(QString const& program, QStringList const& arguments)
{
    QProcess process;
    // The arguments go as a list without a shell, so spaces in a path or text need no quoting.
    process.start(program, arguments);
    // Generous: the machine may be busy with other builds.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return std::nullopt;
    }
    // A tool that succeeds silently yields an empty string, which still counts as success; callers
    // therefore test has_value().
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString WindowId(ProgramDriver const& driver)
{
    return QString::number(driver.Window().winId());
}

bool ClickThroughX(ProgramDriver const& driver, QQuickItem const& item)
{
    // Scene coordinates serve as window pixels, which agree at a device pixel ratio of 1: an 80x30
    // item at (100, 40) is clicked at (140, 55).
    QPointF const centre = item.mapToScene({item.width() / 2, item.height() / 2});
    return Tool("xdotool", {"mousemove", "--window", WindowId(driver), QString::number(qRound(centre.x())),
                            QString::number(qRound(centre.y())), "click", "1"})
        .has_value();
}

namespace
{

bool FocusWindow(ProgramDriver const& driver)
{
    if (!Tool("xdotool", {"windowfocus", "--sync", WindowId(driver)}))
        return false;
    // Qt learns of the focus change through a later event, so the X server's answer alone is not
    // enough.
    return driver.WaitFor([&] { return driver.Window().isActive(); }, 20000);
}

} // namespace

bool TypeThroughX(ProgramDriver const& driver, QString const& text)
{
    return FocusWindow(driver) &&
           Tool("xdotool", {"type", "--delay", "20", text}).has_value();
}

bool KeyThroughX(ProgramDriver const& driver, QStringList const& keys)
{
    return FocusWindow(driver) && Tool("xdotool", QStringList{"key", "--delay", "50"} + keys).has_value();
}

QImage PictureThroughX(ProgramDriver const& driver, QString const& name)
{
    driver.WaitForFrame();
    QString const path = QString::fromStdString(ScreenshotFolder()) + "/blackbox-" + name + ".png";
    if (!Tool("import", {"-window", WindowId(driver), path}))
        return {};
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

int CountDifferent(QImage const& a, QImage const& b, QRect const& area, int tolerance)
{
    int count = 0;
    // Clipping keeps pixel reads inside both pictures; a null picture or an area outside them
    // gives 0.
    QRect const inside = area.intersected(a.rect()).intersected(b.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
        {
            QColor const p = a.pixelColor(x, y);
            QColor const q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) > tolerance || std::abs(p.green() - q.green()) > tolerance ||
                std::abs(p.blue() - q.blue()) > tolerance)
                ++count;
        }
    return count;
}

} // namespace ViewsTest
