import QtQuick 2.15
import QtGraphicalEffects 1.15

// A single-colour vector icon, rendered at twice its size and tinted.
Item {
    id: icon
    property alias source: image.source
    property color color: "#000000"
    implicitWidth: 16
    implicitHeight: 16

    Image {
        id: image
        anchors.fill: parent
        sourceSize.width: icon.width * 2
        sourceSize.height: icon.height * 2
        smooth: true
        visible: false
    }
    ColorOverlay {
        anchors.fill: image
        source: image
        color: icon.color
    }
}
