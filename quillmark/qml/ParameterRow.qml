import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "Values"
import "TrevComponents"

// One leaf: its name, a typed editor, list-item buttons and an undo button.
Item {
    id: row
    property var leaf: null
    property bool readOnly: false
    property real contentWidth: width
    property Item focusTarget: null
    property Item tooltipLayer: null
    property Item scrollTarget: null
    readonly property bool valid: leaf === null || leaf.m_valid
    readonly property string type: leaf ? leaf.m_type : ""

    objectName: leaf ? "row_" + leaf.m_name : ""
    height: valid ? Dimensions.parameterHeight : Dimensions.parameterHeight + 1.4 * warningLine.implicitHeight

    function commit() { if (focusTarget) focusTarget.forceActiveFocus() }

    MouseArea { id: rowMouse; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }

    Text {
        id: name
        x: Dimensions.parameterIndent
        y: (Dimensions.parameterHeight - height) / 2
        width: editorBox.x - x - 8
        text: row.leaf ? row.leaf.m_name : ""
        elide: Text.ElideRight
        font.pixelSize: Dimensions.fontSize
        MouseArea { id: nameMouse; anchors.fill: parent; hoverEnabled: true }
    }
    CustomTooltip {
        target: name
        overlay: row.tooltipLayer
        text: row.leaf ? row.leaf.m_tooltip : ""
        hovered: nameMouse.containsMouse
    }

    Item {
        id: editorBox
        anchors { right: buttons.left; rightMargin: 6 }
        y: (Dimensions.parameterHeight - Dimensions.inputHeight) / 2
        // At least the preferred width; wider when the editor's text needs it (a number with its unit).
        width: Math.max(Dimensions.inputWidth, 0.7 * row.contentWidth - 200,
                        editor.item && editor.item.neededWidth !== undefined ? editor.item.neededWidth : 0)
        height: Dimensions.inputHeight
        Loader {
            id: editor
            anchors.fill: parent
            sourceComponent: row.type === "LeafReal" || row.type === "LeafInteger" ? spinComponent
                           : row.type === "LeafBoolean" ? checkComponent
                           : row.type === "LeafOption" ? comboComponent
                           : row.type === "LeafString" ? textComponent : null
        }
        Text {
            id: warningLine
            objectName: "warningLine"
            visible: !row.valid
            anchors { right: parent.right; top: parent.bottom; topMargin: 2 }
            text: row.leaf && row.leaf.m_min !== undefined
                  ? "Enter a decimal number between %1 and %2.".arg(row.leaf.m_min).arg(row.leaf.m_max) : ""
            font.bold: true
            font.pixelSize: Dimensions.fontSize
            color: Colors.warningIcon
        }
    }

    Row {
        id: buttons
        anchors { right: parent.right; rightMargin: 6 }
        y: (Dimensions.parameterHeight - Dimensions.rowButton) / 2
        spacing: 2
        RowButton {
            visible: row.leaf !== null && row.leaf.m_is_list_item && !row.readOnly
            opacity: rowMouse.containsMouse ? 1 : 0.3
            icon: Images.add
            iconColor: Colors.addIcon
            onClicked: row.leaf.duplicateItem()
        }
        RowButton {
            visible: row.leaf !== null && row.leaf.m_is_list_item && !row.readOnly
            opacity: rowMouse.containsMouse ? 1 : 0.3
            icon: Images.remove
            iconColor: Colors.removeIcon
            onClicked: { row.commit(); row.leaf.removeItem() }
        }
        RowButton {
            objectName: "undo"
            visible: !row.readOnly
            opacity: rowMouse.containsMouse ? 1 : 0.3
            icon: Images.undo
            iconColor: Colors.undoIcon
            iconSize: Dimensions.undoIcon
            onClicked: row.leaf.resetToDefault()
        }
    }

    Component {
        id: spinComponent
        SpinBox {
            id: spin
            objectName: "editor"
            enabled: !row.readOnly
            minimumValue: -Number.MAX_VALUE
            maximumValue: Number.MAX_VALUE
            decimals: row.type === "LeafReal" ? row.leaf.m_precision : 0
            prefix: row.leaf.m_prefix + " "
            suffix: " " + row.leaf.m_postfix
            value: row.leaf.m_value
            onActiveFocusChanged: row.leaf.m_value = value
            Keys.onReturnPressed: row.commit()
            Keys.onEnterPressed: row.commit()
            style: SpinBoxStyle {
                background: Rectangle {
                    implicitWidth: Dimensions.inputWidth
                    implicitHeight: Dimensions.inputHeight
                    radius: Dimensions.inputRadius
                    border.width: Dimensions.inputBorder
                    border.color: spin.activeFocus ? Colors.inputBorderFocused : Colors.inputBorder
                    color: row.valid ? Colors.inputBackground : Colors.inputInvalid
                }
            }
            WheelGuard { anchors.fill: parent; enabled: !spin.activeFocus; scrollTarget: row.scrollTarget }
            // The width the shown text takes with the box's paddings and arrows around it.
            readonly property real neededWidth: Math.ceil(valueMetrics.advanceWidth) + 2
                                                + (__style ? __style.padding.left + __style.padding.right : 0)
            TextMetrics { id: valueMetrics; font: spin.font; text: spin.__text }
        }
    }
    Component {
        id: checkComponent
        CheckBox {
            objectName: "editor"
            enabled: !row.readOnly
            checked: row.leaf.m_value
            onCheckedChanged: row.leaf.m_value = checked
        }
    }
    Component {
        id: comboComponent
        ComboBox {
            objectName: "editor"
            enabled: !row.readOnly
            model: row.leaf.m_options
            currentIndex: row.leaf.m_selected_index
            onCurrentIndexChanged: row.leaf.m_selected_index = currentIndex
            Keys.onReturnPressed: row.commit()
            Keys.onEnterPressed: row.commit()
            WheelGuard { anchors.fill: parent; enabled: !parent.activeFocus; scrollTarget: row.scrollTarget }
        }
    }
    Component {
        id: textComponent
        TextField {
            objectName: "editor"
            readOnly: row.readOnly
            enabled: !row.readOnly
            text: row.leaf.m_value
            onActiveFocusChanged: row.leaf.m_value = text
            style: TextFieldStyle {
                background: Rectangle {
                    implicitWidth: Dimensions.inputWidth
                    implicitHeight: Dimensions.inputHeight
                    radius: Dimensions.inputRadius
                    border.width: Dimensions.inputBorder
                    border.color: Colors.inputBorder
                    color: row.valid ? Colors.inputBackground : Colors.inputInvalid
                }
            }
        }
    }
}
