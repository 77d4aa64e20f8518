import QtQuick 2.15
import QtGraphicalEffects 1.15

// A tooltip for `target`, shown 500 ms after the pointer entered it and
// placed in `overlay` (a full-window item). The box is made only when shown.
Item {
    id: tooltip
    property Item target: null
    property Item overlay: null
    property string title: ""
    property string text: ""
    property string orientation: "bottom"
    property bool hovered: false
    property bool shown: false
    readonly property int maximumWidth: 300

    parent: overlay ? overlay : (target ? target : null)
    anchors.fill: parent
    z: 1000

    Connections {
        target: tooltip.overlay
        ignoreUnknownSignals: true
        function onCloseTooltips() { delay.stop(); tooltip.shown = false }
    }

    Timer {
        id: delay
        interval: 500
        onTriggered: tooltip.shown = true
    }
    onHoveredChanged: {
        if (hovered && text !== "") delay.restart()
        else { delay.stop(); shown = false }
    }

    Loader {
        active: tooltip.shown && tooltip.target !== null
        sourceComponent: Rectangle {
            id: box
            color: "#dae0e7"
            width: Math.min(tooltip.maximumWidth, Math.max(titleText.implicitWidth, bodyText.implicitWidth)) + 16
            height: content.implicitHeight + 12
            opacity: 0
            Component.onCompleted: {
                var below = tooltip.orientation === "bottom"
                var origin = tooltip.target.mapToItem(tooltip, 0, 0)
                if (below && tooltip.height - (origin.y + tooltip.target.height) < 100) below = false
                x = Math.max(0, Math.min(tooltip.width - width, origin.x + tooltip.target.width / 2 - width / 2))
                y = below ? origin.y + tooltip.target.height + 6 : origin.y - height - 6
                opacity = 1
            }
            Behavior on opacity { NumberAnimation { duration: 100 } }
            layer.enabled: true
            layer.effect: DropShadow { color: "#33000000"; horizontalOffset: 1; verticalOffset: 1 }

            Column {
                id: content
                x: 8
                y: 6
                width: box.width - 16
                spacing: 2
                Text {
                    id: titleText
                    visible: tooltip.title !== ""
                    text: tooltip.title
                    font.bold: true
                    font.pixelSize: 11
                }
                Rectangle {
                    visible: tooltip.title !== ""
                    width: parent.width
                    height: 1
                    color: "#aeb3b9"
                }
                Text {
                    id: bodyText
                    width: Math.min(implicitWidth, tooltip.maximumWidth)
                    text: tooltip.text
                    font.pixelSize: 11
                    color: "black"
                    wrapMode: Text.WordWrap
                }
            }
        }
    }
}
