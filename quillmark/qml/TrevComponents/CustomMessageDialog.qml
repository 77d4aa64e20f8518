import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 1.4

// A small modal window with a message and some of "Ok", "Cancel", "Yes", "No".
Window {
    id: dialog
    property alias text: message.text
    property alias wrapMode: message.wrapMode
    property var buttons: ["Ok"]
    signal accepted()
    signal rejected()
    signal yes()
    signal no()

    width: 300
    height: 110
    minimumWidth: 300
    minimumHeight: 110
    modality: Qt.ApplicationModal
    flags: Qt.Dialog
    color: "#f1f1f1"

    function open() { show(); requestActivate() }

    Text {
        id: message
        objectName: "messageText"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20 }
        wrapMode: Text.WordWrap
        font.pixelSize: 11
    }
    Row {
        anchors { right: parent.right; bottom: parent.bottom; margins: 20 }
        spacing: 10
        Repeater {
            model: dialog.buttons
            Button {
                objectName: "dialogButton_" + modelData
                text: modelData
                onClicked: {
                    dialog.close()
                    if (modelData === "Ok") dialog.accepted()
                    else if (modelData === "Cancel") dialog.rejected()
                    else if (modelData === "Yes") dialog.yes()
                    else dialog.no()
                }
            }
        }
    }
}
