import QtQuick 2.12
import QtQuick.Window 2.12

// The start-up window: fades in, stays, fades out and ends its event loop, 3000 ms in all.
Window {
    id: splash
    objectName: "splash"
    flags: Qt.SplashScreen | Qt.WindowStaysOnTopHint
    width: image.width
    height: image.height
    color: "transparent"
    opacity: 0.0
    visible: true

    Rectangle {
        id: image
        width: 480
        height: 270
        color: "#20303c"
        Text {
            anchors.centerIn: parent
            text: "TrevBuilder"
            color: "white"
            font.pixelSize: 40
        }
    }

    SequentialAnimation {
        running: true
        NumberAnimation { target: splash; property: "opacity"; to: 0.99; duration: 500 }
        PauseAnimation { duration: 2000 }
        NumberAnimation { target: splash; property: "opacity"; to: 0.0; duration: 500 }
        ScriptAction { script: Qt.quit() }
    }
}
