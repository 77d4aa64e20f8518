import QtQuick 2.12
import QtQuick.Controls 2.15
import QtTest 1.2
import "../../../../resources/qml"

// The share dialog against a stand-in of the service's property map: the licence the three choices give,
// the unit, the tags, what upload and repair send, and how a running repair and an error show.
Item {
    id: root
    width: 400
    height: 800

    QtObject { id: repairState; property int m_value: 0 }
    QtObject { id: lastError; property string m_value: "" }
    QtObject {
        id: m_model_harbor
        function get(name) {
            return name === "m_repair_state" ? repairState : name === "m_last_error" ? lastError : null
        }
    }

    SharePopup {
        id: share
        parent: root
    }

    SignalSpy { id: uploads; target: share; signalName: "uploadRequested" }
    SignalSpy { id: repairs; target: share; signalName: "repairRequested" }

    TestCase {
        name: "SharePopup"
        when: windowShown

        function child(name) {
            var item = findChild(share.contentItem, name)
            verify(item, name)
            return item
        }

        function init() {
            repairState.m_value = 0
            lastError.m_value = ""
            share.openFor(7, "bracket")
            tryCompare(share, "opened", true)
            uploads.clear()
            repairs.clear()
        }

        function cleanup() {
            share.close()
            tryCompare(share, "visible", false)
        }

        function test_licenceFollowsTheThreeChoices_data() {
            return [
                { tag: "commercial, modifiable, any licence", commercial: true, modification: true, same: false, id: 1 },
                { tag: "commercial, modifiable, same licence", commercial: true, modification: true, same: true, id: 2 },
                { tag: "commercial, not modifiable", commercial: true, modification: false, same: false, id: 3 },
                { tag: "commercial, not modifiable, same ignored", commercial: true, modification: false, same: true, id: 3 },
                { tag: "not commercial, modifiable, any licence", commercial: false, modification: true, same: false, id: 4 },
                { tag: "not commercial, modifiable, same licence", commercial: false, modification: true, same: true, id: 5 },
                { tag: "neither", commercial: false, modification: false, same: false, id: 6 },
                { tag: "neither, same ignored", commercial: false, modification: false, same: true, id: 6 }
            ]
        }

        function test_licenceFollowsTheThreeChoices(data) {
            if (child("shareCommercial").checked !== data.commercial)
                mouseClick(child("shareCommercial"))
            if (data.same)
                mouseClick(child("shareSameLicence"))
            if (child("shareModification").checked !== data.modification)
                mouseClick(child("shareModification"))
            compare(child("shareSameLicence").enabled, data.modification)
            compare(share.licence.id, data.id)
            compare(child("shareLicenceText").text, share.licences[data.id - 1].text)
            mouseClick(child("shareUpload"))
            compare(uploads.count, 1)
            compare(uploads.signalArguments[0][0].licensing, data.id)
        }

        function test_sixDistinctLicences() {
            compare(share.licences.length, 6)
            var texts = {}
            for (var i = 0; i < 6; ++i) {
                compare(share.licences[i].id, i + 1)
                texts[share.licences[i].text] = true
            }
            compare(Object.keys(texts).length, 6)
        }

        function test_unitIsMillimetresOrInches() {
            var unit = child("shareUnit")
            compare(unit.count, 2)
            compare(unit.textAt(0), "Millimetres")
            compare(unit.textAt(1), "Inches")
            compare(share.parameters().units, 0)
            unit.currentIndex = 1
            compare(share.parameters().units, 1)
            share.openFor(8, "gear")
            compare(share.parameters().units, 0, "a new part starts in millimetres")
        }

        function test_tags_data() {
            return [
                { tag: "none", text: "", tags: [] },
                { tag: "trimmed, empty ones dropped", text: " gear , ,bracket,, ", tags: ["gear", "bracket"] },
                { tag: "repeats dropped", text: "gear,gear, gear", tags: ["gear"] },
                { tag: "spaces inside kept", text: "wall mount", tags: ["wall mount"] }
            ]
        }

        function test_tags(data) {
            compare(share.tagList(data.text), data.tags)
        }

        function test_uploadAndRepairSendTheFields_data() {
            return [
                { tag: "upload", button: "shareUpload", spy: uploads, other: repairs, steps: 2 },
                { tag: "repair", button: "shareRepair", spy: repairs, other: uploads, steps: 6 }
            ]
        }

        function test_uploadAndRepairSendTheFields(data) {
            compare(child("shareTitle").text, "bracket", "the title starts as the part's name")
            child("shareTitle").text = " Wall bracket "
            child("shareDescription").text = "Holds a shelf."
            child("shareTags").text = "shelf, wall"
            child("shareUnit").currentIndex = 1
            mouseClick(child(data.button))
            compare(data.spy.count, 1)
            compare(data.other.count, 0)
            compare(data.spy.signalArguments[0][0], { "id": 7, "name": "Wall bracket", "description": "Holds a shelf.",
                                                      "units": 1, "licensing": 1, "tags": ["shelf", "wall"] })
            repairState.m_value = 1
            compare(child("shareProgress").to, data.steps)
        }

        function test_nothingIsSentWithoutATitleOrWhileBusy() {
            child("shareTitle").text = "  "
            verify(!child("shareUpload").enabled)
            verify(!child("shareRepair").enabled)
            share.send(true)
            compare(repairs.count, 0)
            child("shareTitle").text = "bracket"
            repairState.m_value = 3
            verify(!child("shareUpload").enabled)
            share.send(false)
            compare(uploads.count, 0)
            repairState.m_value = 0
            verify(child("shareUpload").enabled)
        }

        function test_repairStateShowsItsStep_data() {
            return [
                { tag: "idle", state: 0, text: "" },
                { tag: "export", state: 1, text: "Preparing the part…" },
                { tag: "upload", state: 2, text: "Uploading…" },
                { tag: "analysis", state: 3, text: "The service is analysing the model…" },
                { tag: "repair", state: 4, text: "The service is repairing the model…" },
                { tag: "download", state: 5, text: "Downloading the repaired model…" },
                { tag: "import", state: 6, text: "Importing the repaired model…" }
            ]
        }

        function test_repairStateShowsItsStep(data) {
            mouseClick(child("shareRepair"))
            repairState.m_value = data.state
            compare(child("shareStep").visible, data.state !== 0)
            compare(child("shareStep").text, data.text)
            compare(child("shareProgress").value, data.state)
        }

        function test_errorShowsOnlyAfterARequest() {
            var error = child("exploreError")
            lastError.m_value = "An older error"
            verify(!error.visible, "an error from before the request is not this dialog's")
            mouseClick(child("shareUpload"))
            lastError.m_value = "The upload failed."
            verify(error.visible)
            compare(error.text, "The upload failed.")
        }

        // Opened again, the dialog starts afresh: the part's name as the title, no description, tags or old
        // error; it names the part it shares.
        function test_openedAgainItStartsAfresh() {
            compare(child("sharePartName").text, "bracket")
            child("shareDescription").text = "A bracket"
            child("shareTags").text = "shelf"
            mouseClick(child("shareUpload"))
            lastError.m_value = "The upload failed."
            verify(child("exploreError").visible)
            share.close()
            tryCompare(share, "visible", false)
            share.openFor(9, "gear")
            tryCompare(share, "opened", true)
            compare(child("sharePartName").text, "gear")
            compare(child("shareTitle").text, "gear")
            compare(child("shareDescription").text, "")
            compare(child("shareTags").text, "")
            verify(!child("exploreError").visible)
            lastError.m_value = "Another error"
            verify(!child("exploreError").visible, "no request sent since it opened")
        }

        // Without modifications allowed there are no derivatives to license; Close closes.
        function test_derivativesOnlyWithModificationsAndClose() {
            verify(child("shareSameLicence").enabled)
            mouseClick(child("shareModification"))
            verify(!child("shareSameLicence").enabled)
            verify(!child("shareAnyLicence").enabled)
            mouseClick(child("shareModification"))
            mouseClick(child("shareClose"))
            tryCompare(share, "visible", false)
        }

        function test_thumbnailPlaceholderWithoutTheProgram() {
            var frame = child("shareThumbnail")
            compare(frame.picture, null)
            compare(frame.width, 72)
            compare(frame.height, 72)
        }

        function test_screenshotDuringARepair() {
            child("shareTags").text = "shelf, wall"
            mouseClick(child("shareRepair"))
            repairState.m_value = 4
            wait(50)
            var img = grabImage(root)
            img.save("share-dialog-repair.png")
            var bar = child("shareProgress")
            var y = bar.height / 2
            var filled = bar.mapToItem(root, bar.width * 0.3, y)
            var empty = bar.mapToItem(root, bar.width * 0.9, y)
            verify(!Qt.colorEqual(img.pixel(filled.x, filled.y), img.pixel(empty.x, empty.y)),
                   "the bar is filled two thirds of the way")
        }
    }
}
