import QtQuick 2.12
import QtTest 1.12
import "../../../../resources/qml"

// The print page and the preview controls with none of the context properties they bind: as in another
// page's test, or before the C++ side has published them. Both load, show their defaults and write nothing.
Item {
    id: window
    width: 1000
    height: 800

    PrintPage {
        id: page
        width: 400
        height: parent.height
    }

    PreviewControls {
        id: controls
        x: 400
        width: 600
        height: parent.height
    }

    TestCase {
        name: "PrintViewsUnbound"
        when: windowShown

        function find(parent, name) {
            var item = findChild(parent, name)
            verify(item !== null, "no item " + name)
            return item
        }

        function test_print_page_defaults() {
            compare(page.printerState, 1, "a missing printer state reads as disconnected")
            verify(!page.previewActive)
            verify(find(page, "printButton").visible)
            verify(!find(page, "stopButton").visible)
            verify(!find(page, "updateMessage").visible)
            verify(findChild(page, "chooserBox") === null, "no choosers without profiles")
            compare(find(page, "printPreviewButton").text, "Print preview")
            mouseClick(find(page, "printPreviewButton"))
            mouseClick(find(page, "printButton"))
            verify(!page.exportTo("file:///tmp/part.gcode"), "no export without the view model")
        }

        function test_preview_controls_defaults() {
            compare(find(controls, "layerLabel").text, "Layer 0 / 0")
            compare(find(controls, "zLabel").text, "z = 0.00 mm")
            verify(!find(controls, "layerSlider").enabled)
            verify(!find(controls, "pathSlider").enabled)
            controls.forceActiveFocus()
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_End)
            compare(find(controls, "layerLabel").text, "Layer 0 / 0")
        }
    }
}
