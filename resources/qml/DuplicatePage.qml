import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import "OperationPageAction.js" as OperationPageAction

// "Duplicate": how many copies of the selection, their spacing and the direction they are laid out
// in. Enter in a field writes it and duplicates.
FocusScope {
    id: page
    objectName: "duplicatePage"
    width: parent ? parent.width : 400
    height: implicitHeight
    implicitHeight: column.implicitHeight + 16

    readonly property var along: typeof m_along_options !== "undefined" ? m_along_options : null
    readonly property var applyAction: typeof m_action_apply !== "undefined" ? m_action_apply : null

    function writeAndApply(field) {
        if (field.write())
            OperationPageAction.invoke(applyAction)
    }

    SystemPalette { id: colours }
    Rectangle { anchors.fill: parent; color: colours.window }

    ColumnLayout {
        id: column
        x: 8
        y: 8
        width: page.width - 16
        spacing: 6

        OperationPageNumberField {
            id: count
            objectName: "extraParts"
            Layout.fillWidth: true
            label: qsTr("Number of extra parts")
            labelWidth: 160
            decimals: 0
            minimum: 0
            maximum: 99
            source: typeof m_number_extra_parts !== "undefined" ? m_number_extra_parts : null
            onAccepted: page.writeAndApply(count)
        }
        OperationPageNumberField {
            id: spacing
            objectName: "spacing"
            Layout.fillWidth: true
            label: qsTr("Spacing")
            labelWidth: 160
            unit: "mm"
            minimum: 0
            maximum: 9999.99
            source: typeof m_spacing !== "undefined" ? m_spacing : null
            onAccepted: page.writeAndApply(spacing)
        }

        Repeater {
            // In the order of the published index: 0 along X, 1 along Y, 2 along X and Y.
            model: [qsTr("Along X"), qsTr("Along Y"), qsTr("Along X and Y")]
            RadioButton {
                objectName: "along" + index
                text: modelData
                checked: page.along ? page.along.m_value === index : index === 0
                onToggled: if (checked && page.along) page.along.m_value = index
            }
        }

        OperationPageApplyButton {
            Layout.alignment: Qt.AlignRight
        }
    }
}
