import QtQuick 2.15
import QtQuick.Controls 1.4
import "Values"
import "TrevComponents"

Item {
    id: header
    property var database: null
    signal actionRequested(string name)
    height: Dimensions.headerHeight

    Row {
        anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
        spacing: Dimensions.toolSpacing
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: Dimensions.logo
            height: Dimensions.logo
            sourceSize.width: 2 * Dimensions.logo
            sourceSize.height: 2 * Dimensions.logo
            source: Images.logo
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Edit Profiles"
            font.pixelSize: Dimensions.titleFont
            color: Colors.toolText
        }
        Item { width: 120; height: 1 }
        ToolButtonFlat {
            objectName: "importButton"
            anchors.verticalCenter: parent.verticalCenter
            text: "Import"
            icon: Images.importIcon
            onClicked: header.actionRequested("import")
        }
        ToolButtonFlat {
            objectName: "exportButton"
            anchors.verticalCenter: parent.verticalCenter
            text: "Export"
            icon: Images.exportIcon
            onClicked: header.actionRequested("export")
        }
    }
    Row {
        anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
        spacing: Dimensions.toolSpacing
        Text {
            objectName: "versionLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: header.database ? "OEM profile version: " + header.database.m_major + "." + header.database.m_minor : ""
            color: Colors.toolText
            font.pixelSize: Dimensions.fontSize
        }
        ToolButtonFlat {
            id: updateButton
            objectName: "updateButton"
            anchors.verticalCenter: parent.verticalCenter
            text: "Update profiles"
            icon: Images.refresh
            onClicked: header.actionRequested("update")
            Rectangle {
                objectName: "badge"
                visible: header.database !== null && header.database.m_updates !== 0
                anchors { right: parent.right; top: parent.top; rightMargin: -Dimensions.badgeMarginH; topMargin: Dimensions.badgeMarginV }
                radius: Dimensions.badgeRadius
                color: Colors.badge
                width: badgeText.implicitWidth + 2 * Dimensions.badgePaddingH
                height: badgeText.implicitHeight + 2 * Dimensions.badgePaddingV
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: header.database ? header.database.m_updates : ""
                    color: Colors.badgeText
                    font.pixelSize: Dimensions.badgeFont
                }
            }
        }
    }
}
