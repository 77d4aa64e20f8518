import QtQuick 2.12
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.12

// One model of the online service as a tile: its preview picture (or its initial while there is none),
// title, author, the favourite mark and the button that downloads it as a part. Preview pictures are
// loaded only from http and https addresses.
Item {
    id: tile

    property string title: ""
    property string description: ""
    property string previewUrl: ""
    property string authorFirstName: ""
    property string authorLastName: ""
    property bool favorite: false
    property var modelId: 0

    signal downloadRequested(var modelId)

    readonly property string previewSource: /^https?:\/\//i.test(previewUrl) ? previewUrl : ""

    Rectangle {
        anchors.fill: parent
        anchors.margins: 4
        radius: 4
        color: "#ffffff"
        border.color: "#d0d0d0"

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 6
            spacing: 2

            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 72

                Rectangle {
                    anchors.fill: parent
                    radius: 2
                    color: Qt.hsla((tile.modelId % 12) / 12, 0.45, 0.75, 1)
                    visible: preview.status !== Image.Ready
                    Label {
                        anchors.centerIn: parent
                        text: tile.title.charAt(0).toUpperCase()
                        font.pixelSize: 32
                        color: "#ffffff"
                    }
                }
                Image {
                    id: preview
                    objectName: "tilePreview"
                    anchors.fill: parent
                    source: tile.previewSource
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                }
                Label {
                    objectName: "tileFavorite"
                    anchors.top: parent.top
                    anchors.right: parent.right
                    visible: tile.favorite
                    text: "\u2605"
                    color: "#f9a825"
                    font.pixelSize: 18
                }
            }
            Label {
                Layout.fillWidth: true
                text: tile.title
                font.bold: true
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: (tile.authorFirstName + " " + tile.authorLastName).trim()
                color: "#606060"
                font.pixelSize: 11
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: tile.description
                color: "#606060"
                font.pixelSize: 11
                elide: Text.ElideRight
                visible: text !== ""
            }
            Item { Layout.fillHeight: true }
            Button {
                objectName: "tileDownload"
                Layout.fillWidth: true
                text: qsTr("Download")
                onClicked: tile.downloadRequested(tile.modelId)
            }
        }
    }
}
