import QtQuick 2.12
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.12

// Shares one part of the project with the online model service: its picture, a title, a description,
// tags, the licence and the unit the part is drawn in; then either uploads it as it is or has the service
// repair it (the repaired model takes the part's place). While the service view model reports an upload
// or repair at work ("m_repair_state" of "m_model_harbor" above 0) the dialog shows the step and sends
// nothing more; a service error ("m_last_error") that arrives after a request shows in the warning colour.
//
// Open it with openFor(partId, partName). The parameters of the "UploadModel" and "RepairModel" commands
// leave through uploadRequested and repairRequested.
Popup {
    id: share

    property var harbor: typeof m_model_harbor !== "undefined" ? m_model_harbor : null
    // Handed to the part's picture; without it the dialog shows a placeholder.
    property var applicationContext: null

    property var partId: -1
    property string partName: ""

    signal uploadRequested(var parameters)
    signal repairRequested(var parameters)

    // The six licences: what the three licence choices allow, and the service's number for each.
    readonly property var licences: [
        { "id": 1, "commercial": true, "modification": true, "sameLicence": false,
          "text": qsTr("Commercial use and modification allowed; derivatives under any licence") },
        { "id": 2, "commercial": true, "modification": true, "sameLicence": true,
          "text": qsTr("Commercial use and modification allowed; derivatives under the same licence") },
        { "id": 3, "commercial": true, "modification": false, "sameLicence": false,
          "text": qsTr("Commercial use allowed; no modification") },
        { "id": 4, "commercial": false, "modification": true, "sameLicence": false,
          "text": qsTr("Modification allowed, no commercial use; derivatives under any licence") },
        { "id": 5, "commercial": false, "modification": true, "sameLicence": true,
          "text": qsTr("Modification allowed, no commercial use; derivatives under the same licence") },
        { "id": 6, "commercial": false, "modification": false, "sameLicence": false,
          "text": qsTr("No commercial use, no modification") }
    ]
    // The unit choices in the order of the service's numbers (0 millimetres, 1 inches).
    readonly property var units: [qsTr("Millimetres"), qsTr("Inches")]

    readonly property int repairState: _harborValue("m_repair_state", 0)
    readonly property string lastError: _harborValue("m_last_error", "")
    readonly property bool busy: repairState !== 0
    readonly property bool canSend: !busy && partId >= 0 && titleField.text.trim() !== ""
    readonly property var licence: licences[licenceIndex()]

    // Whether the last request was a repair (its chain has six steps, an upload two).
    property bool repairing: false
    // The service error to show: one that arrived after the dialog sent its last request.
    property string shownError: ""
    property bool _requestSent: false

    function _harborValue(name, fallback) {
        var property = harbor ? harbor.get(name) : null
        return property && property.m_value !== undefined ? property.m_value : fallback
    }

    function openFor(id, name) {
        partId = id
        partName = name
        titleField.text = name
        descriptionField.text = ""
        tagsField.text = ""
        commercialBox.checked = true
        modificationBox.checked = true
        anyLicenceButton.checked = true
        unitBox.currentIndex = 0
        shownError = ""
        _requestSent = false
        open()
    }

    // The index in `licences` of what the three choices say.
    function licenceIndex() {
        var sameLicence = modificationBox.checked && sameLicenceButton.checked
        for (var i = 0; i < licences.length; ++i) {
            var row = licences[i]
            if (row.commercial === commercialBox.checked && row.modification === modificationBox.checked
                    && row.sameLicence === sameLicence)
                return i
        }
        return licences.length - 1
    }

    // The tags of a comma-separated text: trimmed, without empty ones and without repeats, in order.
    function tagList(text) {
        var tags = []
        text.split(",").forEach(function(tag) {
            var trimmed = tag.trim()
            if (trimmed !== "" && tags.indexOf(trimmed) < 0)
                tags.push(trimmed)
        })
        return tags
    }

    function parameters() {
        return {
            "id": partId,
            "name": titleField.text.trim(),
            "description": descriptionField.text,
            "units": unitBox.currentIndex,
            "licensing": licence.id,
            "tags": tagList(tagsField.text)
        }
    }

    function stepText(state) {
        switch (state) {
        case 1: return qsTr("Preparing the part…")
        case 2: return qsTr("Uploading…")
        case 3: return qsTr("The service is analysing the model…")
        case 4: return qsTr("The service is repairing the model…")
        case 5: return qsTr("Downloading the repaired model…")
        case 6: return qsTr("Importing the repaired model…")
        default: return ""
        }
    }

    function send(repair) {
        if (!canSend)
            return
        repairing = repair
        shownError = ""
        _requestSent = true
        if (repair)
            repairRequested(parameters())
        else
            uploadRequested(parameters())
    }

    onLastErrorChanged: if (_requestSent) shownError = lastError

    modal: true
    focus: true
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    width: 380
    padding: 12
    closePolicy: Popup.CloseOnEscape

    contentItem: ColumnLayout {
        spacing: 8

        RowLayout {
            spacing: 10
            Item {
                id: thumbnailFrame
                objectName: "shareThumbnail"
                Layout.preferredWidth: 72
                Layout.preferredHeight: 72

                // The part's picture comes from the program's own item type, which exists only inside the
                // program; elsewhere the placeholder stays.
                property var picture: null
                Component.onCompleted: {
                    try {
                        picture = Qt.createQmlObject("import trevalis.scene 1.0; PartThumbnail { anchors.fill: parent }",
                                                     thumbnailFrame, "SharePopupThumbnail")
                    } catch (error) {
                        picture = null
                    }
                }
                Binding {
                    target: thumbnailFrame.picture
                    when: thumbnailFrame.picture !== null
                    property: "m_part_id"
                    value: share.partId
                }
                Binding {
                    target: thumbnailFrame.picture
                    when: thumbnailFrame.picture !== null && share.applicationContext !== null
                    property: "m_application_context"
                    value: share.applicationContext
                }
                Rectangle {
                    anchors.fill: parent
                    z: -1
                    color: "#eceff1"
                    border.color: "#cfd8dc"
                    Label {
                        anchors.centerIn: parent
                        visible: thumbnailFrame.picture === null || thumbnailFrame.picture.m_updating_image
                        text: share.partName.charAt(0).toUpperCase()
                        font.pixelSize: 28
                        color: "#90a4ae"
                    }
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Label {
                    text: qsTr("Share a part")
                    font.pixelSize: 16
                    font.bold: true
                }
                Label {
                    objectName: "sharePartName"
                    Layout.fillWidth: true
                    text: share.partName
                    elide: Text.ElideRight
                    color: "#606060"
                }
            }
        }

        TextField {
            id: titleField
            objectName: "shareTitle"
            Layout.fillWidth: true
            placeholderText: qsTr("Title")
        }
        TextArea {
            id: descriptionField
            objectName: "shareDescription"
            Layout.fillWidth: true
            Layout.preferredHeight: 60
            placeholderText: qsTr("Description")
            wrapMode: TextEdit.Wrap
        }
        TextField {
            id: tagsField
            objectName: "shareTags"
            Layout.fillWidth: true
            placeholderText: qsTr("Tags, separated by commas")
        }

        Label { text: qsTr("Licence"); font.bold: true }
        CheckBox {
            id: commercialBox
            objectName: "shareCommercial"
            text: qsTr("Allow commercial use")
            checked: true
        }
        CheckBox {
            id: modificationBox
            objectName: "shareModification"
            text: qsTr("Allow modifications")
            checked: true
        }
        ButtonGroup { id: derivativesGroup }
        RadioButton {
            id: anyLicenceButton
            objectName: "shareAnyLicence"
            Layout.leftMargin: 24
            text: qsTr("Derivatives under any licence")
            checked: true
            enabled: modificationBox.checked
            ButtonGroup.group: derivativesGroup
        }
        RadioButton {
            id: sameLicenceButton
            objectName: "shareSameLicence"
            Layout.leftMargin: 24
            text: qsTr("Derivatives under the same licence")
            enabled: modificationBox.checked
            ButtonGroup.group: derivativesGroup
        }
        Label {
            objectName: "shareLicenceText"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: "#606060"
            text: share.licence.text
        }

        RowLayout {
            Label { text: qsTr("Unit") }
            ComboBox {
                id: unitBox
                objectName: "shareUnit"
                Layout.fillWidth: true
                model: share.units
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: share.busy
            Label {
                objectName: "shareStep"
                Layout.fillWidth: true
                text: share.stepText(share.repairState)
            }
            ProgressBar {
                objectName: "shareProgress"
                Layout.fillWidth: true
                from: 0
                to: share.repairing ? 6 : 2
                value: Math.min(share.repairState, to)
            }
        }
        ExploreErrorText {
            Layout.fillWidth: true
            text: share.shownError
        }

        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            Button {
                objectName: "shareUpload"
                text: qsTr("Upload")
                enabled: share.canSend
                onClicked: share.send(false)
            }
            Button {
                objectName: "shareRepair"
                text: qsTr("Repair")
                enabled: share.canSend
                onClicked: share.send(true)
            }
            Button {
                objectName: "shareClose"
                text: qsTr("Close")
                onClicked: share.close()
            }
        }
    }
}
