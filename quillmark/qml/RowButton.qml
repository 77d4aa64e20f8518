import QtQuick 2.15
import "Values"
import "TrevComponents"

// A small icon button of a list or parameter row.
Item {
    id: button
    property alias icon: image.source
    property alias iconColor: image.color
    property int iconSize: Dimensions.rowButtonIcon
    signal clicked()
    width: Dimensions.rowButton
    height: Dimensions.rowButton
    opacity: enabled ? 1 : 0.4
    ColoredVectorImage {
        id: image
        anchors.centerIn: parent
        width: button.iconSize
        height: button.iconSize
    }
    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
