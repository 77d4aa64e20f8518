import QtQuick 2.12
import QtTest 1.12
import "../../../../resources/qml"

Item {
    id: root
    width: 640
    height: 400

    // "m_print_failure" as the program publishes it: a text with a change signal.
    QtObject {
        id: failure
        property string m_value: ""
        signal valueChanged()
        function set(text) {
            m_value = text
            valueChanged()
        }
    }

    PrinterFailureDialog {
        id: dialog
        failure: failure
    }
    PrinterFailureDialog {
        id: connectDialog
        heading: "Could not connect to the printer"
        failure: QtObject { property string m_value: "" }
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
        name: "PrinterFailureDialog"
        when: windowShown

        function cleanup() {
            dialog.close()
            tryCompare(dialog, "visible", false)
        }

        function test_a_failure_shows_its_text() {
            failure.set("The printer stopped: Error:Printer halted. kill() called!")
            tryCompare(dialog, "opened", true)
            compare(dialog.title, "The print failed")
            compare(findChild(dialog.contentItem, "failureText").text,
                    "The printer stopped: Error:Printer halted. kill() called!")
            grabImage(root).save("print-failure-dialog.png")
            compare(connectDialog.visible, false, "only the dialog whose text changed")
        }

        function test_the_heading_names_what_failed() {
            compare(connectDialog.title, "Could not connect to the printer")
        }

        function test_the_emptied_text_shows_nothing() {
            failure.set("")
            wait(50)
            compare(dialog.visible, false)
        }

        function test_the_same_text_again_shows_again() {
            failure.set("The connection to the printer was lost.")
            tryCompare(dialog, "opened", true)
            dialog.close()
            tryCompare(dialog, "visible", false)
            failure.set("")
            failure.set("The connection to the printer was lost.")
            tryCompare(dialog, "opened", true)
        }
    }
}
