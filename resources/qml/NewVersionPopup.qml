import QtQuick 2.12
import QtQuick.Controls 2.12

// Offers the download of a newer version. "Yes" opens the address only when it is a web address
// (http or https); anything else is not handed to the system.
Dialog {
    id: popup
    objectName: "newVersionPopup"

    property string applicationName: "TrevBuilder"
    property string newVersion: ""
    property string uri: ""
    // Opens an address for the user; replaced in tests.
    property var openUrl: function(address) { return Qt.openUrlExternally(address) }

    function isWebAddress(address) {
        return /^https?:\/\/[^\s\/?#]+/i.test(address)
    }
    function accept_() {
        close()
        if (isWebAddress(uri))
            openUrl(uri)
        else
            console.warn("Not opening the download address, it is no web address:", uri)
    }

    title: "New version available"
    modal: true
    anchors.centerIn: parent
    closePolicy: Popup.CloseOnEscape

    Label {
        objectName: "newVersionText"
        text: "%1 %2  has been released.\nDo you want to download it now?".arg(popup.applicationName).arg(popup.newVersion)
    }

    footer: DialogButtonBox {
        Button {
            objectName: "newVersionYes"
            text: "Yes"
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
        Button {
            objectName: "newVersionLater"
            text: "Later"
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        onAccepted: popup.accept_()
        onRejected: popup.close()
    }
}
