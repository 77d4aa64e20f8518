import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// Platform calibration over "m_platform_calibration_view_model": the calibration points on a scheme of
// the platform (sized from "m_printer_selection_view_model"), stepped through one by one while the user
// sets the levelling screws; the platform moves by the offset, the Z arrows and home-Z of
// "m_printer_control", and the automatic bed levelling where the printer has one. Each may be missing.
Item {
    id: calibration
    objectName: "calibrationPlatform"
    implicitWidth: 400
    implicitHeight: intro.height + layout.implicitHeight + 18

    readonly property var platform: typeof m_platform_calibration_view_model !== "undefined"
                                    ? m_platform_calibration_view_model : null
    readonly property var selection: typeof m_printer_selection_view_model !== "undefined"
                                     ? m_printer_selection_view_model : null
    readonly property var control: typeof m_printer_control !== "undefined" ? m_printer_control : null
    readonly property var settingsList: platform ? platform.get("m_settings_list") : null
    readonly property var points: settingsList && settingsList.m_list ? settingsList.m_list : []
    readonly property var offset: platform ? platform.get("m_offset") : null
    readonly property var showAuto: platform ? platform.get("m_show_auto_bed_leveling") : null
    readonly property real platformX: Math.max(1, selectionValue("m_x_size", 1))
    readonly property real platformY: Math.max(1, selectionValue("m_y_size", 1))
    // The point the head was last sent to, -1 before the first.
    property int current: -1
    // Only the first point can be chosen until it has been chosen once.
    property bool firstChosen: false

    onPointsChanged: {
        current = -1
        firstChosen = false
    }

    function selectionValue(name, fallback) {
        var n = selection ? selection.get(name) : null
        return n ? n.m_value : fallback
    }
    // A published real (its text in the user's locale) as a number.
    function realValue(node) {
        if (!node)
            return 0
        var text = String(node.m_value)
        try {
            return Number.fromLocaleString(Qt.locale(), text)
        } catch (e) {
            var value = parseFloat(text.replace(",", "."))
            return isNaN(value) ? 0 : value
        }
    }
    function choose(index) {
        if (index < 0 || index >= points.length || (index > 0 && !firstChosen))
            return
        current = index
        if (index === 0)
            firstChosen = true
        var select = points[index].get("m_select")
        if (select)
            select.Invoke()
    }
    function invokeOn(map, name) {
        var action = map ? map.get(name) : null
        if (action)
            action.Invoke()
    }
    function zAxis() {
        var head = control ? control.get("m_printer_head") : null
        return head && head.m_list && head.m_list.length > 2 ? head.m_list[2] : null
    }
    function moveZ(step) {
        var axis = zAxis()
        if (!axis)
            return
        var distance = axis.get("m_distance")
        if (distance)
            distance.m_value = Math.abs(step)
        invokeOn(axis, step < 0 ? "m_action_decrease" : "m_action_increase")
    }

    // Outside the layout: wrapped text in a layout makes its height depend on itself.
    Label {
        id: intro
        x: 6
        y: 6
        width: parent.width - 12
        wrapMode: Text.WordWrap
        text: qsTr("Choose each point in turn and turn the levelling screws until a sheet of paper just slides between nozzle and platform.")
    }

    ColumnLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: intro.bottom
        anchors.margins: 6
        spacing: 6


        // The platform seen from above, origin at the front left.
        Rectangle {
            id: scheme
            objectName: "platformScheme"
            Layout.alignment: Qt.AlignHCenter
            readonly property real scale: Math.min(360 / calibration.platformX, 220 / calibration.platformY)
            Layout.preferredWidth: calibration.platformX * scale
            Layout.preferredHeight: calibration.platformY * scale
            color: "#e9ecef"
            border.color: "#868e96"

            Repeater {
                model: calibration.points.length
                delegate: RoundButton {
                    objectName: "point_" + index
                    width: 30
                    height: 30
                    x: Math.max(0, Math.min(scheme.width, calibration.realValue(calibration.points[index].get("m_x")) * scheme.scale)) - width / 2
                    y: scheme.height - Math.max(0, Math.min(scheme.height, calibration.realValue(calibration.points[index].get("m_y")) * scheme.scale)) - height / 2
                    text: index + 1
                    enabled: index === 0 || calibration.firstChosen
                    highlighted: index === calibration.current
                    onClicked: calibration.choose(index)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Button {
                objectName: "previousPoint"
                text: qsTr("Previous")
                enabled: calibration.firstChosen && calibration.current > 0
                onClicked: calibration.choose(calibration.current - 1)
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: calibration.current < 0 ? qsTr("No point chosen")
                                              : qsTr("Point %1 of %2").arg(calibration.current + 1).arg(calibration.points.length)
            }
            Button {
                objectName: "nextPoint"
                text: qsTr("Next")
                enabled: calibration.current < calibration.points.length - 1
                onClicked: calibration.choose(calibration.current + 1)
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Label { text: qsTr("Offset (mm)") }
            TextField {
                objectName: "offsetField"
                Layout.preferredWidth: 80
                text: calibration.offset ? calibration.offset.m_value : ""
                onTextEdited: if (calibration.offset) calibration.offset.m_value = text
            }
            Button {
                objectName: "platformUp"
                text: qsTr("Platform up")
                onClicked: calibration.invokeOn(calibration.platform, "m_move_platform_up")
            }
            Button {
                objectName: "platformDown"
                text: qsTr("Platform down")
                onClicked: calibration.invokeOn(calibration.platform, "m_move_platform_down")
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Label { text: qsTr("Z"); font.bold: true }
            Repeater {
                model: [[10, "▲▲"], [1, "▲"], [-1, "▼"], [-10, "▼▼"]]
                delegate: Button {
                    objectName: "calibrationZ" + modelData[0]
                    text: modelData[1]
                    Layout.preferredWidth: 44
                    onClicked: calibration.moveZ(modelData[0])
                }
            }
            Button {
                objectName: "calibrationHomeZ"
                text: qsTr("Home Z")
                onClicked: calibration.invokeOn(calibration.zAxis(), "m_action_home")
            }
        }

        Button {
            objectName: "autoBedLeveling"
            Layout.fillWidth: true
            visible: calibration.showAuto ? calibration.showAuto.m_value : false
            text: qsTr("Automatic bed levelling")
            onClicked: calibration.invokeOn(calibration.platform, "m_auto_bed_leveling")
        }
    }
}
