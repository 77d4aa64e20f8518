import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// "Lay flat": the face picked in the 3-D view becomes the bottom or the top of its part, which then
// keeps its height or goes to the given Z. Enter in the Z field writes it; only "Apply" lays flat, and
// until a face is picked the page says so and offers no Apply.
FocusScope {
    id: page
    objectName: "bottomTopPage"
    width: parent ? parent.width : 400
    height: implicitHeight
    implicitHeight: column.implicitHeight + 16

    readonly property var bottomPlane: typeof m_bottom_plane !== "undefined" ? m_bottom_plane : null
    readonly property var keepOriginalZ: typeof m_keep_original_z !== "undefined" ? m_keep_original_z : null
    readonly property bool facePicked: typeof m_face_picked !== "undefined" && m_face_picked ? m_face_picked.m_value : true

    SystemPalette { id: colours }
    Rectangle { anchors.fill: parent; color: colours.window }

    ColumnLayout {
        id: column
        x: 8
        y: 8
        width: page.width - 16
        spacing: 6

        ButtonGroup { id: planes }
        RadioButton {
            objectName: "bottomPlane"
            ButtonGroup.group: planes
            text: qsTr("Bottom plane")
            checked: page.bottomPlane ? page.bottomPlane.m_value : true
            onToggled: if (checked && page.bottomPlane) page.bottomPlane.m_value = true
        }
        RadioButton {
            objectName: "topPlane"
            ButtonGroup.group: planes
            text: qsTr("Top plane")
            checked: page.bottomPlane ? !page.bottomPlane.m_value : false
            onToggled: if (checked && page.bottomPlane) page.bottomPlane.m_value = false
        }

        ButtonGroup { id: heights }
        RadioButton {
            objectName: "keepOriginalZ"
            ButtonGroup.group: heights
            text: qsTr("Keep original Z value")
            checked: page.keepOriginalZ ? page.keepOriginalZ.m_value : true
            onToggled: if (checked && page.keepOriginalZ) page.keepOriginalZ.m_value = true
        }
        RowLayout {
            Layout.fillWidth: true
            RadioButton {
                id: translateBox
                objectName: "translateToZ"
                ButtonGroup.group: heights
                text: qsTr("Translate to Z")
                checked: page.keepOriginalZ ? !page.keepOriginalZ.m_value : false
                onToggled: if (checked && page.keepOriginalZ) page.keepOriginalZ.m_value = false
            }
            OperationPageNumberField {
                id: translateValue
                objectName: "translateValue"
                Layout.fillWidth: true
                unit: "mm"
                minimum: -9999.99
                maximum: 9999.99
                fieldEnabled: translateBox.checked
                source: typeof m_translate_value !== "undefined" ? m_translate_value : null
                onAccepted: write()
            }
        }

        Label {
            objectName: "pickFaceNote"
            Layout.fillWidth: true
            visible: !page.facePicked
            text: qsTr("Click a face of a part in the 3-D view first.")
            // One line: a wrapped text's height would follow the page's width, which follows its height.
            elide: Text.ElideRight
        }

        OperationPageApplyButton {
            Layout.alignment: Qt.AlignRight
            enabled: page.facePicked
        }
    }
}
