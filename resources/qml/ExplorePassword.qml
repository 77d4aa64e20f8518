import QtQuick 2.12
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.12

// Asks the online model service to send a new password to an e-mail address. The service answers
// nothing here, so the form only says that the request went out.
Item {
    id: password

    signal passwordRequested(string email)
    signal backChosen()

    property bool sent: false

    readonly property bool canSubmit: emailField.text.trim() !== ""

    function submit() {
        if (!canSubmit)
            return
        passwordRequested(emailField.text.trim())
        sent = true
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        Label {
            text: qsTr("New password")
            font.pixelSize: 18
            font.bold: true
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: qsTr("Enter the e-mail address of your account; the service sends the way to a new password there.")
        }
        TextField {
            id: emailField
            objectName: "passwordEmail"
            Layout.fillWidth: true
            placeholderText: qsTr("E-mail address")
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            onTextChanged: password.sent = false
            onAccepted: password.submit()
        }
        Button {
            objectName: "passwordButton"
            Layout.fillWidth: true
            text: qsTr("Send")
            enabled: password.canSubmit
            onClicked: password.submit()
        }
        Label {
            objectName: "passwordSent"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            visible: password.sent
            text: qsTr("The request was sent. Check your e-mail.")
        }
        Button {
            objectName: "passwordBack"
            flat: true
            text: qsTr("Back to sign in")
            onClicked: password.backChosen()
        }
        Item { Layout.fillHeight: true }
    }
}
