import QtQuick 2.12
import QtQuick.Controls 2.12

// Why a print or a connect failed, in the build processor's words (the printer halted with its own text,
// restarted, lost its connection, a line it kept refusing; the port not found, in use, no answer): shown
// whenever the published text it watches ("m_print_failure", "m_connect_failure") takes a text. A print the
// user stopped is not published there.
Dialog {
    id: dialog
    objectName: "printFailureDialog"

    // The published text property (or a stand-in with an `m_value`).
    property var failure: null
    property string heading: "The print failed"

    function _onFailureChanged() {
        var text = failure && failure.m_value !== undefined ? failure.m_value : ""
        if (text === "")
            return
        message.text = text
        open()
    }

    title: heading
    modal: true
    standardButtons: Dialog.Ok
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: parent
    width: Math.min(480, parent ? parent.width - 40 : 480)

    Label {
        id: message
        objectName: "failureText"
        width: parent.width
        wrapMode: Text.Wrap
    }

    Connections {
        target: dialog.failure
        ignoreUnknownSignals: true
        function onValueChanged() { dialog._onFailureChanged() }
    }
}
