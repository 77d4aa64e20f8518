import QtQuick 2.12
import QtQuick.Controls 2.12

// Why a print failed, in the build processor's words (the printer halted with its own text, restarted, lost
// its connection, a line it kept refusing, a cancel): shown whenever "m_print_failure" takes a text.
Dialog {
    id: dialog
    objectName: "printFailureDialog"

    // The published property "m_print_failure" (or a stand-in with an `m_value`).
    property var failure: null

    function _onFailureChanged() {
        var text = failure && failure.m_value !== undefined ? failure.m_value : ""
        if (text === "")
            return
        message.text = text
        open()
    }

    title: "The print failed"
    modal: true
    standardButtons: Dialog.Ok
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: parent
    width: Math.min(480, parent ? parent.width - 40 : 480)

    Label {
        id: message
        objectName: "printFailureText"
        width: parent.width
        wrapMode: Text.Wrap
    }

    Connections {
        target: dialog.failure
        ignoreUnknownSignals: true
        function onValueChanged() { dialog._onFailureChanged() }
    }
}
