#pragma once
// The way to an upload of the real program: a part imported, the stand-in service's account signed in,
// the share dialog open.

#include "ProgramDriver.h"

#include <QQuickItem>

namespace ViewsTest
{

/// Imports a cube, signs in through the Explore page as the stand-in service's account, opens the share
/// dialog and types the tag "cube"; the dialog's upload button once it can be clicked, or nullptr when a
/// step did not come about.
QQuickItem* OpenTheShareDialogSignedIn(ProgramDriver& driver);

} // namespace ViewsTest
