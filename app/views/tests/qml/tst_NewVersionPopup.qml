import QtQuick 2.12
import QtTest 1.12
import "../../../../resources/qml"

Item {
    id: root
    width: 640
    height: 400

    NewVersionPopup {
        id: popup
        newVersion: "2.3"
    }

    function findChild(item, name) {
        if (item.objectName === name)
            return item
        var children = item.children || []
        for (var i = 0; i < children.length; ++i) {
            var found = findChild(children[i], name)
            if (found)
                return found
        }
        return null
    }

    TestCase {
        name: "NewVersionPopup"
        when: windowShown

        property var opened: []

        function init() {
            opened = []
            popup.openUrl = function(address) { opened.push(address) }
            popup.open()
            tryCompare(popup, "opened", true)
        }

        function test_text() {
            compare(popup.title, "New version available")
            compare(findChild(popup.contentItem, "newVersionText").text,
                    "TrevBuilder 2.3  has been released.\nDo you want to download it now?")
            compare(findChild(popup.footer, "newVersionYes").text, "Yes")
            compare(findChild(popup.footer, "newVersionLater").text, "Later")
            var image = grabImage(root)
            image.save("new-version-popup.png")
            popup.close()
        }

        function test_yes_opens_only_web_addresses_data() {
            return [
                { tag: "https", uri: "https://example.org/download", opens: true },
                { tag: "http upper case", uri: "HTTP://example.org/x.deb", opens: true },
                { tag: "file", uri: "file:///etc/passwd", opens: false },
                { tag: "script", uri: "javascript:alert(1)", opens: false },
                { tag: "shell command", uri: "/usr/bin/xterm", opens: false },
                { tag: "no host", uri: "https://", opens: false },
                { tag: "empty", uri: "", opens: false }
            ]
        }
        function test_yes_opens_only_web_addresses(data) {
            popup.uri = data.uri
            mouseClick(findChild(popup.footer, "newVersionYes"))
            tryCompare(popup, "visible", false)
            compare(opened.length, data.opens ? 1 : 0)
            if (data.opens)
                compare(opened[0], data.uri)
        }

        function test_later_only_closes() {
            popup.uri = "https://example.org/download"
            mouseClick(findChild(popup.footer, "newVersionLater"))
            tryCompare(popup, "visible", false)
            compare(opened.length, 0)
        }
    }
}
