import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import "PrintFigures.js" as PrintFigures

// The print that runs, or ran last, over the map "m_print_job": what it does ("Printing", "Paused", the
// heater a heating wait holds it for, ...) with the share of that stage done and a bar, the time and the
// filament it has left, and how it ended: finished, failed, stopped by the user or halted by an emergency stop.
ColumnLayout {
    id: progress
    objectName: "printProgress"
    spacing: 4

    // "m_print_job" (or a stand-in with the same `get`).
    property var job: null

    function _value(name, fallback) {
        var node = job ? job.get(name) : null
        return node ? node.m_value : fallback
    }
    readonly property bool active: _value("m_active", false)
    readonly property string stage: _value("m_stage", "")
    readonly property real share: Math.max(0, Math.min(1, _value("m_share", _value("m_progress", 0))))
    readonly property string result: _value("m_result", "")
    readonly property bool failed: _value("m_failed", false)
    // "stopped" (the user's Stop), "stopped at the printer" (the printer's own cancel), "halted" (an
    // emergency stop) or "".
    readonly property string ending: _value("m_ending", "")

    function resultText() {
        if (ending === "stopped")
            return qsTr("Print stopped as you asked.")
        if (ending === "stopped at the printer")
            return qsTr("Print stopped at the printer.")
        if (ending === "halted")
            return qsTr("Print halted by the emergency stop.")
        return failed ? qsTr("Print failed: %1").arg(result) : qsTr("Print finished: %1").arg(result)
    }

    visible: active || result !== ""

    // What it does and how far it is, over the bar: a long stage ("Heating nozzle 1: 111 / 190 °C, then
    // pausing") is read whole.
    Label {
        objectName: "printStage"
        visible: progress.active
        Layout.fillWidth: true
        text: (progress.stage !== "" ? progress.stage : qsTr("Starting…")) + " · " + Math.floor(progress.share * 100) + " %"
        font.bold: true
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        // A pause is what the user must not miss.
        color: progress.stage === "Paused" ? "#b35c00" : palette.windowText
    }
    ProgressBar {
        objectName: "printProgressBar"
        visible: progress.active
        Layout.fillWidth: true
        from: 0
        to: 1
        value: progress.share
    }
    Label {
        objectName: "printRemaining"
        visible: progress.active && text !== ""
        Layout.fillWidth: true
        text: PrintFigures.remaining(progress._value("m_time_left", -1), progress._value("m_filament_left", -1))
        color: "#455a64"
        elide: Text.ElideRight
    }
    Label {
        objectName: "printResult"
        visible: !progress.active && progress.result !== ""
        Layout.fillWidth: true
        text: progress.resultText()
        color: progress.ending === "halted" ? "#b35c00"
             : progress.ending === "stopped" || progress.ending === "stopped at the printer" ? "#455a64"
             : progress.failed ? "#c0392b" : "#2e7d32"
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
    }
}
