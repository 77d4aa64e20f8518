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
        connectHints: true
        failure: connectFailure
    }
    QtObject {
        id: connectFailure
        property string m_value: ""
        signal valueChanged()
        function set(text) {
            m_value = text
            valueChanged()
        }
    }
    // The selected printer's firmware and baud rate, as the printer selection publishes them.
    QtObject {
        id: m_printer_selection_view_model
        property var values: ({ "m_firmware_index": 1, "m_baudrate": 115200 })
        function get(name) { return values[name] === undefined ? null : { m_value: values[name] } }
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
            connectDialog.close()
            tryCompare(connectDialog, "visible", false)
            connectFailure.set("")
        }

        // A printer that did not answer mostly runs the other firmware: the hint names it.
        function test_a_connect_without_an_answer_names_the_other_firmware_data() {
            return [
                { tag: "set to Repetier", index: 1, baud: 115200, told: "as Repetier at 115200 baud", other: "Marlin" },
                { tag: "set to Marlin", index: 0, baud: 250000, told: "as Marlin at 250000 baud", other: "Repetier" },
                { tag: "no firmware given", index: -1, baud: 0, told: "as Marlin at the default baud rate", other: "Repetier" }
            ]
        }
        function test_a_connect_without_an_answer_names_the_other_firmware(data) {
            m_printer_selection_view_model.values = { "m_firmware_index": data.index, "m_baudrate": data.baud }
            connectFailure.set("The printer on /dev/ttyACM0 did not answer.")
            tryCompare(connectDialog, "opened", true)
            var hint = findChild(connectDialog.contentItem, "failureHint").text
            verify(hint.indexOf("TrevBuilder talks to this printer " + data.told + ".") === 0, hint)
            verify(hint.indexOf("If the printer runs " + data.other + ", choose " + data.other
                                + " as its firmware on the Printers page, then connect again") > 0, hint)
            if (data.index === 1)
                grabImage(root).save("connect-failure-dialog.png")
        }

        function test_a_connect_refused_for_another_reason_has_no_hint() {
            connectFailure.set("The port /dev/ttyACM0 is in use by another program.")
            tryCompare(connectDialog, "opened", true)
            compare(findChild(connectDialog.contentItem, "failureHint").visible, false)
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

        // A print that failed on a printer that stopped answering gets no connect hint.
        function test_a_print_failure_has_no_connect_hint() {
            failure.set("The printer on /dev/ttyACM0 did not answer.")
            tryCompare(dialog, "opened", true)
            compare(findChild(dialog.contentItem, "failureHint").visible, false)
        }

        function test_escape_closes_the_dialog() {
            failure.set("The connection to the printer was lost.")
            tryCompare(dialog, "opened", true)
            dialog.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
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
