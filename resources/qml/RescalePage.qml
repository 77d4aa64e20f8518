import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import QtQuick.Window 2.12

// "Rescale": size and percentage of the selection per axis, linked (and kept uniform on request) by
// the page object. Every edit is written at once, but only when it differs from the property by at
// least one unit of the last decimal, so that the page object's linked updates never feed back. The
// percentages go back to 100 when the page loses the focus.
FocusScope {
    id: page
    objectName: "rescalePage"
    width: parent ? parent.width : 400
    height: implicitHeight
    implicitHeight: column.implicitHeight + 16

    readonly property var published: ({
        "m_x": typeof m_x !== "undefined" ? m_x : null,
        "m_y": typeof m_y !== "undefined" ? m_y : null,
        "m_z": typeof m_z !== "undefined" ? m_z : null,
        "m_x_factor": typeof m_x_factor !== "undefined" ? m_x_factor : null,
        "m_y_factor": typeof m_y_factor !== "undefined" ? m_y_factor : null,
        "m_z_factor": typeof m_z_factor !== "undefined" ? m_z_factor : null,
        "m_uniform_rescale": typeof m_uniform_rescale !== "undefined" ? m_uniform_rescale : null
    })

    onActiveFocusChanged: {
        // Another window taking over is no focus loss: the focus comes back with the window.
        if (activeFocus || !Window.active)
            return
        var axes = ["x", "y", "z"]
        for (var i = 0; i < axes.length; ++i) {
            var factor = published["m_" + axes[i] + "_factor"]
            if (factor)
                factor.m_value = "100"
        }
    }

    SystemPalette { id: colours }
    Rectangle { anchors.fill: parent; color: colours.window }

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

                OperationPageNumberField {
                    objectName: "size" + row.axis.toUpperCase()
                    Layout.fillWidth: true
                    Layout.preferredWidth: 2
                    label: row.axis.toUpperCase()
                    labelWidth: 30
                    unit: "mm"
                    minimum: 0.01
                    maximum: 9999.99
                    liveEdit: true
                    source: page.published["m_" + row.axis]
                }
                OperationPageNumberField {
                    objectName: "factor" + row.axis.toUpperCase()
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    unit: "%"
                    minimum: 0.01
                    maximum: 999.99
                    liveEdit: true
                    source: page.published["m_" + row.axis + "_factor"]
                }
            }
        }

        CheckBox {
            objectName: "uniformBox"
            text: qsTr("Uniform rescale")
            readonly property var uniform: page.published.m_uniform_rescale
            checked: uniform ? uniform.m_value : false
            onToggled: if (uniform) uniform.m_value = checked
        }

        OperationPageApplyButton {
            Layout.alignment: Qt.AlignRight
        }
    }
}
