import QtQuick 2.15
import QtGraphicalEffects 1.15

// A tooltip for `target`, shown 500 ms after the pointer entered it and
// placed in `layer` (a full-window item).
Item {
    id: tooltip
    property Item target: null
    property Item overlay: null
    property string title: ""
    property string text: ""
    property string orientation: "bottom"
    property bool hovered: false
    readonly property int maximumWidth: 300

    visible: box.opacity > 0
    parent: overlay ? overlay : (target ? target : null)
    z: 1000

    Timer {
        id: delay
        interval: 500
        onTriggered: tooltip.place()
    }
    onHoveredChanged: {
        if (hovered && text !== "") delay.restart()
        else { delay.stop(); box.opacity = 0 }
    }

    function place() {
        if (!target || !parent) return
        var below = orientation === "bottom"
        var origin = target.mapToItem(parent, 0, 0)
        if (below && parent.height - (origin.y + target.height) < 100) below = false
        box.x = Math.max(0, Math.min(parent.width - box.width, origin.x + target.width / 2 - box.width / 2))
        box.y = below ? origin.y + target.height + 6 : origin.y - box.height - 6
        box.opacity = 1
    }

    Rectangle {
        id: box
        opacity: 0
        color: "#dae0e7"
        width: Math.min(tooltip.maximumWidth, content.implicitWidth) + 16
        height: content.implicitHeight + 12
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
                width: Math.min(implicitWidth, tooltip.maximumWidth)
                text: tooltip.text
                font.pixelSize: 11
                color: "black"
                wrapMode: Text.WordWrap
            }
        }
    }
}
