pragma Singleton
import QtQuick 2.15

QtObject {
    readonly property url add: "qrc:/resources/images/add.svg"
    readonly property url remove: "qrc:/resources/images/remove.svg"
    readonly property url undo: "qrc:/resources/images/undo.svg"
    readonly property url warning: "qrc:/resources/images/warning.svg"
    readonly property url arrow: "qrc:/resources/images/arrow.svg"
    readonly property url importIcon: "qrc:/resources/images/import.svg"
    readonly property url exportIcon: "qrc:/resources/images/export.svg"
    readonly property url refresh: "qrc:/resources/images/refresh.svg"
    readonly property url logo: "qrc:/resources/images/logo.svg"
}
