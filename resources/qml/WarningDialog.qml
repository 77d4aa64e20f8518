import QtQuick 2.12
import QtQuick.Controls 2.12

// The warning dialog over the notification service: when "m_notification_show" turns true it shows the text
// of "m_notification_code", with "m_notification_detail" below it when the warning has one; closing it
// writes false back. A code without a text is logged and, so that later
// warnings still reach the user, acknowledged at once without a dialog.
Dialog {
    id: dialog
    objectName: "warningDialog"

    // The published map "m_notification_service" (or a stand-in with the same `get`).
    property var service: null
    readonly property var _show: service ? service.get("m_notification_show") : null
    readonly property var _code: service ? service.get("m_notification_code") : null
    readonly property var _detail: service ? service.get("m_notification_detail") : null
    property int shownCode: 0

    readonly property var texts: ({
        3: "Something went wrong; could not create an output file.",
        7: "There are bad part(s) loaded on the platform. Please unload the bad part(s) to proceed",
        8: "In order to continue this operation please make sure (visible) part(s) have been loaded on the platform",
        11: "Please make sure the printer is connected before proceeding...",
        12: "Please wait until the last initiated operation has finished before continuing.",
        13: "There are missing profile(s) in profile editor, create a profile to continue.",
        14: "Please wait for the current job to finish.",
        15: "There are parts outside of the platform.",
        16: "The saved profiles could not be read. They were kept in the Profiles folder under a new name, and the default profiles are used."
    })

    // The text of a code, empty for codes without one.
    function textFor(code) {
        return texts.hasOwnProperty(code) ? texts[code] : ""
    }

    function _onShowChanged() {
        if (!_show || !_show.m_value)
            return
        var code = _code ? _code.m_value : 0
        var text = textFor(code)
        if (text === "") {
            console.warn("Unknown error code", code)
            _show.m_value = false
            return
        }
        shownCode = code
        message.text = text
        detail.text = _detail ? String(_detail.m_value) : ""
        open()
    }

    title: "Warning"
    modal: true
    standardButtons: Dialog.Ok
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: parent
    width: Math.min(480, parent ? parent.width - 40 : 480)
    // The texts may be laid out only after the dialog has opened, and an opened dialog keeps the height it
    // opened with unless it is bound to follow them.
    height: implicitHeight

    Column {
        width: parent.width
        spacing: 10
        Label {
            id: message
            objectName: "warningText"
            width: parent.width
            wrapMode: Text.Wrap
        }
        Label {
            id: detail
            objectName: "warningDetail"
            width: parent.width
            visible: text !== ""
            wrapMode: Text.Wrap
        }
    }

    onClosed: {
        if (_show && _show.m_value)
            _show.m_value = false
    }

    Connections {
        target: dialog._show
        ignoreUnknownSignals: true
        function onValueChanged() { dialog._onShowChanged() }
    }
    Component.onCompleted: _onShowChanged()
}
