import QtQuick 2.12
import QtTest 1.2
import "../../../../resources/qml"
import "ViewChecks.js" as Views

// The side panel's operation pages over a stand-in page factory that shows the real page files. Only
// the move page's properties are stood in: the other pages must load without theirs.
Item {
    id: root
    width: 400
    height: 700

    QtObject { id: calls; property var log: [] }
    QtObject {
        id: factory
        function createPage(parent, name) {
            calls.log.push("create " + name)
            var component = Qt.createComponent("../../../../resources/qml/" + name + ".qml")
            if (component.status !== Component.Ready)
                console.warn(component.errorString())
            component.createObject(parent)
        }
        function activatePage(name) { calls.log.push("activate " + name) }
        function deactivatePage(name) { calls.log.push("deactivate " + name) }
    }
    QtObject { id: _applicationContext; property var operationPageFactory: factory }
    QtObject { id: m_preview_active; property bool m_value: false }
    QtObject { id: m_x; property string m_value: "12.5" }
    QtObject { id: m_y; property string m_value: "40" }
    QtObject { id: m_z; property string m_value: "0" }

    Component { id: containerComponent; PageContainer { width: 400; height: 700 } }

    TestCase {
        name: "PageContainer"
        when: windowShown
        property var container: null

        function init() {
            container = createTemporaryObject(containerComponent, root)
            calls.log = []
        }

        // Clicks a header; the pause keeps two clicks from making a double click.
        function open(name) {
            wait(Qt.styleHints.mouseDoubleClickInterval + 20)
            mouseClick(findChild(container, "header" + name))
        }

        function test_opening_and_closing_pages_data() {
            return [
                { tag: "first opening creates, then activates", clicks: ["TranslatePage"],
                  log: ["create TranslatePage", "activate TranslatePage"], open: "TranslatePage" },
                { tag: "another page deactivates the open one", clicks: ["TranslatePage", "RotatePage"],
                  log: ["create TranslatePage", "activate TranslatePage", "deactivate TranslatePage",
                        "create RotatePage", "activate RotatePage"], open: "RotatePage" },
                { tag: "the open page again closes it", clicks: ["RescalePage", "RescalePage"],
                  log: ["create RescalePage", "activate RescalePage", "deactivate RescalePage"], open: "" },
                { tag: "a page is created once", clicks: ["DuplicatePage", "DuplicatePage", "DuplicatePage"],
                  log: ["create DuplicatePage", "activate DuplicatePage", "deactivate DuplicatePage",
                        "activate DuplicatePage"], open: "DuplicatePage" },
            ]
        }
        function test_opening_and_closing_pages(data) {
            for (var i = 0; i < data.clicks.length; ++i)
                open(data.clicks[i])
            compare(calls.log, data.log)
            compare(container.actions.activePage, data.open)
            for (var j = 0; j < container.pages.length; ++j) {
                var name = container.pages[j].name
                compare(findChild(container, "content" + name).visible, name === data.open, name)
                // A closed page takes no room between the headers.
                if (name !== data.open)
                    compare(findChild(container, "content" + name).height, 0, name)
            }
        }

        function test_the_move_and_rotate_headers() {
            compare(findChild(container, "headerTranslatePage").text, "Move")
            compare(findChild(container, "headerRotatePage").text, "Rotate")
        }

        function test_every_page_loads_without_its_properties() {
            for (var j = 0; j < container.pages.length; ++j) {
                open(container.pages[j].name)
                var content = findChild(container, "content" + container.pages[j].name)
                compare(content.children.length, 1, container.pages[j].name)
                verify(content.height > 40, container.pages[j].name)
            }
        }

        function test_position_action_toggles_the_group() {
            open("BottomTopPage")
            container.actions.togglePosition()
            compare(container.actions.activePage, "")
            container.actions.togglePosition()
            compare(container.actions.activePage, "BottomTopPage")
            compare(calls.log, ["create BottomTopPage", "activate BottomTopPage", "deactivate BottomTopPage",
                                "activate BottomTopPage"])
        }

        function test_other_groups_and_hiding_deactivate() {
            open("AutoplacementPage")
            container.actions.openPageGroup("printer")
            compare(container.actions.activePageGroup, "printer")
            container.actions.togglePosition()
            container.visible = false
            container.visible = true
            compare(calls.log, ["create AutoplacementPage", "activate AutoplacementPage",
                                "deactivate AutoplacementPage", "activate AutoplacementPage",
                                "deactivate AutoplacementPage", "activate AutoplacementPage"])
        }

        function test_opening_a_page_leaves_the_preview() {
            m_preview_active.m_value = true
            open("RotatePage")
            compare(m_preview_active.m_value, false)
        }

        function test_zz_screenshot() {
            open("TranslatePage")
            var img = grabImage(container)
            verify(Views.distinctColours(img, container.width, container.height) > 2, "the panel is not blank")
            img.save("prepare-panel.png")
        }
    }
}
