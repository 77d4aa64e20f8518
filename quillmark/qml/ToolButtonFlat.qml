import QtQuick 2.15
import "Values"
import "TrevComponents"

// A flat tool button: transparent, grey while hovered or pressed.
Rectangle {
    id: button
    property alias text: label.text
    property alias icon: image.source
    signal clicked()
    height: Dimensions.toolButtonHeight
    width: content.implicitWidth + 2 * Dimensions.toolPadding
    radius: Dimensions.toolRadius
    color: mouse.pressed ? Colors.toolPressed : (mouse.containsMouse ? Colors.toolHovered : "transparent")

    Row {
        id: content
        anchors.centerIn: parent
        spacing: Dimensions.toolInnerSpacing
        ColoredVectorImage {
            id: image
            anchors.verticalCenter: parent.verticalCenter
            width: Dimensions.toolIcon
            height: Dimensions.toolIcon
            color: Colors.toolText
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            color: Colors.toolText
            font.pixelSize: Dimensions.fontSize
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
