import QtQuick 2.12
import QtQuick.Controls 2.12

// Why a print or a connect failed, or a connection ended, in the build processor's words (the printer
// halted with its own text, restarted, lost its connection, a line it kept refusing; the port not found, in
// use, no answer; heaters that may still be on): shown whenever the published text it watches
// ("m_print_failure", "m_connect_failure", "m_connection_failure") takes a text. A print the user stopped
// is not published there.
Dialog {
    id: dialog
    objectName: "printFailureDialog"

    // The published text property (or a stand-in with an `m_value`).
    property var failure: null
    property string heading: "The print failed"
    // Whether a printer that did not answer a connect gets the hint of what to check.
    property bool connectHints: false

    readonly property var selection: typeof m_printer_selection_view_model !== "undefined"
                                     ? m_printer_selection_view_model : null
    function _selectionValue(name, fallback) {
        var node = selection ? selection.get(name) : null
        return node ? node.m_value : fallback
    }
    // A printer that did not answer mostly runs another firmware or baud rate than its setting says: the
    // hint names the other firmware to try.
    function hintFor(text) {
        if (!connectHints || text.indexOf(" did not answer") < 0)
            return ""
        var firmwares = ["Marlin", "Repetier"]
        var index = _selectionValue("m_firmware_index", 0) === 1 ? 1 : 0
        var baud = _selectionValue("m_baudrate", 0)
        return qsTr("TrevBuilder talks to this printer as %1 at %2. If the printer runs %3, choose %3 as its firmware on the Printers page, then connect again; otherwise check its baud rate there.")
                .arg(firmwares[index]).arg(baud > 0 ? qsTr("%1 baud").arg(baud) : qsTr("the default baud rate"))
                .arg(firmwares[1 - index])
    }

    function _onFailureChanged() {
        var text = failure && failure.m_value !== undefined ? failure.m_value : ""
        if (text === "")
            return
        message.text = text
        hint.text = hintFor(text)
        open()
    }

    title: heading
    modal: true
    standardButtons: Dialog.Ok
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: parent
    width: Math.min(480, parent ? parent.width - 40 : 480)

    Column {
        width: parent.width
        spacing: 8
        Label {
            id: message
            objectName: "failureText"
            width: parent.width
            wrapMode: Text.Wrap
        }
        Label {
            id: hint
            objectName: "failureHint"
            width: parent.width
            visible: text !== ""
            wrapMode: Text.Wrap
        }
    }

    Connections {
        target: dialog.failure
        ignoreUnknownSignals: true
        function onValueChanged() { dialog._onFailureChanged() }
    }
}
