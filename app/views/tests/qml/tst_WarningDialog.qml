import QtQuick 2.12
import QtTest 1.12
import "../../../../resources/qml"

Item {
    id: root
    width: 640
    height: 400

    // "m_notification_service" as the program publishes it: two values with change signals, reached by `get`.
    QtObject {
        id: show
        property bool m_value: false
        signal valueChanged()
        function set(value) {
            if (m_value === value)
                return
            m_value = value
            valueChanged()
        }
    }
    QtObject {
        id: code
        property int m_value: 0
        signal valueChanged()
        function set(value) {
            if (m_value === value)
                return
            m_value = value
            valueChanged()
        }
    }
    QtObject {
        id: detail
        property string m_value: ""
        signal valueChanged()
    }
    QtObject {
        id: service
        function get(name) {
            return name === "m_notification_show" ? show : name === "m_notification_code" ? code
                 : name === "m_notification_detail" ? detail : null
        }
    }

    WarningDialog {
        id: dialog
        service: service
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

    // What a model's ShowWarning does: the detail (none here), the code, then the flag.
    function showWarning(value, text) {
        detail.m_value = text || ""
        code.set(value)
        show.set(true)
    }

    TestCase {
        name: "WarningDialog"
        when: windowShown

        function cleanup() {
            dialog.close()
            tryCompare(dialog, "visible", false)
            compare(show.m_value, false)
        }

        function test_each_code_shows_its_text_data() {
            return [
                { tag: "3", code: 3, text: "Something went wrong; could not create an output file." },
                { tag: "7", code: 7, text: "There are bad part(s) loaded on the platform. Please unload the bad part(s) to proceed" },
                { tag: "8", code: 8, text: "In order to continue this operation please make sure (visible) part(s) have been loaded on the platform" },
                { tag: "11", code: 11, text: "Please make sure the printer is connected before proceeding..." },
                { tag: "12", code: 12, text: "Please wait until the last initiated operation has finished before continuing." },
                { tag: "13", code: 13, text: "There are missing profile(s) in profile editor, create a profile to continue." },
                { tag: "14", code: 14, text: "Please wait for the current job to finish." },
                { tag: "15", code: 15, text: "There are parts outside of the platform." },
                { tag: "16", code: 16, text: "The saved profiles could not be read. They were kept in the Profiles folder under a new name, and the default profiles are used." }
            ]
        }

        function test_each_code_shows_its_text(data) {
            root.showWarning(data.code)
            tryCompare(dialog, "opened", true)
            compare(dialog.title, "Warning")
            compare(findChild(dialog.contentItem, "warningText").text, data.text)
        }

        function test_a_detail_shows_below_the_text() {
            root.showWarning(15, "Part \"tower\" is larger than the build volume: 280 mm tall, 45 mm more than the printer's 235 mm.")
            tryCompare(dialog, "opened", true)
            var shown = findChild(dialog.contentItem, "warningDetail")
            verify(shown.visible)
            compare(shown.text, "Part \"tower\" is larger than the build volume: 280 mm tall, 45 mm more than the printer's 235 mm.")
            var text = findChild(dialog.contentItem, "warningText")
            tryVerify(function() { return text.height > 0 && shown.y >= text.y + text.height }, 2000, "below the warning's text")
            dialog.close()
            tryCompare(dialog, "visible", false)
            root.showWarning(15)
            tryCompare(dialog, "opened", true)
            verify(!findChild(dialog.contentItem, "warningDetail").visible, "a warning alone shows no detail")
        }

        function test_a_second_warning_while_open_keeps_the_first_text() {
            root.showWarning(11)
            tryCompare(dialog, "opened", true)
            root.showWarning(14)
            wait(50)
            compare(findChild(dialog.contentItem, "warningText").text,
                    "Please make sure the printer is connected before proceeding...")
            dialog.close()
            tryCompare(dialog, "visible", false)
            compare(show.m_value, false, "closing acknowledges")
            // The same code again after closing opens the dialog again.
            root.showWarning(14)
            tryCompare(dialog, "opened", true)
            compare(findChild(dialog.contentItem, "warningText").text, "Please wait for the current job to finish.")
        }
    }
}
