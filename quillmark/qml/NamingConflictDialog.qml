import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 1.4
import "Values"

// What to do with imported profiles whose names are taken; the choice is kept.
Window {
    id: dialog
    property int option: 0
    signal importRequested(int option)

    title: "Profile editor"
    modality: Qt.ApplicationModal
    flags: Qt.Dialog
    width: 250
    height: 180
    minimumWidth: 250
    minimumHeight: 180
    color: Colors.windowBackground

    function open() { show(); requestActivate() }

    ExclusiveGroup { id: choices }
    Column {
        anchors { fill: parent; margins: Dimensions.dialogColumnMargin }
        spacing: Dimensions.dialogRowSpacing
        Text { text: "Naming conflict(s) for profiles"; font.pixelSize: Dimensions.fontSize }
        RadioButton {
            objectName: "keepBoth"; text: "Import and keep both"; exclusiveGroup: choices
            checked: dialog.option === 0; onCheckedChanged: if (checked) dialog.option = 0
        }
        RadioButton {
            objectName: "replace"; text: "Import and replace"; exclusiveGroup: choices
            checked: dialog.option === 1; onCheckedChanged: if (checked) dialog.option = 1
        }
        RadioButton {
            objectName: "dontImport"; text: "Don't import"; exclusiveGroup: choices
            checked: dialog.option === 2; onCheckedChanged: if (checked) dialog.option = 2
        }
    }
    Row {
        anchors { right: parent.right; bottom: parent.bottom; margins: Dimensions.dialogColumnMargin }
        spacing: Dimensions.dialogRowSpacing
        Button { objectName: "conflictCancel"; text: "Cancel"; onClicked: dialog.close() }
        Button {
            objectName: "conflictOk"
            text: "Ok"
            onClicked: {
                dialog.close()
                dialog.importRequested(dialog.option)
            }
        }
    }
}
