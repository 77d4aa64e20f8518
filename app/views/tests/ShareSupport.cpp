/*
 * Walks the real interface by object name, where each required step returns early on failure, so a
 * later step relies on the earlier ones having happened. The dialog routine waits for the import
 * to end before it calls the sign-in routine. Typing names no target, so each click on a field has
 * to come right before its text.
 */
#include "ShareSupport.h"

#include "ScenarioSupport.h"

namespace ViewsTest
{
namespace
{

// Takes null, so a failed lookup counts as not shown.
bool Shown(QQuickItem* item)
{
    return item != nullptr && item->isVisible();
}

} // namespace

bool SignInThroughTheExplorePage(ProgramDriver& driver)
{
    if (!driver.Click(driver.WaitForItem("tabExplore")))
        return false;
    QQuickItem* const signIn = driver.WaitForItem("exploreSignIn");
    if (!driver.WaitFor([&] { return Shown(signIn); }) || !driver.Click(driver.Find("signInUser")))
        return false;
    driver.Type("adalind@stand-in.example");
    if (!driver.Click(driver.Find("signInPassword")))
        return false;
    driver.Type("pw");
    driver.Key(Qt::Key_Return);
    return driver.WaitForProperty(driver.WaitForItem("exploreUserName"), "text", QString("Adalind Quennell"), 20000);
}

QQuickItem* OpenTheShareDialogSignedIn(ProgramDriver& driver)
{
    driver.Invoke(ImportCommand({TestDataFolder() + "/stl/cube_ascii.stl"}));
    if (!WaitForOperationsToEnd(driver))
        return nullptr;
    // Without a printer the part cannot be placed, and the program says so.
    driver.WaitFor([&] { return DismissWarning(driver); }, 2000);
    if (!SignInThroughTheExplorePage(driver))
        return nullptr;

    if (!driver.Click(driver.Find("shareButton")))
        return nullptr;
    QQuickItem* const upload = driver.WaitForItem("shareUpload");
    // Being visible is not enough: the caller gets a button that was also enabled.
    if (!driver.WaitFor([&] { return Shown(upload) && upload->isEnabled(); }) ||
        !driver.Click(driver.Find("shareTags")))
        return nullptr;
    driver.Type("cube");
    return upload;
}

} // namespace ViewsTest
