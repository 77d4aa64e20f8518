import QtQuick 2.12
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.12

// The sign-in form of the online model service: user name and password, with the ways to a new account
// and to a new password. The password field is emptied once it was sent.
Item {
    id: signIn

    property string errorText: ""

    signal signInRequested(string userName, string password)
    signal joinChosen()
    signal passwordChosen()

    readonly property bool canSubmit: userField.text.trim() !== "" && passwordField.text !== ""

    function submit() {
        if (!canSubmit)
            return
        signInRequested(userField.text.trim(), passwordField.text)
        passwordField.text = ""
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        Label {
            text: qsTr("Sign in to the model service")
            font.pixelSize: 18
            font.bold: true
        }
        TextField {
            id: userField
            objectName: "signInUser"
            Layout.fillWidth: true
            placeholderText: qsTr("E-mail address")
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            onAccepted: passwordField.forceActiveFocus()
        }
        TextField {
            id: passwordField
            objectName: "signInPassword"
            Layout.fillWidth: true
            placeholderText: qsTr("Password")
            echoMode: TextInput.Password
            onAccepted: signIn.submit()
        }
        Button {
            objectName: "signInButton"
            Layout.fillWidth: true
            text: qsTr("Sign in")
            enabled: signIn.canSubmit
            onClicked: signIn.submit()
        }
        ExploreErrorText {
            Layout.fillWidth: true
            text: signIn.errorText
        }
        Button {
            objectName: "joinLink"
            flat: true
            text: qsTr("Create an account…")
            onClicked: signIn.joinChosen()
        }
        Button {
            objectName: "passwordLink"
            flat: true
            text: qsTr("Forgot your password?")
            onClicked: signIn.passwordChosen()
        }
        Item { Layout.fillHeight: true }
    }
}
