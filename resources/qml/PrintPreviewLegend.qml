import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12

// The colours of the preview's path kinds, as the preview's scene item draws them, each with what it shows.
// Binds "m_preview_colours" (may be missing): only the colours the shown preview draws in are listed.
Pane {
    id: legend
    objectName: "previewLegend"
    padding: 8
    // See-through behind the swatches, which keep their exact colours.
    background: Rectangle { color: "#e6ffffff"; radius: 4 }
    // The widest the legend may be, the texts wrapping within it; -1 for no limit.
    property real maximumWidth: -1
    // The texts' pixel size; 0 for the usual one.
    property int textSize: 0

    // One row per colour. Every kind without a colour of its own is drawn red: the outer walls, the skirt
    // and the top and bottom skins among them. The infill is drawn as hatches or along contours, as the
    // build strategy makes it.
    readonly property var entries: [
        { name: "wallsAndSkins", text: qsTr("Outer walls, skirt, top and bottom skins"), color: Qt.rgba(1, 0, 0, 1) },
        { name: "innerWalls", text: qsTr("Inner walls"), color: Qt.rgba(1, 0.758, 0.168, 1) },
        { name: "hatchedInfill", text: qsTr("Infill (hatches)"), color: Qt.rgba(0, 1, 0, 1) },
        { name: "contourInfill", text: qsTr("Infill (along contours)"), color: Qt.rgba(0, 0.387, 0.387, 1) },
        { name: "support", text: qsTr("Support"), color: Qt.rgba(0, 0, 1, 1) }
    ]

    readonly property string drawn: typeof m_preview_colours !== "undefined" && m_preview_colours
                                    ? m_preview_colours.m_value : ""
    // Whether the preview draws in `colour`; every colour while it is not known which.
    function isDrawn(colour) {
        if (drawn === "")
            return true
        var names = drawn.split(" ")
        var near = function(name, at, channel) {
            return Math.abs(parseInt(name.substr(at, 2), 16) / 255 - channel) < 0.01
        }
        for (var i = 0; i < names.length; ++i)
            if (near(names[i], 1, colour.r) && near(names[i], 3, colour.g) && near(names[i], 5, colour.b))
                return true
        return false
    }

    ColumnLayout {
        spacing: 4
        Repeater {
            model: legend.entries
            delegate: RowLayout {
                objectName: "legendRow_" + modelData.name
                visible: legend.isDrawn(modelData.color)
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
                    Layout.maximumWidth: legend.maximumWidth > 0
                                         ? legend.maximumWidth - legend.leftPadding - legend.rightPadding - 22 : -1
                    wrapMode: Text.WordWrap
                    font.pixelSize: legend.textSize > 0 ? legend.textSize : legend.font.pixelSize
                }
            }
        }
    }
}
