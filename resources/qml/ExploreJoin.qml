import QtQuick 2.12
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.12

// The form that opens a new account with the online model service. Every field is needed; the password
// field is emptied once it was sent.
Item {
    id: join

    property string errorText: ""

    signal joinRequested(string email, string password, string firstName, string lastName)
    signal backChosen()

    readonly property bool canSubmit: emailField.text.trim() !== "" && passwordField.text !== ""
                                      && firstNameField.text.trim() !== "" && lastNameField.text.trim() !== ""

    function submit() {
        if (!canSubmit)
            return
        joinRequested(emailField.text.trim(), passwordField.text, firstNameField.text.trim(),
                      lastNameField.text.trim())
        passwordField.text = ""
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        Label {
            text: qsTr("Create an account")
            font.pixelSize: 18
            font.bold: true
        }
        TextField {
            id: firstNameField
            objectName: "joinFirstName"
            Layout.fillWidth: true
            placeholderText: qsTr("First name")
        }
        TextField {
            id: lastNameField
            objectName: "joinLastName"
            Layout.fillWidth: true
            placeholderText: qsTr("Last name")
        }
        TextField {
            id: emailField
            objectName: "joinEmail"
            Layout.fillWidth: true
            placeholderText: qsTr("E-mail address")
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        }
        TextField {
            id: passwordField
            objectName: "joinPassword"
            Layout.fillWidth: true
            placeholderText: qsTr("Password")
            echoMode: TextInput.Password
            onAccepted: join.submit()
        }
        Button {
            objectName: "joinButton"
            Layout.fillWidth: true
            text: qsTr("Join")
            enabled: join.canSubmit
            onClicked: join.submit()
        }
        ExploreErrorText {
            Layout.fillWidth: true
            text: join.errorText
        }
        Button {
            objectName: "joinBack"
            flat: true
            text: qsTr("Back to sign in")
            onClicked: join.backChosen()
        }
        Item { Layout.fillHeight: true }
    }
}
