import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// The manual printer controls over "m_printer_control": the temperature plot, connection and port,
// nozzles and bed, fan, head moves and homing, and the emergency stop. Also binds
// "m_printer_selection_view_model", "m_printer_state", "m_printer_halted" and "m_temperature_history"; each
// may be missing.
Item {
    id: controls
    objectName: "printerControls"
    implicitWidth: 400
    implicitHeight: layout.implicitHeight + 12

    readonly property var control: typeof m_printer_control !== "undefined" ? m_printer_control : null
    readonly property var selection: typeof m_printer_selection_view_model !== "undefined"
                                     ? m_printer_selection_view_model : null
    readonly property int printerState: typeof m_printer_state !== "undefined" ? m_printer_state.m_value : 1
    readonly property bool connected: printerState >= 4
    readonly property bool jobRunning: printerState >= 5
    readonly property bool idleOrPaused: printerState === 4 || printerState === 9
    // "halted: reset the printer" after an emergency stop, until the printer is disconnected.
    readonly property string haltedText: typeof m_printer_halted !== "undefined" && m_printer_halted.m_value
                                         ? m_printer_halted.m_value : ""
    readonly property int nozzleCount: selectionValue("m_nozzles", 0)
    readonly property bool switchNozzles: selectionValue("m_switch_nozzles", false)

    // A published node below "m_printer_control": map names, or numbers for list entries.
    function node(path) {
        var n = control
        for (var i = 0; i < path.length && n; ++i)
            n = typeof path[i] === "number" ? (n.m_list ? n.m_list[path[i]] : null) : n.get(path[i])
        return n ? n : null
    }
    function selectionValue(name, fallback) {
        var n = selection ? selection.get(name) : null
        return n ? n.m_value : fallback
    }
    function invoke(path) {
        var action = node(path)
        if (action)
            action.Invoke()
    }
    function nozzleLabel(index) {
        if (nozzleCount < 2) {
            var name = node(["m_nozzles", index, "m_name"])
            return name ? name.m_value : qsTr("Nozzle %1").arg(index + 1)
        }
        var left = switchNozzles ? index === 1 : index === 0
        return (left ? qsTr("Left Nozzle (%1)") : qsTr("Right Nozzle (%1)")).arg(index + 1)
    }
    // One step of the head: the step size goes into the axis's distance, then its action runs.
    function moveHead(axis, step) {
        var distance = node(["m_printer_head", axis, "m_distance"])
        if (distance)
            distance.m_value = Math.abs(step)
        invoke(["m_printer_head", axis, step < 0 ? "m_action_decrease" : "m_action_increase"])
    }

    // Fan: the switch and slider follow reports while the slider is not held.
    readonly property var fanCurrent: node(["m_fan_current_speed"])
    function showReportedFan() {
        if (!fanCurrent || fanSlider.pressed)
            return
        if (fanCurrent.m_value === 0) {
            fanSwitch.checked = false
        } else {
            fanSwitch.checked = true
            fanSlider.value = fanCurrent.m_value
        }
    }
    function writeFanTarget(value) {
        var target = node(["m_fan_target_speed"])
        if (target)
            target.m_value = value
    }
    onFanCurrentChanged: showReportedFan()
    Connections {
        target: controls.fanCurrent
        ignoreUnknownSignals: true
        function onValueChanged() { controls.showReportedFan() }
        function onM_valueChanged() { controls.showReportedFan() }
    }

    ColumnLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 6
        spacing: 8

        TemperaturePlot {
            objectName: "controlsPlot"
            Layout.fillWidth: true
            Layout.preferredHeight: 200
            history: typeof m_temperature_history !== "undefined" ? m_temperature_history : []
        }

        // Port and connection, for printers driven over their serial port.
        RowLayout {
            objectName: "connectionRow"
            Layout.fillWidth: true
            visible: controls.selectionValue("m_direct_communication", false)
            ComboBox {
                id: ports
                objectName: "portsCombo"
                Layout.fillWidth: true
                readonly property var option: controls.node(["m_ports"])
                model: option ? option.m_list : []
                currentIndex: option ? option.m_selected_index : -1
                enabled: !controls.jobRunning
                onActivated: if (option) option.m_selected_index = index
            }
            Button {
                objectName: "refreshPortsButton"
                text: qsTr("Refresh")
                onClicked: controls.invoke(["m_refresh_ports_list"])
            }
            Button {
                objectName: "connectButton"
                text: controls.connected ? qsTr("Disconnect") : qsTr("Connect")
                onClicked: controls.invoke([controls.connected ? "m_printer_disconnect" : "m_printer_connect"])
            }
        }

        Repeater {
            model: 2
            delegate: ColumnLayout {
                id: nozzleBlock
                objectName: "nozzle" + index
                Layout.fillWidth: true
                visible: index < controls.nozzleCount
                readonly property var availableNode: controls.node(["m_nozzles", index, "m_is_available"])
                readonly property var currentNode: controls.node(["m_nozzles", index, "m_current_temperature"])
                readonly property int shownTemperature: controls.connected && currentNode ? currentNode.m_value : 0
                PrinterTemperatureRow {
                    Layout.fillWidth: true
                    label: controls.nozzleLabel(index)
                    current: nozzleBlock.currentNode
                    target: controls.node(["m_nozzles", index, "m_target_temperature"])
                    heating: controls.node(["m_nozzles", index, "m_heating_enabled"])
                    maximum: 275
                    connected: controls.connected
                    available: nozzleBlock.availableNode ? nozzleBlock.availableNode.m_value : false
                }
                RowLayout {
                    Label { text: qsTr("Filament"); Layout.fillWidth: true }
                    Button {
                        objectName: "filamentIn" + index
                        text: qsTr("Retract")
                        enabled: controls.idleOrPaused && nozzleBlock.shownTemperature > 150
                        autoRepeat: true
                        autoRepeatDelay: 600
                        autoRepeatInterval: 600
                        onClicked: controls.invoke(["m_nozzles", index, "m_action_in"])
                    }
                    Button {
                        objectName: "filamentOut" + index
                        text: qsTr("Extrude")
                        enabled: controls.idleOrPaused && nozzleBlock.shownTemperature > 150
                        autoRepeat: true
                        autoRepeatDelay: 600
                        autoRepeatInterval: 600
                        onClicked: controls.invoke(["m_nozzles", index, "m_action_out"])
                    }
                }
            }
        }

        PrinterTemperatureRow {
            objectName: "bedRow"
            Layout.fillWidth: true
            label: qsTr("Platform bed")
            current: controls.node(["m_platform_bed", "m_current_temperature"])
            target: controls.node(["m_platform_bed", "m_target_temperature"])
            heating: controls.node(["m_platform_bed", "m_heating_enabled"])
            maximum: 150
            connected: controls.connected
        }

        RowLayout {
            Layout.fillWidth: true
            Label { text: qsTr("Fan"); font.bold: true }
            Switch {
                id: fanSwitch
                objectName: "fanSwitch"
                onToggled: controls.writeFanTarget(checked ? Math.round(fanSlider.value) : 0)
            }
            Slider {
                id: fanSlider
                objectName: "fanSlider"
                Layout.fillWidth: true
                from: 0
                to: 100
                stepSize: 1
                onPressedChanged: {
                    if (pressed || !fanSwitch.checked)
                        return
                    var value = Math.round(fanSlider.value)
                    if (!controls.fanCurrent || value !== controls.fanCurrent.m_value)
                        controls.writeFanTarget(value)
                }
            }
            Label { text: Math.round(fanSlider.value) + " %" }
        }

        // Head moves: the X and Y pad and the Z column, turned round for printers whose home is inverted.
        Item {
            objectName: "headControl"
            Layout.fillWidth: true
            Layout.preferredHeight: 170
            enabled: controls.idleOrPaused
            rotation: controls.selectionValue("m_invert_home_position", false) ? 180 : 0

            Grid {
                id: pad
                anchors.verticalCenter: parent.verticalCenter
                x: 20
                columns: 5
                spacing: 2
                Repeater {
                    // One cell per place of a 5 x 5 grid; axis -1 is an empty cell, step 0 the home button.
                    model: [
                        [-1, 0, ""], [-1, 0, ""], [1, 10, "▲▲"], [-1, 0, ""], [-1, 0, ""],
                        [-1, 0, ""], [-1, 0, ""], [1, 1, "▲"], [-1, 0, ""], [-1, 0, ""],
                        [0, -10, "◀◀"], [0, -1, "◀"], [3, 0, "⌂"], [0, 1, "▶"], [0, 10, "▶▶"],
                        [-1, 0, ""], [-1, 0, ""], [1, -1, "▼"], [-1, 0, ""], [-1, 0, ""],
                        [-1, 0, ""], [-1, 0, ""], [1, -10, "▼▼"], [-1, 0, ""], [-1, 0, ""]
                    ]
                    delegate: Item {
                        width: 30
                        height: 30
                        Button {
                            anchors.fill: parent
                            visible: modelData[0] >= 0
                            objectName: modelData[0] === 3 ? "homeAll"
                                        : "move" + "XYZ"[Math.max(0, modelData[0])] + modelData[1]
                            text: modelData[2]
                            padding: 0
                            onClicked: modelData[0] === 3 ? controls.invoke(["m_action_send_all_home"])
                                                          : controls.moveHead(modelData[0], modelData[1])
                        }
                    }
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: pad.right
                anchors.leftMargin: 40
                spacing: 2
                Repeater {
                    model: [[10, "▲▲"], [1, "▲"], [0, "Z⌂"], [-1, "▼"], [-10, "▼▼"]]
                    delegate: Button {
                        width: 40
                        height: 30
                        padding: 0
                        objectName: modelData[0] === 0 ? "homeZ" : "moveZ" + modelData[0]
                        text: modelData[1]
                        onClicked: modelData[0] === 0 ? controls.invoke(["m_printer_head", 2, "m_action_home"])
                                                      : controls.moveHead(2, modelData[0])
                    }
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: 10
                spacing: 4
                Button {
                    objectName: "homeX"
                    text: qsTr("Home X")
                    onClicked: controls.invoke(["m_printer_head", 0, "m_action_home"])
                }
                Button {
                    objectName: "homeY"
                    text: qsTr("Home Y")
                    onClicked: controls.invoke(["m_printer_head", 1, "m_action_home"])
                }
            }
        }

        Label {
            objectName: "haltedNote"
            Layout.fillWidth: true
            visible: controls.haltedText !== ""
            text: controls.haltedText
            color: "#c92a2a"
            font.bold: true
            wrapMode: Text.Wrap
        }

        Button {
            objectName: "emergencyStop"
            Layout.fillWidth: true
            text: qsTr("Emergency stop")
            palette.button: "#c92a2a"
            palette.buttonText: "white"
            onClicked: controls.invoke(["m_action_emergency_stop"])
        }
    }
}
