import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 1.4
import "Values"

// Which groups and profiles an export writes.
Window {
    id: dialog
    property var database: null
    property var groups: []
    property int selectedGroup: 0
    readonly property var group: selectedGroup >= 0 && selectedGroup < groups.length ? groups[selectedGroup] : null
    signal cancelled()
    signal exportRequested()

    title: "Profile editor"
    modality: Qt.ApplicationModal
    flags: Qt.Dialog
    width: 420
    height: 280
    minimumWidth: 420
    minimumHeight: 280
    color: Colors.windowBackground

    function open() { show(); requestActivate() }
    function takeGroups() {
        var selection = database ? database.mp_export_data : null
        groups = selection ? selection.m_children : []
        if (selectedGroup >= groups.length)
            selectedGroup = 0
    }

    Connections {
        target: dialog.database
        function onExportChanged() {
            dialog.takeGroups()
            var selection = dialog.database ? dialog.database.mp_export_data : null
            if (!selection && dialog.visible)
                dialog.close()
        }
    }
    onVisibleChanged: if (visible) { selectedGroup = 0; takeGroups() }

    Column {
        id: texts
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Dimensions.dialogColumnMargin }
        spacing: Dimensions.dialogRowMargin
        Text { text: "Select the profiles to export."; font.pixelSize: Dimensions.fontSize; font.bold: true }
        Text {
            width: parent.width
            text: "Select the profile types and profile instances you would like to export."
            wrapMode: Text.WordWrap
            font.pixelSize: Dimensions.fontSize
        }
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; top: texts.bottom; bottom: buttons.top; margins: Dimensions.dialogColumnMargin }
        color: "#ffffff"
        border.color: Colors.listBorder
        Row {
            anchors { fill: parent; margins: 1 }
            ListView {
                id: groupList
                width: parent.width / 2
                height: parent.height
                clip: true
                model: dialog.groups
                delegate: Rectangle {
                    objectName: "exportGroup_" + index
                    width: groupList.width
                    height: Dimensions.dialogListItemHeight
                    color: groupMouse.containsMouse ? Colors.hoveredRow : (index === dialog.selectedGroup ? Colors.selectedRow : "transparent")
                    MouseArea { id: groupMouse; anchors.fill: parent; hoverEnabled: true; onClicked: dialog.selectedGroup = index }
                    CheckBox {
                        anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
                        text: modelData.m_name
                        checked: modelData.m_export
                        onClicked: { dialog.selectedGroup = index; modelData.m_export = checked }
                    }
                }
            }
            Rectangle { width: 1; height: parent.height; color: Colors.listBorder }
            Item {
                width: parent.width / 2 - 1
                height: parent.height
                ListView {
                    id: profileList
                    anchors.fill: parent
                    clip: true
                    model: dialog.group && !dialog.group.m_single ? dialog.group.m_children : []
                    delegate: Item {
                        width: profileList.width
                        height: Dimensions.dialogListItemHeight
                        CheckBox {
                            id: profileBox
                            objectName: "exportProfile_" + index
                            anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
                            checked: modelData.m_export
                            onClicked: modelData.m_export = checked
                        }
                        Text {
                            anchors { left: profileBox.right; leftMargin: 4; right: parent.right; verticalCenter: parent.verticalCenter }
                            text: modelData.m_name
                            elide: Text.ElideRight
                            font.pixelSize: Dimensions.fontSize
                            MouseArea { anchors.fill: parent; onClicked: modelData.m_export = !modelData.m_export }
                        }
                    }
                }
                Text {
                    anchors.centerIn: parent
                    visible: profileList.count === 0
                    width: parent.width - 20
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    text: "No profiles available for the selected profile."
                    font.pixelSize: Dimensions.fontSize
                }
            }
        }
    }
    Row {
        id: buttons
        anchors { right: parent.right; bottom: parent.bottom; margins: Dimensions.dialogColumnMargin }
        spacing: Dimensions.dialogRowSpacing
        Button { objectName: "exportCancel"; text: "Cancel"; onClicked: { dialog.close(); dialog.cancelled() } }
        Button { objectName: "exportAccept"; text: "Export"; onClicked: { dialog.close(); dialog.exportRequested() } }
    }
}
