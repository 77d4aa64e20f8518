import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 1.4
import "Values"

// Which parts of the chosen file to import.
Window {
    id: dialog
    property url url
    readonly property bool machine: machineBox.checked
    readonly property bool printing: printingBox.checked
    signal importRequested(url url, bool machine, bool printing)

    title: "Profile editor"
    modality: Qt.ApplicationModal
    flags: Qt.Dialog
    width: 250
    height: 180
    minimumWidth: 250
    minimumHeight: 180
    color: Colors.windowBackground

    function open() { show(); requestActivate() }

    Column {
        anchors { fill: parent; margins: Dimensions.dialogColumnMargin }
        spacing: Dimensions.dialogRowSpacing
        Text { text: "Select the profiles to import"; font.pixelSize: Dimensions.fontSize }
        CheckBox { id: machineBox; objectName: "machineSettings"; text: "Machine settings"; checked: true }
        CheckBox { id: printingBox; objectName: "printingSettings"; text: "Printing settings"; checked: true }
    }
    Row {
        anchors { right: parent.right; bottom: parent.bottom; margins: Dimensions.dialogColumnMargin }
        spacing: Dimensions.dialogRowSpacing
        Button { objectName: "importCancel"; text: "Cancel"; onClicked: dialog.close() }
        Button {
            objectName: "importAccept"
            text: "Import"
            onClicked: {
                dialog.close()
                dialog.importRequested(dialog.url, machineBox.checked, printingBox.checked)
            }
        }
    }
}
