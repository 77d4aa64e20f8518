import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// The colours of the preview's path kinds, as the preview's scene item draws them.
Pane {
    id: legend
    objectName: "previewLegend"
    padding: 8
    // See-through behind the swatches, which keep their exact colours.
    background: Rectangle { color: "#e6ffffff"; radius: 4 }

    // One row per colour; every kind without a colour of its own is drawn red.
    readonly property var entries: [
        { name: "contours", text: qsTr("Contours and borders"), color: Qt.rgba(1, 0, 0, 1) },
        { name: "additionalBorder", text: qsTr("Additional border"), color: Qt.rgba(1, 0.758, 0.168, 1) },
        { name: "infill", text: qsTr("Infill"), color: Qt.rgba(0, 1, 0, 1) },
        { name: "fillContour", text: qsTr("Fill contour"), color: Qt.rgba(0, 0.387, 0.387, 1) },
        { name: "support", text: qsTr("Support"), color: Qt.rgba(0, 0, 1, 1) }
    ]

    ColumnLayout {
        spacing: 4
        Repeater {
            model: legend.entries
            delegate: RowLayout {
                spacing: 6
                Rectangle {
                    objectName: "legendSwatch_" + modelData.name
                    width: 16
                    height: 16
                    color: modelData.color
                    border.color: "#404040"
                }
                Label {
                    objectName: "legendText_" + modelData.name
                    text: modelData.text
                }
            }
        }
    }
}
