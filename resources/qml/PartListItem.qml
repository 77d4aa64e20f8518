import QtQuick 2.12
import QtQuick.Controls 2.12

// One row of the part list: thumbnail, colour, name and mesh size, marks of a part that needs repair or is
// too large for the printer, the nozzle choice of a two-nozzle printer and the visibility switch. The row
// only reports what the user asked for; the list decides.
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
    // What of the part exceeds the printer's build volume ("280 mm tall, 45 mm more than the printer's
    // 235 mm"); empty while it fits.
    property string oversize: ""
    readonly property bool needsRepair: buildableKnown && !buildable
    readonly property bool marked: needsRepair || oversize !== ""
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

    // Plain anchors rather than layouts: rows are made while the list scrolls.
    Loader {
        id: thumbnailLoader
        objectName: "partThumbnail"
        x: 6
        width: 40
        height: 40
        anchors.verticalCenter: parent.verticalCenter
        Component.onCompleted: if (row.thumbnailSource !== "") setSource(row.thumbnailSource, row.thumbnailProperties)
    }

    Rectangle {
        id: swatch
        objectName: "partColor"
        anchors.left: thumbnailLoader.right
        anchors.leftMargin: 8
        y: 6
        width: 6
        height: parent.height - 12
        color: row.partColor
    }

    Text {
        id: nameText
        objectName: "partName"
        anchors.left: swatch.right
        anchors.leftMargin: 8
        anchors.right: nozzle.left
        anchors.rightMargin: 6
        y: 6
        text: row.name
        elide: Text.ElideRight
        font.bold: row.isSelected
        color: "#202830"
        opacity: row.isVisible ? 1.0 : 0.5
    }
    Text {
        objectName: "partDetails"
        anchors.left: nameText.left
        anchors.right: nameText.right
        anchors.top: nameText.bottom
        // The marks instead of the mesh size, so that a row beside the nozzle button shows them whole.
        text: row.oversize !== "" ? (row.needsRepair ? "too large · needs repair" : "too large for the printer")
                                  : (row.needsRepair ? "needs repair" : row.triangles + " triangles")
        color: row.marked ? "#c0392b" : "#607080"
        font.pixelSize: 11
        elide: Text.ElideRight
    }

    // The nozzle choice is made only for printers with two nozzles.
    Loader {
        id: nozzle
        anchors.right: visibleBox.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: active ? 36 : 0
        active: row.nozzleCount > 1
        sourceComponent: Button {
            objectName: "nozzleButton"
            width: 36
            text: row.printColor === 2 ? "2" : "1"
            onClicked: row.printColorChosen(row.index, row.nextPrintColor(row.printColor))
        }
    }

    CheckBox {
        id: visibleBox
        objectName: "visibleButton"
        anchors.right: parent.right
        anchors.rightMargin: 2
        anchors.verticalCenter: parent.verticalCenter
        checked: row.isVisible
        onToggled: row.visibilityToggled(row.index, checked)
    }
}
