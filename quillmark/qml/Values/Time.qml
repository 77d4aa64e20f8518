pragma Singleton
import QtQuick 2.15

QtObject {
    readonly property int arrowRotation: 100
    readonly property int warningBar: 100
}
