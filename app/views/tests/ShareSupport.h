#pragma once
// The way to an upload of the real program: the stand-in service's account signed in through the Explore
// page, a part imported, the share dialog open.

#include "ProgramDriver.h"

#include <QQuickItem>

namespace ViewsTest
{

/// Opens the Explore page and signs in through its form as the stand-in service's account; true once the
/// account's name shows.
bool SignInThroughTheExplorePage(ProgramDriver& driver);

/// Imports a cube, signs in through the Explore page as the stand-in service's account, opens the share
/// dialog and types the tag "cube"; the dialog's upload button once it can be clicked, or nullptr when a
/// step did not come about.
QQuickItem* OpenTheShareDialogSignedIn(ProgramDriver& driver);

} // namespace ViewsTest
