import QtQuick 2.15
import QtGraphicalEffects 1.15

// A tooltip for `target`, shown 500 ms after the pointer entered it and
// placed in `overlay` (a full-window item). The box is made only when shown.
//
// `orientation` is the side of the target the box opens on ("bottom", "top",
// "left" or "right"); a box meant to open below opens above when the target's
// lower edge lies within 100 px of the overlay's bottom. `alignment` lines the
// box up with the target along that side: "left" or "right" (edges flush) or
// "center" below and above, "up" or "down" (edges flush) or "center" beside it.
// The box keeps 6 px from the target and stays within the overlay along that
// side; a pointer in the box's colour sits on the box's edge facing the target,
// at the middle of the target (kept 6 px off the box's corners), with its tip
// reaching the target.
Item {
    id: tooltip
    property Item target: null
    property Item overlay: null
    property string title: ""
    property string text: ""
    property string orientation: "bottom"
    property string alignment: "center"
    property bool hovered: false
    property bool shown: false
    readonly property int maximumWidth: 300
    readonly property int distance: 6
    readonly property real pointerSize: 6 * 1.4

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

    // The side the box opens on: the orientation, but below turns to above
    // near the overlay's bottom.
    function sideFor(origin) {
        if (orientation === "bottom" && height - (origin.y + target.height) < 100)
            return "top"
        return orientation
    }

    // Where a box of `length` starts along an axis, lined up with the target
    // that starts at `start` and is `extent` long, kept within `room`.
    function lineUp(start, extent, length, room, before, after) {
        var at = start + extent / 2 - length / 2
        if (alignment === before)
            at = start
        else if (alignment === after)
            at = start + extent - length
        return Math.max(0, Math.min(room - length, at))
    }

    Loader {
        active: tooltip.shown && tooltip.target !== null
        sourceComponent: Item {
            id: box
            width: Math.min(tooltip.maximumWidth, Math.max(titleText.implicitWidth, bodyText.implicitWidth)) + 16
            height: content.implicitHeight + 12
            opacity: 0
            Component.onCompleted: {
                var origin = tooltip.target.mapToItem(tooltip, 0, 0)
                var side = tooltip.sideFor(origin)
                var gap = tooltip.distance
                // The pointer's middle, in the overlay: at the middle of the target, kept off the box's
                // corners.
                var middleX = origin.x + tooltip.target.width / 2
                var middleY = origin.y + tooltip.target.height / 2
                var inset = gap
                if (side === "left" || side === "right") {
                    x = side === "left" ? origin.x - width - gap : origin.x + tooltip.target.width + gap
                    y = tooltip.lineUp(origin.y, tooltip.target.height, height, tooltip.height, "up", "down")
                    pointer.x = (side === "left" ? width : 0) - pointer.width / 2
                    pointer.y = Math.max(inset, Math.min(height - inset, middleY - y)) - pointer.height / 2
                } else {
                    x = tooltip.lineUp(origin.x, tooltip.target.width, width, tooltip.width, "left", "right")
                    y = side === "bottom" ? origin.y + tooltip.target.height + gap : origin.y - height - gap
                    pointer.x = Math.max(inset, Math.min(width - inset, middleX - x)) - pointer.width / 2
                    pointer.y = (side === "bottom" ? 0 : height) - pointer.height / 2
                }
                opacity = 1
            }
            Behavior on opacity { NumberAnimation { duration: 100 } }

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

            // The box's face and its pointer, a square turned by 45 degrees about its middle with half of
            // it outside the box's edge, drawn as one shape by the shadow below the text. The shape
            // reaches past the box by the pointer's half.
            Item {
                id: shape
                x: -tooltip.distance
                y: -tooltip.distance
                width: box.width + 2 * tooltip.distance
                height: box.height + 2 * tooltip.distance
                visible: false
                Rectangle {
                    id: face
                    x: tooltip.distance
                    y: tooltip.distance
                    width: box.width
                    height: box.height
                    color: "#dae0e7"
                    Rectangle {
                        id: pointer
                        objectName: "pointer"
                        width: tooltip.pointerSize
                        height: tooltip.pointerSize
                        rotation: 45
                        antialiasing: true
                        color: face.color
                    }
                }
            }
            DropShadow {
                z: -1
                anchors.fill: shape
                source: shape
                color: "#33000000"
                horizontalOffset: 1
                verticalOffset: 1
            }
        }
    }
}
