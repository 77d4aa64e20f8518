import QtQuick 2.15
import QtQuick.Controls 1.4
import "Values"
import "TrevComponents"

// The groups with their profiles; a click selects what the content shows.
Rectangle {
    id: list
    property var database: null
    property Item tooltipLayer: null
    property int selectedGroup: -1
    property int selectedProfile: -1
    readonly property var selectedGroupModel: database && selectedGroup >= 0 && selectedGroup < database.m_children.length
                                              ? database.m_children[selectedGroup] : null
    // The profile the content shows, or an empty text for none.
    property var selectedProfileModel: ""

    function select(groupIndex, profileIndex) {
        selectedGroup = groupIndex
        selectedProfile = profileIndex
        // Read anew: this also runs while the tree is being rebuilt.
        var groups = database ? database.m_children : []
        var group = groupIndex >= 0 && groupIndex < groups.length ? groups[groupIndex] : null
        if (!group)
            selectedProfileModel = ""
        else if (profileIndex >= 0 && profileIndex < group.m_children.length)
            selectedProfileModel = group.m_children[profileIndex]
        else if (group.m_single && group.m_children.length > 0)
            selectedProfileModel = group.m_children[0]
        else
            selectedProfileModel = ""
    }

    color: "#ffffff"
    border.color: Colors.listBorder
    border.width: 1

    onDatabaseChanged: select(-1, -1)
    // A rebuilt tree keeps the selection by its indexes.
    Connections {
        target: list.database
        function onListChanged() { list.select(list.selectedGroup, list.selectedProfile) }
    }

    ScrollView {
        anchors.fill: parent
        anchors.margins: 1
        Column {
            width: list.width - 2
            spacing: Dimensions.groupSpacing
            Repeater {
                model: list.database ? list.database.m_children : []
                delegate: Column {
                    id: groupColumn
                    property var group: modelData
                    property int groupIndex: index
                    property bool collapsed: false
                    width: parent.width
                    spacing: Dimensions.profileSpacing

                    Rectangle {
                        id: groupRow
                        objectName: "group_" + groupColumn.groupIndex
                        width: parent.width
                        height: Dimensions.rowHeight
                        color: groupMouse.containsMouse ? Colors.hoveredRow
                             : (list.selectedGroup === groupColumn.groupIndex && list.selectedProfile < 0) ? Colors.selectedRow
                             : group.m_valid ? Colors.groupRow : Colors.invalidRow
                        MouseArea {
                            id: groupMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: list.select(groupColumn.groupIndex, -1)
                            onDoubleClicked: groupColumn.collapsed = !groupColumn.collapsed
                        }
                        ColoredVectorImage {
                            id: arrow
                            x: Dimensions.listItemSpacing
                            anchors.verticalCenter: parent.verticalCenter
                            width: Dimensions.groupArrow
                            height: Dimensions.groupArrow
                            visible: !group.m_single
                            source: Images.arrow
                            color: Colors.arrow
                            rotation: groupColumn.collapsed ? -90 : 0
                            Behavior on rotation { NumberAnimation { duration: Time.arrowRotation } }
                            MouseArea { anchors.fill: parent; onClicked: groupColumn.collapsed = !groupColumn.collapsed }
                        }
                        Text {
                            id: groupName
                            anchors { left: arrow.right; leftMargin: Dimensions.listItemSpacing; verticalCenter: parent.verticalCenter }
                            text: group.m_name
                            font.bold: true
                            font.pixelSize: Dimensions.fontSize
                        }
                        CustomTooltip {
                            target: groupName
                            overlay: list.tooltipLayer
                            text: group.m_tooltip
                            hovered: groupMouse.containsMouse && group.m_tooltip !== ""
                        }
                        Row {
                            anchors { right: parent.right; rightMargin: Dimensions.listItemSpacing; verticalCenter: parent.verticalCenter }
                            spacing: 4
                            ColoredVectorImage {
                                id: groupWarning
                                visible: !group.m_valid
                                width: Dimensions.rowButtonIcon
                                height: Dimensions.rowButtonIcon
                                source: Images.warning
                                color: Colors.warningIcon
                                MouseArea { id: groupWarningMouse; objectName: "groupWarning_" + groupColumn.groupIndex; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }
                                CustomTooltip {
                                    target: groupWarning
                                    overlay: list.tooltipLayer
                                    title: "Invalid"
                                    text: "Profile group contains errors."
                                    hovered: groupWarningMouse.containsMouse
                                }
                            }
                            RowButton {
                                objectName: "addProfile_" + groupColumn.groupIndex
                                visible: groupMouse.containsMouse && !group.m_single
                                icon: Images.add
                                iconColor: Colors.addIcon
                                onClicked: group.addDefaultProfile()
                            }
                            RowButton {
                                visible: groupMouse.containsMouse && !group.m_single
                                enabled: group.m_children.length > 0
                                icon: Images.remove
                                iconColor: Colors.removeIcon
                                onClicked: removeAllDialog.open()
                            }
                        }
                        CustomMessageDialog {
                            id: removeAllDialog
                            title: "Warning"
                            text: "Are you sure you want to remove all profiles from '%1'?".arg(group.m_name)
                            buttons: ["Yes", "No"]
                            onYes: {
                                if (list.selectedGroup === groupColumn.groupIndex)
                                    list.select(groupColumn.groupIndex, -1)
                                group.deleteAllProfiles()
                            }
                        }
                    }

                    Repeater {
                        model: group.m_single ? [] : group.m_children
                        delegate: Rectangle {
                            id: profileRow
                            property var profile: modelData
                            property int profileIndex: index
                            objectName: "profile_" + groupColumn.groupIndex + "_" + index
                            width: groupColumn.width
                            height: groupColumn.collapsed ? 0 : Dimensions.rowHeight
                            visible: height > 0
                            color: profileMouse.containsMouse ? Colors.hoveredRow
                                 : (list.selectedGroup === groupColumn.groupIndex && list.selectedProfile === index) ? Colors.selectedRow
                                 : "transparent"
                            MouseArea {
                                id: profileMouse
                                anchors.fill: parent
                                hoverEnabled: true
                                onClicked: list.select(groupColumn.groupIndex, profileRow.profileIndex)
                            }
                            Text {
                                anchors { left: parent.left; leftMargin: Dimensions.listItemSpacing + Dimensions.profileIndent + Dimensions.groupArrow
                                          right: profileButtons.left; verticalCenter: parent.verticalCenter }
                                text: { Settings.profileNamesUpdate; return profile.m_name }
                                elide: Text.ElideRight
                                font.pixelSize: Dimensions.fontSize
                            }
                            Row {
                                id: profileButtons
                                anchors { right: parent.right; rightMargin: Dimensions.listItemSpacing; verticalCenter: parent.verticalCenter }
                                spacing: 4
                                ColoredVectorImage {
                                    id: profileWarning
                                    visible: !profile.m_valid
                                    width: Dimensions.rowButtonIcon
                                    height: Dimensions.rowButtonIcon
                                    source: Images.warning
                                    color: Colors.warningIcon
                                    MouseArea { id: profileWarningMouse; objectName: "profileWarning_" + groupColumn.groupIndex + "_" + profileRow.profileIndex; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }
                                    CustomTooltip {
                                        target: profileWarning
                                        overlay: list.tooltipLayer
                                        title: "Invalid"
                                        text: "Profile contains errors."
                                        hovered: profileWarningMouse.containsMouse
                                    }
                                }
                                RowButton {
                                    objectName: "duplicateProfile_" + groupColumn.groupIndex + "_" + profileRow.profileIndex
                                    visible: profileMouse.containsMouse
                                    icon: Images.add
                                    iconColor: Colors.addIcon
                                    onClicked: profile.duplicateProfile()
                                }
                                RowButton {
                                    objectName: "removeProfile_" + groupColumn.groupIndex + "_" + profileRow.profileIndex
                                    visible: profileMouse.containsMouse && profile.m_can_be_deleted
                                    icon: Images.remove
                                    iconColor: Colors.removeIcon
                                    onClicked: removeDialog.open()
                                }
                            }
                            CustomMessageDialog {
                                id: removeDialog
                                objectName: "removeDialog_" + groupColumn.groupIndex + "_" + profileRow.profileIndex
                                title: "Warning"
                                text: "Are you sure you want to remove '%1'?".arg(profile.m_name)
                                buttons: ["Yes", "No"]
                                onYes: {
                                    if (list.selectedGroup === groupColumn.groupIndex) {
                                        if (list.selectedProfile === profileRow.profileIndex)
                                            list.select(groupColumn.groupIndex, -1)
                                        else if (list.selectedProfile > profileRow.profileIndex)
                                            list.selectedProfile = list.selectedProfile - 1
                                    }
                                    profile.removeProfile()
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
