import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// One row of the part list: thumbnail, colour, name and mesh size, the nozzle choice of a two-nozzle printer
// and the visibility switch. The row only reports what the user asked for; the list decides.
Rectangle {
    id: row
    objectName: "partListItem"

    property int index: -1
    property string name: ""
    property bool isSelected: false
    property bool isVisible: true
    property color partColor: "#9e9e9e"
    property int triangles: 0
    property bool buildable: true
    property bool buildableKnown: false
    // Extruder choice as the list publishes it: 0 (preview off), 1 or 2.
    property int printColor: 0
    property int nozzleCount: 1
    // The view that shows the part's picture and what it is given (the main window knows the part).
    property string thumbnailSource: ""
    property var thumbnailProperties: ({})

    signal selectRequested(int index, bool shift, bool ctrl)
    signal visibilityToggled(int index, bool visible)
    signal printColorChosen(int index, int printColor)

    // The nozzle choice after a click: 1 and 2 take turns; 0 (none chosen yet) becomes 1.
    function nextPrintColor(current) {
        return current === 1 ? 2 : 1
    }

    implicitWidth: 300
    implicitHeight: 48
    color: isSelected ? "#cfe3f7" : (mouse.containsMouse ? "#f0f4f8" : "white")

    MouseArea {
        id: mouse
        objectName: "partListItemArea"
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.selectRequested(row.index, (mouse.modifiers & Qt.ShiftModifier) !== 0,
                                       (mouse.modifiers & Qt.ControlModifier) !== 0)
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        spacing: 8

        Item {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            Loader {
                objectName: "partThumbnail"
                anchors.fill: parent
                Component.onCompleted: if (row.thumbnailSource !== "") setSource(row.thumbnailSource, row.thumbnailProperties)
            }
        }

        Rectangle {
            objectName: "partColor"
            Layout.preferredWidth: 6
            Layout.fillHeight: true
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            color: row.partColor
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                objectName: "partName"
                Layout.fillWidth: true
                text: row.name
                elide: Text.ElideRight
                font.bold: row.isSelected
                opacity: row.isVisible ? 1.0 : 0.5
            }
            Label {
                objectName: "partDetails"
                Layout.fillWidth: true
                text: row.triangles + " triangles" + (row.buildableKnown && !row.buildable ? " · needs repair" : "")
                color: row.buildableKnown && !row.buildable ? "#c0392b" : "#607080"
                font.pixelSize: 11
                elide: Text.ElideRight
            }
        }

        Button {
            objectName: "nozzleButton"
            visible: row.nozzleCount > 1
            Layout.preferredWidth: 36
            text: row.printColor === 2 ? "2" : "1"
            ToolTip.visible: hovered
            ToolTip.text: "Nozzle " + text
            onClicked: row.printColorChosen(row.index, row.nextPrintColor(row.printColor))
        }

        CheckBox {
            objectName: "visibleButton"
            checked: row.isVisible
            ToolTip.visible: hovered
            ToolTip.text: row.isVisible ? "Hide" : "Show"
            onToggled: row.visibilityToggled(row.index, checked)
        }
    }
}
