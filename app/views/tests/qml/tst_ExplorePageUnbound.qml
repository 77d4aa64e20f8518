import QtQuick 2.12
import QtTest 1.2
import "../../../../resources/qml"

// The explore page and the share dialog with nothing published (as in the tests of other pages): both
// load, the page shows the sign-in form, and sending goes nowhere without an error.
Item {
    id: root
    width: 400
    height: 800

    ExplorePage {
        id: page
        anchors.fill: parent
    }

    TestCase {
        name: "ExplorePageUnbound"
        when: windowShown

        function test_loadsAndSendsNothing() {
            verify(findChild(page, "exploreSignIn").visible)
            compare(page.signedIn, false)
            compare(page.harbor, null)
            compare(page.commandManager, null)
            compare(page.invoke("LogIn", { "userName": "a", "password": "b" }), false)
            page.signOut()
            compare(page.shareDialog.repairState, 0)
            page.shareDialog.openFor(3, "cube")
            tryCompare(page.shareDialog, "opened", true)
            page.shareDialog.send(false)
            page.shareDialog.close()
        }
    }
}
