import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// One heater of the printer controls: its reported temperature, its heater switch and its target (a
// slider and a spin box that write every change and follow the published value).
ColumnLayout {
    id: row
    spacing: 2

    property string label: ""
    // Published nodes of this heater ("m_current_temperature", "m_target_temperature", "m_heating_enabled").
    property var current: null
    property var target: null
    property var heating: null
    property int maximum: 275
    property bool connected: false
    // Whether the heater takes commands (connected and not halted).
    property bool canHeat: connected
    // A halted printer has switched its heaters off, whatever it reported before.
    property bool halted: false
    // Whether the temperature control is offered (a nozzle the printer does not have shows none).
    property bool available: true
    readonly property int shownTemperature: connected && current ? current.m_value : 0

    function writeTarget(value) {
        if (target && target.m_value !== value)
            target.m_value = value
    }

    RowLayout {
        Layout.fillWidth: true
        Label {
            text: row.label
            font.bold: true
            Layout.fillWidth: true
        }
        // A halted printer reports nothing more: its last report is no longer its temperature.
        Label {
            objectName: "currentTemperature"
            text: (row.halted ? "–" : row.shownTemperature) + " °C"
        }
        Switch {
            objectName: "heaterSwitch"
            text: qsTr("Heater")
            visible: row.available
            enabled: row.canHeat
            // Shows the published heater state: the user's last switch, then what the printer reports; a
            // printer that is not connected heats nothing the program knows of.
            checked: row.connected && !row.halted && row.heating ? row.heating.m_value : false
            onToggled: if (row.heating) row.heating.m_value = checked
        }
    }
    RowLayout {
        Layout.fillWidth: true
        visible: row.available
        // A halted printer takes no target until it is reset. The style draws a disabled slider as an
        // enabled one: faded, it shows that it takes nothing.
        Slider {
            id: slider
            objectName: "targetSlider"
            Layout.fillWidth: true
            enabled: !row.halted
            opacity: enabled ? 1 : 0.4
            from: 0
            to: row.maximum
            stepSize: 1
            value: row.target ? row.target.m_value : 0
            onMoved: row.writeTarget(Math.round(value))
        }
        SpinBox {
            objectName: "targetSpinBox"
            enabled: !row.halted
            from: 0
            to: row.maximum
            editable: true
            value: row.target ? row.target.m_value : 0
            onValueModified: row.writeTarget(value)
        }
    }
}
