import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import "OperationPageAction.js" as OperationPageAction

// "Autoplace": which parts to place and the two distances. Enter in a distance writes it and places.
FocusScope {
    id: page
    objectName: "autoplacementPage"
    width: parent ? parent.width : 400
    height: implicitHeight
    implicitHeight: column.implicitHeight + 16

    readonly property var partsAll: typeof m_parts_all !== "undefined" ? m_parts_all : null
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

        RadioButton {
            objectName: "allParts"
            text: qsTr("All parts")
            checked: page.partsAll ? page.partsAll.m_value : true
            onToggled: if (checked && page.partsAll) page.partsAll.m_value = true
        }
        RadioButton {
            objectName: "selectedParts"
            text: qsTr("Selected parts")
            checked: page.partsAll ? !page.partsAll.m_value : false
            onToggled: if (checked && page.partsAll) page.partsAll.m_value = false
        }

        OperationPageNumberField {
            id: margin
            objectName: "platformMargin"
            Layout.fillWidth: true
            label: qsTr("Platform margin")
            unit: "mm"
            minimum: 0
            maximum: 9999.99
            source: typeof m_platform_margin !== "undefined" ? m_platform_margin : null
            onAccepted: page.writeAndApply(margin)
        }
        OperationPageNumberField {
            id: distance
            objectName: "partDistance"
            Layout.fillWidth: true
            label: qsTr("Part distance")
            unit: "mm"
            minimum: 0
            maximum: 9999.99
            source: typeof m_part_distance !== "undefined" ? m_part_distance : null
            onAccepted: page.writeAndApply(distance)
        }

        OperationPageApplyButton {
            Layout.alignment: Qt.AlignRight
        }
    }
}
