import QtQuick 2.15
import trevalis.rendering 1.0

// The 3D view beside a plain rectangle, on a window colour neither of them has.
Rectangle {
    width: 200
    height: 100
    color: "black"

    View3D {
        objectName: "view"
        x: 0
        y: 0
        width: 100
        height: 100
    }
    Rectangle {
        x: 100
        y: 0
        width: 100
        height: 100
        color: "#2060a0"
    }
}
