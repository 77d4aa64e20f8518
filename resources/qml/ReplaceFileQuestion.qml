import QtQuick 2.12
import QtQuick.Controls 2.12

// Asks before a save replaces a file that exists: Yes replaces it, No leaves it as it is.
Dialog {
    id: question
    objectName: "replaceQuestion"
    // The local path of the file that would be replaced.
    property string file: ""
    signal replace(string file)

    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    modal: true
    // Only the two answers close it: Escape or a click outside must not replace or keep by accident.
    closePolicy: Popup.NoAutoClose
    title: "Replace file?"
    width: 480
    Label {
        objectName: "replaceQuestionText"
        width: question.availableWidth
        wrapMode: Text.Wrap
        text: {
            var slash = question.file.lastIndexOf("/")
            return "\"" + question.file.substring(slash + 1) + "\" already exists in " +
                    (slash > 0 ? question.file.substring(0, slash) : "/") + ". Replace it?"
        }
    }
    footer: DialogButtonBox {
        Button {
            objectName: "replaceQuestionYes"
            text: "Yes"
            DialogButtonBox.buttonRole: DialogButtonBox.YesRole
        }
        Button {
            objectName: "replaceQuestionNo"
            text: "No"
            DialogButtonBox.buttonRole: DialogButtonBox.NoRole
        }
    }
    onAccepted: question.replace(question.file)
}
