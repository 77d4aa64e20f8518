import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// Nozzle calibration over "m_head_calibration_view_model": print the calibration blocks, then, once they
// have printed ("m_blocks_state" 2), choose for X and for Y the block in which the two nozzles line up and
// send both; a print that failed keeps the first step and says why ("m_calibration_message"), as the
// finish says what it stored. The automatic nozzle-height calibration where the printer has one. Also
// binds "m_printer_state". Each may be missing.
Item {
    id: calibration
    objectName: "calibrationNozzles"
    implicitWidth: 400
    implicitHeight: intro.height + layout.implicitHeight + 18

    readonly property int blocksPerAxis: 7
    readonly property var head: typeof m_head_calibration_view_model !== "undefined" ? m_head_calibration_view_model : null
    readonly property int printerState: typeof m_printer_state !== "undefined" ? m_printer_state.m_value : 1
    readonly property bool busy: printerState >= 5
    readonly property var showAuto: head ? head.get("m_show_auto_nozzle_height") : null
    readonly property var xIndex: head ? head.get("m_x_index") : null
    readonly property var yIndex: head ? head.get("m_y_index") : null
    readonly property var blocksState: head ? head.get("m_blocks_state") : null
    readonly property var messageNode: head ? head.get("m_calibration_message") : null
    // 0: nothing printed (or the print failed), 1: the blocks are printing, 2: they have printed and can be
    // chosen; as the program follows the print's job.
    readonly property int step: blocksState ? (blocksState.m_value === 1 || blocksState.m_value === 2 ? blocksState.m_value : 0) : 0
    readonly property bool failed: blocksState ? blocksState.m_value === 3 : false
    readonly property string message: messageNode && messageNode.m_value ? messageNode.m_value : ""

    function invoke(name) {
        var action = head ? head.get(name) : null
        if (action)
            action.Invoke()
    }
    function printParts() {
        invoke("m_print_calibration_parts")
    }
    function chooseBlock(axisNode, block) {
        if (axisNode && block >= 0 && block < blocksPerAxis)
            axisNode.m_value = block
    }

    // Outside the layout: wrapped text in a layout makes its height depend on itself.
    Label {
        id: intro
        x: 6
        y: 6
        width: parent.width - 12
        wrapMode: Text.WordWrap
        text: calibration.step < 2
              ? qsTr("Print the calibration blocks. When the print has finished, choose for each direction the block in which the lines of both nozzles meet.")
              : qsTr("Choose for X and for Y the block in which the lines of both nozzles meet, then finish.")
    }

    ColumnLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: intro.bottom
        anchors.margins: 6
        spacing: 6

        Button {
            objectName: "printCalibrationParts"
            Layout.fillWidth: true
            text: calibration.step === 1 ? qsTr("Printing calibration blocks…") : qsTr("Print calibration blocks")
            enabled: !calibration.busy && calibration.step !== 1
            onClicked: calibration.printParts()
        }
        // Why the blocks did not print, or what the finish stored.
        Label {
            objectName: "calibrationMessage"
            Layout.fillWidth: true
            visible: calibration.message.length > 0
            wrapMode: Text.WordWrap
            text: calibration.message
            color: calibration.failed || calibration.step !== 2 ? "#c92a2a" : palette.windowText
        }

        Repeater {
            model: [[qsTr("X direction"), "x"], [qsTr("Y direction"), "y"]]
            delegate: ColumnLayout {
                id: axisBlock
                readonly property string axisName: modelData[1]
                objectName: "blocks_" + modelData[1]
                visible: calibration.step === 2
                Layout.fillWidth: true
                readonly property var axisNode: modelData[1] === "x" ? calibration.xIndex : calibration.yIndex
                Label { text: modelData[0]; font.bold: true }
                Row {
                    spacing: 4
                    Repeater {
                        model: calibration.blocksPerAxis
                        delegate: Button {
                            objectName: "block_" + axisBlock.axisName + "_" + index
                            width: 48
                            height: 40
                            text: index + 1
                            highlighted: axisBlock.axisNode ? axisBlock.axisNode.m_value === index : false
                            onClicked: calibration.chooseBlock(axisBlock.axisNode, index)
                        }
                    }
                }
            }
        }

        Button {
            objectName: "finishCalibration"
            Layout.fillWidth: true
            visible: calibration.step === 2
            text: qsTr("Finish calibration")
            onClicked: calibration.invoke("m_finish_calibration")
        }
        Button {
            objectName: "autoNozzleHeight"
            Layout.fillWidth: true
            visible: calibration.showAuto ? calibration.showAuto.m_value : false
            enabled: !calibration.busy
            text: qsTr("Automatic nozzle height calibration")
            onClicked: calibration.invoke("m_auto_nozzle_height")
        }
    }
}
