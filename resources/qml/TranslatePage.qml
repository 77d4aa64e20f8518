import QtQuick 2.12
import QtQuick.Controls 2.12
import "OperationPageAction.js" as OperationPageAction
import QtQuick.Layouts 1.12

// "Move": the target position of the selection's bottom centre, dropping onto and centring on the
// platform, and the snap step of the move gizmo. Without a selected part there is nothing to move: the
// page says so and offers no position.
FocusScope {
    id: page
    objectName: "translatePage"
    width: parent ? parent.width : 400
    height: implicitHeight
    implicitHeight: column.implicitHeight + 16

    SystemPalette { id: colours }
    Rectangle { anchors.fill: parent; color: colours.window }

    function published(name) {
        switch (name) {
        case "m_x": return typeof m_x !== "undefined" ? m_x : null
        case "m_y": return typeof m_y !== "undefined" ? m_y : null
        case "m_z": return typeof m_z !== "undefined" ? m_z : null
        case "m_snap": return typeof m_snap !== "undefined" ? m_snap : null
        case "m_snap_amount": return typeof m_snap_amount !== "undefined" ? m_snap_amount : null
        case "m_apply_z": return typeof m_apply_z !== "undefined" ? m_apply_z : null
        case "m_has_selection": return typeof m_has_selection !== "undefined" ? m_has_selection : null
        case "m_action_apply": return typeof m_action_apply !== "undefined" ? m_action_apply : null
        case "m_action_to_center_apply":
            return typeof m_action_to_center_apply !== "undefined" ? m_action_to_center_apply : null
        }
        return null
    }

    readonly property bool hasSelection: {
        var selection = published("m_has_selection")
        return selection ? selection.m_value : true
    }

    function invoke(name) {
        var action = published(name)
        OperationPageAction.invoke(action)
    }

    // Enter in a field and "Apply": all three typed values go into the properties, then the move.
    function applyPosition() {
        if (!hasSelection || !xField.acceptable || !yField.acceptable || !zField.acceptable)
            return false
        xField.write()
        yField.write()
        zField.write()
        invoke("m_apply_z")
        return true
    }

    ColumnLayout {
        id: column
        x: 8
        y: 8
        width: page.width - 16
        spacing: 6

        Label {
            objectName: "noSelectionNote"
            Layout.fillWidth: true
            visible: !page.hasSelection
            text: qsTr("No part is selected: select one to move it.")
            // One line: a wrapped text's height would follow the page's width, which follows its height.
            elide: Text.ElideRight
        }

        OperationPageNumberField {
            id: xField
            fieldEnabled: page.hasSelection
            objectName: "moveX"
            Layout.fillWidth: true
            label: "X"
            unit: "mm"
            minimum: -9999
            maximum: 9999
            source: page.published("m_x")
            onAccepted: page.applyPosition()
        }
        OperationPageNumberField {
            id: yField
            fieldEnabled: page.hasSelection
            objectName: "moveY"
            Layout.fillWidth: true
            label: "Y"
            unit: "mm"
            minimum: -9999
            maximum: 9999
            source: page.published("m_y")
            onAccepted: page.applyPosition()
        }
        OperationPageNumberField {
            id: zField
            fieldEnabled: page.hasSelection
            objectName: "moveZ"
            Layout.fillWidth: true
            label: "Z"
            unit: "mm"
            minimum: -9999
            maximum: 9999
            source: page.published("m_z")
            onAccepted: page.applyPosition()
        }

        RowLayout {
            Layout.fillWidth: true
            Button {
                objectName: "centerButton"
                enabled: page.hasSelection
                text: qsTr("Center")
                Layout.fillWidth: true
                onClicked: page.invoke("m_action_to_center_apply")
            }
            Button {
                objectName: "dropButton"
                enabled: page.hasSelection
                text: qsTr("Drop model")
                Layout.fillWidth: true
                onClicked: page.invoke("m_action_apply")
            }
        }

        RowLayout {
            Layout.fillWidth: true
            CheckBox {
                id: snapBox
                objectName: "snapBox"
                text: qsTr("Snap each")
                readonly property var snap: page.published("m_snap")
                checked: snap ? snap.m_value : false
                onToggled: if (snap) snap.m_value = checked
            }
            OperationPageNumberField {
                id: snapField
                objectName: "snapAmount"
                Layout.fillWidth: true
                unit: "mm"
                decimals: 0
                minimum: 0
                maximum: 99
                source: page.published("m_snap_amount")
                onAccepted: write()
            }
        }

        OperationPageApplyButton {
            id: applyButton
            Layout.alignment: Qt.AlignRight
            enabled: page.hasSelection
            handler: page.applyPosition
        }
    }
}
