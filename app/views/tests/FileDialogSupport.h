#pragma once
// The program's file dialogs as a user meets them: a window of their own with a path field, a file list
// and the buttons.

#include "ProgramDriver.h"

#include <QString>

class QQuickWindow;

namespace ViewsTest
{

/// The visible file dialog window of the program titled `title`, waited for up to `ms`; null when none shows.
QQuickWindow* WaitForFileDialog(ProgramDriver const& driver, QString const& title, int ms = 10000);

/// Types `path` into the dialog's path field over what it holds. False when the dialog has no path field.
bool TypePath(ProgramDriver const& driver, QQuickWindow& dialog, QString const& path);
/// TypePath, then Return, as a user chooses a file by its name (a folder's path shows that folder).
bool EnterPath(ProgramDriver const& driver, QQuickWindow& dialog, QString const& path);

/// What the dialog's path field holds (the folder it shows, or a file's path); empty when it has none.
QString PathText(QQuickWindow& dialog);

/// Clicks the middle of the first shown item that reads `text` (a button's label); false when none does.
bool ClickText(QQuickWindow& dialog, QString const& text);

/// True when some text shown in the dialog (a row of its file list) reads `text`.
bool ShowsText(QQuickWindow& dialog, QString const& text);

} // namespace ViewsTest
