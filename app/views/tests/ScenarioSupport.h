#pragma once
// Small helpers the scenarios share: waiting for the operations to end, rows of the part list, pixels.

#include "ProgramDriver.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QRectF>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TREV_VIEWS_SANITIZED 1
#endif
#endif

namespace ViewsTest
{

/// True in AddressSanitizer and ThreadSanitizer builds, where frame times mean nothing.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(TREV_VIEWS_SANITIZED)
inline constexpr bool sanitizerBuild = true;
#else
inline constexpr bool sanitizerBuild = false;
#endif

/// The JSON import command for the files.
QString ImportCommand(std::vector<std::string> const& files);

/// Writes a binary STL of a flat `width` x `depth` mm grid at height `z` (millimetres) from the origin, of
/// `columns` x `rows` squares of two upward-facing triangles each; returns `path`.
std::string WriteGridStl(std::string const& path, int columns, int rows, float width, float depth, float z = 0.0f);

/// Writes a binary STL of a torus about (cx, cy, r), lying on the bed: `n` steps round the ring, `m` round
/// the tube, two outward-facing triangles each (millimetres).
void WriteTorus(std::string const& path, int n, int m, double R, double r, double cx, double cy);

/// Waits until `done` for as long as `progress` changes: false only when it stayed the same for `stallMs`,
/// so that a slow build or a busy machine waits longer and only a program that stopped moving ends the wait.
bool WaitWhileAdvancing(ProgramDriver& driver, std::function<bool()> const& done,
                        std::function<double()> const& progress, int stallMs);

/// A figure of the session's operations that changes whenever one is added, advances or completes.
double OperationsProgress(ProgramDriver& driver);

/// True once every operation of the session has completed; false when none was added, advanced or completed
/// for `ms`.
bool WaitForOperationsToEnd(ProgramDriver& driver, int ms = 60000);

/// Closes the warning dialog with its OK button when it is open (the program warns, for instance, when it
/// cannot place imported parts without a printer); true when it was open.
bool DismissWarning(ProgramDriver& driver);

/// The visible rows named `objectName`, top to bottom.
std::vector<QQuickItem*> RowsTopDown(ProgramDriver const& driver, QString const& objectName);

/// The item's rectangle in window pixels.
QRectF SceneRect(QQuickItem const& item, qreal devicePixelRatio = 1.0);

/// Sets the window's size and waits until its content has it and a frame of it is on the screen. Call under
/// ASSERT_NO_FATAL_FAILURE.
void Resize(ProgramDriver& driver, int width, int height);

/// How many pixels of the picture inside `area` are within `tolerance` of `colour` on every channel.
int CountColour(QImage const& image, QRect const& area, QColor const& colour, int tolerance = 8);

} // namespace ViewsTest
