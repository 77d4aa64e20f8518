import QtQuick 2.15
import QtQuick.Controls 1.4
import "Values"

// The parameters of the profile chosen in the list.
Item {
    id: content
    property var group: null
    property var profile: ""
    property bool profileSelected: false
    property Item tooltipLayer: null
    readonly property bool hasProfile: profile !== "" && profile !== null && profile !== undefined
    readonly property bool readOnly: hasProfile && profile.m_read_only

    Column {
        id: title
        width: parent.width
        spacing: Dimensions.contentSpacing
        Item {
            width: parent.width
            height: Dimensions.contentTitleHeight
            Text {
                visible: !content.profileSelected
                anchors.verticalCenter: parent.verticalCenter
                text: content.group ? content.group.m_name : ""
                font.pixelSize: Dimensions.contentTitleFont
                font.weight: Font.Light
            }
            Row {
                visible: content.profileSelected
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Name: "
                    font.pixelSize: Dimensions.fontSize
                }
                TextField {
                    id: nameField
                    objectName: "nameField"
                    width: 250
                    height: Dimensions.nameFieldHeight
                    enabled: !content.readOnly
                    text: content.hasProfile && content.profileSelected ? content.profile.m_name : ""
                    onTextChanged: {
                        if (content.hasProfile && content.profileSelected && text !== content.profile.m_name) {
                            content.profile.m_name = text
                            Settings.profileNamesUpdate = Settings.profileNamesUpdate + 1
                        }
                    }
                }
            }
            RowButton {
                objectName: "profileUndo"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                visible: content.hasProfile
                enabled: !content.readOnly
                icon: Images.undo
                iconColor: Colors.undoIcon
                iconSize: Dimensions.undoIcon
                onClicked: content.profile.resetToDefault()
            }
        }
        Rectangle {
            width: parent.width
            height: Dimensions.separator
            color: Colors.separator
        }
    }

    ScrollView {
        id: scroll
        objectName: "parameterColumn"
        anchors { left: parent.left; right: parent.right; top: title.bottom; topMargin: Dimensions.contentSpacing; bottom: parent.bottom }
        flickableItem.onMovementStarted: { if (content.tooltipLayer) content.tooltipLayer.closeTooltips() }
        Item {
            width: scroll.viewport.width
            height: Math.max(entries.height, scroll.viewport.height)
            MouseArea {
                anchors.fill: parent
                onClicked: focusTaker.forceActiveFocus()
            }
            Item { id: focusTaker; objectName: "focusTaker" }
            Column {
                id: entries
                width: parent.width
                spacing: Dimensions.parameterGroupSpacing
                Repeater {
                    model: content.hasProfile ? content.profile.m_children : []
                    delegate: ParameterEntry {
                        width: entries.width
                        entry: modelData
                        readOnly: content.readOnly
                        contentWidth: entries.width
                        focusTarget: focusTaker
                        tooltipLayer: content.tooltipLayer
                        scrollTarget: scroll.flickableItem
                    }
                }
            }
        }
    }
}
