import QtQuick 2.15
import "Values"
import "TrevComponents"

// A small icon button of a list or parameter row; its icon is made only while it is shown.
Item {
    id: button
    property url icon
    property color iconColor: "#000000"
    property int iconSize: Dimensions.rowButtonIcon
    signal clicked()
    width: Dimensions.rowButton
    height: Dimensions.rowButton
    opacity: enabled ? 1 : 0.4
    Loader {
        anchors.centerIn: parent
        active: button.visible
        sourceComponent: ColoredVectorImage {
            width: button.iconSize
            height: button.iconSize
            source: button.icon
            color: button.iconColor
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
