import QtQuick 2.15
import "Values"
import "TrevComponents"

// A composite or a list: a header with buttons and the child entries below it.
Column {
    id: group
    property var entry: null
    property bool readOnly: false
    property real contentWidth: width
    property Item focusTarget: null
    property Item tooltipLayer: null
    property Item scrollTarget: null
    property bool collapsed: false
    readonly property bool isList: entry && entry.m_type === "List"
    readonly property bool isListItem: entry && entry.m_type === "Composite" && entry.m_is_list_item

    spacing: Dimensions.parameterGroupSpacing

    Rectangle {
        objectName: "groupHeader"
        width: group.width
        height: Dimensions.parameterHeaderHeight
        color: group.entry && group.entry.m_valid ? Colors.parameterHeader : Colors.parameterHeaderInvalid
        MouseArea { id: headerMouse; anchors.fill: parent; hoverEnabled: true; onDoubleClicked: group.collapsed = !group.collapsed }
        ColoredVectorImage {
            id: arrow
            objectName: "groupArrow"
            x: 6
            anchors.verticalCenter: parent.verticalCenter
            width: Dimensions.groupArrow
            height: Dimensions.groupArrow
            source: Images.arrow
            color: Colors.arrow
            rotation: group.collapsed ? -90 : 0
            Behavior on rotation { NumberAnimation { duration: Time.arrowRotation } }
            MouseArea { anchors.fill: parent; onClicked: group.collapsed = !group.collapsed }
        }
        Text {
            id: name
            anchors { left: arrow.right; leftMargin: 6; verticalCenter: parent.verticalCenter }
            text: group.entry ? group.entry.m_name : ""
            font.bold: true
            font.pixelSize: Dimensions.fontSize
        }
        CustomTooltip {
            target: name
            overlay: group.tooltipLayer
            text: group.entry ? group.entry.m_tooltip : ""
            hovered: headerMouse.containsMouse
        }
        Row {
            anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
            spacing: 2
            RowButton {
                objectName: "groupAdd"
                visible: !group.readOnly && (group.isList || group.isListItem)
                opacity: headerMouse.containsMouse ? 1 : 0.3
                icon: Images.add
                iconColor: Colors.addIcon
                onClicked: group.isList ? group.entry.addItem() : group.entry.duplicateItem()
            }
            RowButton {
                objectName: "groupRemove"
                visible: !group.readOnly && group.isListItem
                opacity: headerMouse.containsMouse ? 1 : 0.3
                icon: Images.remove
                iconColor: Colors.removeIcon
                onClicked: {
                    if (group.focusTarget) group.focusTarget.forceActiveFocus()
                    group.entry.removeItem()
                }
            }
            RowButton {
                objectName: "groupUndo"
                opacity: headerMouse.containsMouse && !group.readOnly ? 1 : 0
                enabled: !group.readOnly
                icon: Images.undo
                iconColor: Colors.undoIcon
                iconSize: Dimensions.undoIcon
                onClicked: group.entry.resetToDefault()
            }
        }
    }
    Column {
        objectName: "groupChildren"
        x: Dimensions.childIndent
        width: group.width - Dimensions.childIndent
        visible: !group.collapsed
        spacing: Dimensions.parameterGroupSpacing
        Repeater {
            model: group.entry ? group.entry.m_children : []
            delegate: Loader {
                width: parent.width
                source: "ParameterEntry.qml"
                // The entry goes last: setting it builds the entry's own children, which take these over.
                onLoaded: {
                    item.readOnly = Qt.binding(function() { return group.readOnly })
                    item.contentWidth = group.contentWidth
                    item.focusTarget = group.focusTarget
                    item.tooltipLayer = group.tooltipLayer
                    item.scrollTarget = group.scrollTarget
                    item.entry = modelData
                }
                height: item ? item.height : 0
            }
        }
    }
}
