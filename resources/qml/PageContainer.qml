import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import "OperationPageAction.js" as OperationPageAction

// The "Prepare" side panel: the operation pages, one open at a time under its header. A page's
// object and QML are made by the page factory the first time the page opens. Leaving the panel
// deactivates the open page; coming back opens the last one again.
Item {
    id: container
    objectName: "pageContainer"

    property var operationPageFactory: (typeof _applicationContext !== "undefined" && _applicationContext)
                                       ? _applicationContext.operationPageFactory : null
    property alias actions: actionsObject

    // Header titles in panel order, with the factory's page names.
    readonly property var pages: [
        { "name": "TranslatePage", "title": qsTr("Move") },
        { "name": "RotatePage", "title": qsTr("Rotate") },
        { "name": "BottomTopPage", "title": qsTr("Lay flat") },
        { "name": "RescalePage", "title": qsTr("Rescale") },
        { "name": "DuplicatePage", "title": qsTr("Duplicate") },
        { "name": "AutoplacementPage", "title": qsTr("Autoplace") }
    ]

    Actions {
        id: actionsObject
        operationPageFactory: container.operationPageFactory
    }

    onVisibleChanged: {
        if (!visible)
            actions.openPageGroup("")
        else if (actions.activePageGroup !== "operations")
            actions.togglePosition()
    }
    Component.onDestruction: actions.openPageGroup("")

    SystemPalette { id: colours }
    Rectangle { anchors.fill: parent; color: colours.window }

    ScrollView {
        anchors.fill: parent
        clip: true
        contentWidth: availableWidth

        Column {
            width: container.width
            spacing: 2

            Repeater {
                model: container.pages

                Column {
                    id: section
                    width: parent.width
                    readonly property string pageName: modelData.name
                    readonly property bool expanded: actions.activePageGroup === "operations"
                                                     && actions.activePage === pageName
                    property bool created: false

                    onExpandedChanged: {
                        if (expanded && !created) {
                            created = true
                            OperationPageAction.call(container.operationPageFactory, "CreatePage",
                                                     [contentRect, pageName])
                        }
                    }

                    Button {
                        objectName: "header" + section.pageName
                        width: parent.width
                        text: modelData.title
                        highlighted: section.expanded
                        onClicked: actions.setOperationPage(section.pageName)
                    }
                    Item {
                        id: contentRect
                        objectName: "content" + section.pageName
                        width: parent.width
                        visible: section.expanded
                        height: section.expanded && children.length > 0 ? children[0].height : 0
                    }
                }
            }
        }
    }
}
