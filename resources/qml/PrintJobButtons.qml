import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// Print, pause, resume and stop, offered by the printer state (1 disconnected, 2 connecting,
// 3 disconnecting, 4 idle, 5 starting, 6 generating, 7 printing, 8 pausing, 9 paused, 10 resuming).
// Printing is offered whenever no job runs; the C++ side refuses it with a warning while no printer is
// connected. Stop ends every running build-processor job, also while it is still generating.
RowLayout {
    id: buttons
    spacing: 6

    property int printerState: 1
    // A halted printer takes no job until it is reset and connected again.
    property bool halted: false
    // Runs the named action of the build parameter map.
    signal invoke(string action)

    readonly property bool jobRunning: printerState >= 5 && printerState <= 10

    Button {
        objectName: "printButton"
        Layout.fillWidth: true
        text: qsTr("Print")
        visible: !buttons.jobRunning
        enabled: !buttons.halted
        onClicked: buttons.invoke("m_start_printing")
    }
    Button {
        objectName: "pauseButton"
        Layout.fillWidth: true
        text: buttons.printerState === 8 ? qsTr("Pausing…") : qsTr("Pause")
        visible: buttons.printerState >= 6 && buttons.printerState <= 8
        enabled: buttons.printerState === 6 || buttons.printerState === 7
        onClicked: buttons.invoke("m_pause_printing")
    }
    Button {
        objectName: "resumeButton"
        Layout.fillWidth: true
        text: buttons.printerState === 10 ? qsTr("Resuming…") : qsTr("Resume")
        visible: buttons.printerState === 9 || buttons.printerState === 10
        enabled: buttons.printerState === 9
        onClicked: buttons.invoke("m_resume_printing")
    }
    Button {
        objectName: "stopButton"
        Layout.fillWidth: true
        text: qsTr("Stop")
        visible: buttons.jobRunning
        onClicked: buttons.invoke("m_stop_printing")
    }
}
