#pragma once
// The outside tools of the black-box scenarios: xdotool sends pointer and key events to the program's window
// through the X server, ImageMagick's import takes its picture from the server.

#include "ProgramDriver.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

class QQuickItem;

namespace ViewsTest
{

/// True when xdotool and import are both installed.
bool HaveBlackBoxTools();

/// Runs a tool to its end; its standard output, or nothing (and a test failure) when it failed.
std::optional<QString> Tool(QString const& program, QStringList const& arguments);

/// The program's window id as the X tools take it.
QString WindowId(ProgramDriver const& driver);

/// Moves the pointer onto the centre of the item's scene rectangle and clicks there with xdotool.
bool ClickThroughX(ProgramDriver const& driver, QQuickItem const& item);
/// Gives the window the keyboard focus, then types the text with `xdotool type`.
bool TypeThroughX(ProgramDriver const& driver, QString const& text);
/// Gives the window the keyboard focus, then presses the keys one after the other (X key names: "Return",
/// "Page_Up").
bool KeyThroughX(ProgramDriver const& driver, QStringList const& keys);

/// Waits for a frame on the screen, then saves the window's picture as `<ScreenshotFolder>/blackbox-<name>.png`
/// with import and reads it back; a null image when import failed.
QImage PictureThroughX(ProgramDriver const& driver, QString const& name);

/// How many pixels differ between the two pictures inside `area` by more than `tolerance` on some channel.
int CountDifferent(QImage const& a, QImage const& b, QRect const& area, int tolerance = 8);

} // namespace ViewsTest
