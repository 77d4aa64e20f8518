pragma Singleton
import QtQuick 2.15

QtObject {
    readonly property string save: "Ctrl+S"
    readonly property string importProfiles: "Ctrl+I"
    readonly property string exportProfiles: "Ctrl+E"
    readonly property string quit: "Ctrl+Q"
}
