import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import "OperationPageAction.js" as OperationPageAction

// "Rotate": an angle per axis with its own apply and lock, the running angles of a gizmo drag, and
// the snap step of the drag. Loading the page turns snapping on at 15 degrees.
FocusScope {
    id: page
    objectName: "rotatePage"
    width: parent ? parent.width : 400
    height: implicitHeight
    implicitHeight: column.implicitHeight + 16

    readonly property var published: ({
        "m_x": typeof m_x !== "undefined" ? m_x : null,
        "m_y": typeof m_y !== "undefined" ? m_y : null,
        "m_z": typeof m_z !== "undefined" ? m_z : null,
        "m_x_delta": typeof m_x_delta !== "undefined" ? m_x_delta : null,
        "m_y_delta": typeof m_y_delta !== "undefined" ? m_y_delta : null,
        "m_z_delta": typeof m_z_delta !== "undefined" ? m_z_delta : null,
        "m_lock_x": typeof m_lock_x !== "undefined" ? m_lock_x : null,
        "m_lock_y": typeof m_lock_y !== "undefined" ? m_lock_y : null,
        "m_lock_z": typeof m_lock_z !== "undefined" ? m_lock_z : null,
        "m_apply_x": typeof m_apply_x !== "undefined" ? m_apply_x : null,
        "m_apply_y": typeof m_apply_y !== "undefined" ? m_apply_y : null,
        "m_apply_z": typeof m_apply_z !== "undefined" ? m_apply_z : null,
        "m_snap": typeof m_snap !== "undefined" ? m_snap : null,
        "m_snap_amount": typeof m_snap_amount !== "undefined" ? m_snap_amount : null
    })
    readonly property var draggingProperty: typeof m_dragging !== "undefined" ? m_dragging : null
    readonly property bool dragging: draggingProperty ? draggingProperty.m_value : false

    SystemPalette { id: colours }
    Rectangle { anchors.fill: parent; color: colours.window }

    Component.onCompleted: {
        if (published.m_snap)
            published.m_snap.m_value = true
        if (published.m_snap_amount)
            published.m_snap_amount.m_value = 15
    }

    ColumnLayout {
        id: column
        x: 8
        y: 8
        width: page.width - 16
        spacing: 6

        Repeater {
            model: ["x", "y", "z"]

            RowLayout {
                id: row
                Layout.fillWidth: true
                readonly property string axis: modelData
                readonly property var lock: page.published["m_lock_" + axis]
                readonly property bool locked: lock ? lock.m_value : false

                function apply() {
                    if (locked || page.dragging || !angle.acceptable)
                        return
                    angle.write()
                    OperationPageAction.invoke(page.published["m_apply_" + axis])
                }

                OperationPageNumberField {
                    id: angle
                    objectName: "rotate" + row.axis.toUpperCase()
                    Layout.fillWidth: true
                    label: row.axis.toUpperCase()
                    unit: "°"
                    minimum: -180
                    maximum: 180
                    source: page.dragging ? page.published["m_" + row.axis + "_delta"]
                                          : page.published["m_" + row.axis]
                    fieldEnabled: !page.dragging && !row.locked
                    onAccepted: applyButton.activate()
                }
                ToolButton {
                    objectName: "lock" + row.axis.toUpperCase()
                    text: qsTr("Lock")
                    checkable: true
                    checked: row.locked
                    ToolTip.visible: hovered
                    ToolTip.text: checked ? qsTr("Unlock the axis") : qsTr("Lock the axis")
                    onToggled: if (row.lock) row.lock.m_value = checked
                }
                OperationPageApplyButton {
                    id: applyButton
                    objectName: "apply" + row.axis.toUpperCase()
                    enabled: !row.locked
                    handler: row.apply
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            CheckBox {
                objectName: "snapBox"
                text: qsTr("Snap each")
                readonly property var snap: page.published.m_snap
                checked: snap ? snap.m_value : false
                onToggled: if (snap) snap.m_value = checked
            }
            OperationPageNumberField {
                objectName: "snapAmount"
                Layout.fillWidth: true
                unit: "°"
                decimals: 0
                minimum: 0
                maximum: 90
                source: page.published.m_snap_amount
                onAccepted: write()
            }
        }
    }
}
