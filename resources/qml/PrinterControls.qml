import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// The manual printer controls over "m_printer_control": the temperature plot, connection and port,
// nozzles and bed, fan, head moves and homing, and the emergency stop. Also binds
// "m_printer_selection_view_model", "m_printer_state", "m_printer_halted" and "m_temperature_history"; each
// may be missing. The controls scroll when the page is short; the halt note, the reason why controls are
// disabled and the emergency stop stay below them, in view.
Item {
    id: controls
    objectName: "printerControls"
    implicitWidth: 400
    implicitHeight: layout.implicitHeight + 12 + stopColumn.implicitHeight + 6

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
    readonly property bool halted: haltedText !== ""
    // The heaters and the fan take commands while the printer is connected and not halted; the head and
    // the filament only while no job moves them.
    readonly property bool canHeat: connected && !halted
    readonly property bool canMove: idleOrPaused && !halted
    // Why the controls that cannot act now are disabled; empty when all of them can.
    readonly property string blockedReason: {
        if (halted)
            return qsTr("The printer halted after an emergency stop and takes no commands. Reset it (switch it off and on), then disconnect and connect again.")
        if (printerState === 2)
            return qsTr("Connecting to the printer…")
        if (!connected)
            return qsTr("Connect to the printer to use these controls.")
        if (!idleOrPaused)
            return qsTr("A print is running: the head and the filament can be moved once it is paused.")
        return ""
    }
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
    // The page may be made after the last report: it shows that one at once.
    Component.onCompleted: showReportedFan()
    Connections {
        target: controls.fanCurrent
        ignoreUnknownSignals: true
        function onValueChanged() { controls.showReportedFan() }
        function onM_valueChanged() { controls.showReportedFan() }
    }

    Flickable {
        id: scroller
        objectName: "controlsScroll"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: stopColumn.top
        anchors.bottomMargin: 6
        // Room below the controls for the last stop of a scroll (stopRoom).
        contentHeight: layout.implicitHeight + 12 + stopRoom
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Shown whenever the controls hold more than they show, not only while they move.
        ScrollBar.vertical: ScrollBar {
            id: scrollBar
            objectName: "controlsScrollBar"
            policy: size < 1.0 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            onPressedChanged: {
                if (pressed)
                    scroller.movedFrom = scroller.contentY
                else
                    scroller.stopAtARow()
            }
        }

        // A scroll stops where a row begins, so that no sliver of a row shows at the top: at the top of a
        // control (or text, or drawing) that no other one straddles, with the gap above it that the first
        // row has at the top, at most.
        property real stopRoom: 0
        // The extents of the controls, texts and drawings below `item` in the content's coordinates.
        function extents(item, list) {
            for (var i = 0; i < item.children.length; ++i) {
                var child = item.children[i]
                if (!child.visible || child.height <= 0)
                    continue
                if (child.font !== undefined || child.children.length === 0) {
                    var rect = child.mapToItem(scroller.contentItem, 0, 0, child.width, child.height)
                    list.push({ top: rect.y, bottom: rect.y + rect.height })
                } else {
                    extents(child, list)
                }
            }
            return list
        }
        function stops() {
            var all = extents(layout, [])
            var result = [0]
            for (var i = 0; i < all.length; ++i) {
                var top = all[i].top
                var above = 0
                var straddled = false
                for (var j = 0; j < all.length; ++j) {
                    if (all[j].top < top - 0.5 && all[j].bottom > top + 0.5)
                        straddled = true
                    else if (all[j].bottom <= top + 0.5)
                        above = Math.max(above, all[j].bottom)
                }
                if (!straddled)
                    result.push(Math.max(above, top - layout.y))
            }
            return result.sort(function(a, b) { return a - b })
        }
        // Where the scroll began: it stops at the next row in its direction.
        property real movedFrom: 0
        function stopAtARow() {
            if (layout.implicitHeight + 12 <= height) {
                stopRoom = 0
                return
            }
            var tops = stops()
            var down = contentY > movedFrom
            var best = -1
            for (var i = 0; i < tops.length; ++i) {
                if (down && tops[i] >= contentY - 0.5) {
                    best = tops[i]
                    break
                }
                if (!down && tops[i] <= contentY + 0.5)
                    best = tops[i]
            }
            // Past the last row's top (a view lower than that row) the scroll stays where it ended.
            if (best < 0)
                return
            stopRoom = Math.max(0, best - (layout.implicitHeight + 12 - height))
            contentY = best
        }
        onMovementStarted: movedFrom = contentY
        onMovementEnded: stopAtARow()

        ColumnLayout {
            id: layout
            x: 6
            y: 6
            // Room for the scroll bar on the right whether or not it shows: the width must not hang on it.
            width: scroller.width - 6 - Math.max(6, scrollBar.implicitWidth)
            spacing: 8

            TemperaturePlot {
                objectName: "controlsPlot"
                Layout.fillWidth: true
                Layout.preferredHeight: 200
                history: typeof m_temperature_history !== "undefined" ? m_temperature_history : []
                connected: controls.connected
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
                    text: controls.printerState === 2 ? qsTr("Connecting…")
                          : controls.printerState === 3 ? qsTr("Disconnecting…")
                          : controls.connected ? qsTr("Disconnect") : qsTr("Connect")
                    // A connect or a disconnect under way is waited for.
                    enabled: controls.printerState !== 2 && controls.printerState !== 3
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
                        canHeat: controls.canHeat
                        halted: controls.halted
                        available: nozzleBlock.availableNode ? nozzleBlock.availableNode.m_value : false
                    }
                    RowLayout {
                        Label {
                            objectName: "filamentNote" + index
                            Layout.fillWidth: true
                            text: controls.canMove && nozzleBlock.shownTemperature <= 150
                                  ? qsTr("Filament (above 150 °C)") : qsTr("Filament")
                            elide: Text.ElideRight
                        }
                        Button {
                            objectName: "filamentIn" + index
                            text: qsTr("Retract")
                            enabled: controls.canMove && nozzleBlock.shownTemperature > 150
                            autoRepeat: true
                            autoRepeatDelay: 600
                            autoRepeatInterval: 600
                            onClicked: controls.invoke(["m_nozzles", index, "m_action_in"])
                        }
                        Button {
                            objectName: "filamentOut" + index
                            text: qsTr("Extrude")
                            enabled: controls.canMove && nozzleBlock.shownTemperature > 150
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
                canHeat: controls.canHeat
                halted: controls.halted
            }

            RowLayout {
                Layout.fillWidth: true
                Label { text: qsTr("Fan"); font.bold: true }
                Switch {
                    id: fanSwitch
                    objectName: "fanSwitch"
                    enabled: controls.canHeat
                    // The style draws a disabled switch that is on, and a disabled slider, as enabled ones:
                    // faded, they show that the fan takes no commands (after a halt it may still run).
                    opacity: enabled ? 1 : 0.4
                    onToggled: controls.writeFanTarget(checked ? Math.round(fanSlider.value) : 0)
                }
                Slider {
                    id: fanSlider
                    objectName: "fanSlider"
                    Layout.fillWidth: true
                    enabled: controls.canHeat
                    opacity: fanSwitch.opacity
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
                // The speed the fan runs at; while it is off, the slider keeps the speed switching it on sets.
                Label {
                    objectName: "fanSpeedText"
                    text: fanSwitch.checked ? Math.round(fanSlider.value) + " %" : qsTr("off")
                }
            }

            // Head moves: the X and Y pad and the Z column, turned round for printers whose home is inverted.
            Item {
                objectName: "headControl"
                Layout.fillWidth: true
                Layout.preferredHeight: 170
                enabled: controls.canMove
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
        }
    }

    ColumnLayout {
        id: stopColumn
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 6
        spacing: 4

        Label {
            objectName: "haltedNote"
            Layout.fillWidth: true
            visible: controls.halted
            text: controls.haltedText
            color: "#c92a2a"
            font.bold: true
            wrapMode: Text.Wrap
        }
        // Why controls above are disabled, in view with the stop.
        Label {
            objectName: "blockedNote"
            Layout.fillWidth: true
            visible: text !== ""
            text: controls.blockedReason
            color: controls.halted ? "#c92a2a" : controls.printerState === 2 ? "#005a9e" : "#555555"
            wrapMode: Text.Wrap
        }

        // Always offered: it is sent whatever the printer is doing.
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
