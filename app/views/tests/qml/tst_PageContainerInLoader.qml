import QtQuick 2.12
import QtTest 1.2

// The panel as the main window holds it: in a Loader, finding the page factory through the window's
// "_applicationContext".
Item {
    id: window
    width: 400
    height: 600
    property var _applicationContext: context

    QtObject { id: calls; property var log: [] }
    QtObject {
        id: context
        property var operationPageFactory: QtObject {
            function createPage(parent, name) { calls.log.push("create " + name) }
            function activatePage(name) { calls.log.push("activate " + name) }
            function deactivatePage(name) { calls.log.push("deactivate " + name) }
        }
    }
    Loader { id: loader; anchors.fill: parent; source: "../../../../resources/qml/PageContainer.qml" }

    TestCase {
        name: "PageContainerInLoader"
        when: windowShown && loader.status === Loader.Ready

        function test_the_window_factory_makes_and_activates_the_pages() {
            compare(loader.item.width, 400)
            mouseClick(findChild(loader.item, "headerRotatePage"))
            compare(calls.log, ["create RotatePage", "activate RotatePage"])
        }
    }
}
