import QtQuick 2.12
import QtTest 1.12
import "../../../../resources/qml"

Item {
    id: root
    width: 320
    height: 420

    ListModel {
        id: operations
        ListElement { m_name: "STL Import"; m_progress_value: 0.25; m_message: "Loading"; m_complete: false; m_url: ""; m_error_message: ""; m_estimated_execution_time: -1; m_remaining_execution_time: -1; m_remaining_filament: -1; m_ended_as_asked: "" }
        ListElement { m_name: "Print job"; m_progress_value: 0.75; m_message: "Printing"; m_complete: false; m_url: ""; m_error_message: ""; m_estimated_execution_time: 4000; m_remaining_execution_time: 3909; m_remaining_filament: 2500; m_ended_as_asked: "" }
        ListElement { m_name: "G-code export"; m_progress_value: 1.0; m_message: "Written"; m_complete: true; m_url: "/tmp/out put/part#1.gcode"; m_error_message: ""; m_estimated_execution_time: -1; m_remaining_execution_time: -1; m_remaining_filament: -1; m_ended_as_asked: "" }
        ListElement { m_name: "Repair"; m_progress_value: 0.4; m_message: "Fixing"; m_complete: true; m_url: ""; m_error_message: "The part could not be repaired."; m_estimated_execution_time: -1; m_remaining_execution_time: -1; m_remaining_filament: -1; m_ended_as_asked: "" }
    }

    // "m_operations_status" as the program publishes it: values with change signals, reached by `get`.
    QtObject {
        id: shownRow
        property int m_value: -1
        signal valueChanged()
    }
    QtObject {
        id: shownCount
        property int m_value: 0
        signal valueChanged()
    }
    QtObject {
        id: summary
        function get(name) {
            return name === "m_shown_row" ? shownRow : name === "m_shown_count" ? shownCount : null
        }
        // What the program does when an operation is added or completes: the row, then the count.
        function show(row) {
            shownRow.m_value = row
            shownRow.valueChanged()
            shownCount.m_value += 1
            shownCount.valueChanged()
        }
    }

    OperationsPanel {
        id: panel
        anchors.fill: parent
        model: operations
        status: summary
    }

    function findChild(item, name) {
        if (item.objectName === name)
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var found = findChild(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
    function rowNamed(name) {
        var rows = findChild(panel, "operationsList").contentItem.children
        for (var i = 0; i < rows.length; ++i)
            if (rows[i].objectName === "operationRow" && rows[i].name === name)
                return rows[i]
        return null
    }

    TestCase {
        name: "OperationsPanel"
        when: windowShown

        function test_rows_show_their_state_data() {
            return [
                { tag: "running", name: "STL Import", bar: true, state: false, error: false, remaining: "",
                  message: "Loading" },
                { tag: "print job", name: "Print job", bar: true, state: false, error: false,
                  remaining: "Time left 1:05:09 · Filament left 2.50 m", message: "Printing" },
                { tag: "done", name: "G-code export", bar: false, state: "Done", error: false, remaining: "",
                  message: "Written" },
                // A failure shows its error instead of the message.
                { tag: "failed", name: "Repair", bar: false, state: "Failed", error: true, remaining: "",
                  message: false }
            ]
        }
        function test_rows_show_their_state(data) {
            var row = rowNamed(data.name)
            verify(row, data.name)
            compare(findChild(row, "operationBar").visible, data.bar)
            var state = findChild(row, "operationState")
            compare(state.visible, data.state !== false)
            if (data.state !== false)
                compare(state.text, data.state)
            var error = findChild(row, "operationError")
            compare(error.visible, data.error)
            if (data.error)
                compare(error.color, row.warningColor)
            var remaining = findChild(row, "operationRemaining")
            compare(remaining.visible, data.remaining !== "")
            if (data.remaining !== "")
                compare(remaining.text, data.remaining)
            var message = findChild(row, "operationMessage")
            compare(message.visible, data.message !== false)
            if (data.message !== false)
                compare(message.text, data.message)
        }

        // How an operation the user stopped ended comes from the list, and so does its end: the figures
        // of a print job go with the bar.
        function test_a_stopped_operation_and_an_ended_print_from_the_list() {
            operations.setProperty(3, "m_ended_as_asked", "Stopped as you asked.")
            compare(findChild(rowNamed("Repair"), "operationState").text, "Stopped")
            compare(findChild(rowNamed("Repair"), "operationMessage").text, "Stopped as you asked.")
            operations.setProperty(3, "m_ended_as_asked", "")
            operations.setProperty(1, "m_complete", true)
            verify(!findChild(rowNamed("Print job"), "operationRemaining").visible)
            operations.setProperty(1, "m_complete", false)
            // Only the time, or only the filament, is still told.
            operations.setProperty(1, "m_remaining_filament", -1)
            verify(findChild(rowNamed("Print job"), "operationRemaining").visible)
            compare(findChild(rowNamed("Print job"), "operationRemaining").text, "Time left 1:05:09")
            operations.setProperty(1, "m_remaining_filament", 2500)
            operations.setProperty(1, "m_remaining_execution_time", -1)
            verify(findChild(rowNamed("Print job"), "operationRemaining").visible)
            operations.setProperty(1, "m_remaining_execution_time", 3909)
        }

        function test_bar_fill_follows_progress() {
            var row = rowNamed("Print job")
            var track = findChild(row, "operationBar")
            var fill = findChild(row, "operationBarFill")
            compare(fill.width, Math.round(track.width * 0.75))
            operations.setProperty(1, "m_progress_value", 1.5)
            compare(fill.width, track.width)
            operations.setProperty(1, "m_progress_value", 0.75)
        }

        function test_rows_only_for_the_operations_in_view() {
            var added = 300
            for (var i = 0; i < added; ++i)
                operations.append({ m_name: "Many " + i, m_progress_value: 0.5, m_message: "", m_complete: false,
                                    m_url: "", m_error_message: "", m_estimated_execution_time: -1,
                                    m_remaining_execution_time: -1, m_remaining_filament: -1 })
            // A session that kept a row of controls for each operation would grow by all of them.
            var count = function(item) {
                var n = item.objectName === "operationRow" ? 1 : 0
                for (var k = 0; k < item.children.length; ++k)
                    n += count(item.children[k])
                return n
            }
            var made = count(panel)
            verify(made > 0 && made < 50, made + " rows made for " + operations.count + " operations")
            operations.remove(4, added)
        }

        function test_the_row_the_summary_names_is_brought_into_view() {
            var row = function(name) {
                return { m_name: name, m_progress_value: 0.5, m_message: "", m_complete: false, m_url: "",
                         m_error_message: "", m_estimated_execution_time: -1, m_remaining_execution_time: -1,
                         m_remaining_filament: -1 }
            }
            var added = 20
            for (var i = 0; i < added; ++i)
                operations.append(row("Filler " + i))
            var list = findChild(panel, "operationsList")
            var inView = function(name) {
                var shown = rowNamed(name)
                return shown !== null && shown.y >= list.contentY - 0.5
                        && shown.y + shown.height <= list.contentY + list.height + 0.5
            }
            list.positionViewAtBeginning()
            operations.append(row("Generating GCode file."))
            summary.show(operations.count - 1)
            tryVerify(function() { return inView("Generating GCode file.") }, 2000, "a new row is in view")
            // The user scrolls away; the same row completing brings it back.
            list.positionViewAtBeginning()
            verify(!inView("Generating GCode file."))
            operations.setProperty(operations.count - 1, "m_complete", true)
            summary.show(operations.count - 1)
            tryVerify(function() { return inView("Generating GCode file.") }, 2000, "the completed row is in view")
            var grown = rowNamed("Generating GCode file.")
            var before = grown.height
            // The row grows (a message, an error): it stays wholly in view.
            operations.setProperty(operations.count - 1, "m_error_message",
                                   "The G-code would move outside the platform: the skirt goes to X 17.000, Y -7.000 mm.")
            tryVerify(function() { return grown.height > before + 10 }, 2000, "the row grows")
            tryVerify(function() { return inView("Generating GCode file.") }, 2000, "the grown row is still wholly in view")
            operations.remove(4, added + 1)
            list.positionViewAtBeginning()
        }

        // Scrolled to a row's middle, the list shows no half row under its title: the cut row is not drawn,
        // the rows wholly in view are.
        function test_no_row_is_cut_under_the_title() {
            var added = 12
            for (var i = 0; i < added; ++i)
                operations.append({ m_name: "Filler " + i, m_progress_value: 1.0, m_message: "Done " + i,
                                    m_complete: true, m_url: "", m_error_message: "", m_estimated_execution_time: -1,
                                    m_remaining_execution_time: -1, m_remaining_filament: -1 })
            var list = findChild(panel, "operationsList")
            list.positionViewAtIndex(4 + 3, ListView.Beginning)
            var cut = rowNamed("Filler 3")
            verify(cut)
            list.contentY = cut.y + cut.height / 2
            wait(20)
            compare(cut.opacity, 0, "the row the top edge cuts")
            var whole = 0
            var rows = list.contentItem.children
            for (var k = 0; k < rows.length; ++k) {
                var row = rows[k]
                if (row.objectName !== "operationRow" || !row.visible)
                    continue
                var inside = row.y >= list.contentY - 0.5 && row.y + row.height <= list.contentY + list.height + 0.5
                if (inside) {
                    compare(row.opacity, 1, row.name + " is wholly in view")
                    ++whole
                }
                if (row.y < list.contentY - 0.5)
                    compare(row.opacity, 0, row.name + " lies above the top edge")
            }
            verify(whole > 0)
            operations.remove(4, added)
            list.positionViewAtBeginning()
        }

        function test_an_ended_operation_is_told_with_its_outcome() {
            var ended = []
            var connection = function(name, succeeded) { ended.push(name + (succeeded ? " ok" : " failed")) }
            panel.operationEnded.connect(connection)
            operations.setProperty(0, "m_error_message", "broken.stl")
            operations.setProperty(0, "m_complete", true)
            operations.setProperty(1, "m_complete", true)
            compare(ended, ["STL Import failed", "Print job ok"])
            panel.operationEnded.disconnect(connection)
            operations.setProperty(0, "m_complete", false)
            operations.setProperty(0, "m_error_message", "")
            operations.setProperty(1, "m_complete", false)
        }

        function test_output_file_offers_its_folder() {
            var row = rowNamed("G-code export")
            var opened = []
            row.openUrl = function(address) { opened.push(address) }
            var button = findChild(row, "openFolderButton")
            verify(button.visible)
            verify(!findChild(rowNamed("STL Import"), "openFolderButton").visible)
            // An export that failed names its file but offers no folder to find it in.
            operations.setProperty(3, "m_url", "/tmp/out put/refused.gcode")
            compare(rowNamed("Repair").url, "/tmp/out put/refused.gcode")
            verify(!findChild(rowNamed("Repair"), "openFolderButton").visible)
            operations.setProperty(3, "m_url", "")
            mouseClick(button)
            compare(opened.length, 1)
            compare(opened[0], "file:///tmp/out%20put")
        }

        // A print the user stopped keeps its error, which is no failure: "Stopped", how it ended, and the error
        // in plain colour.
        function test_a_row_the_user_stopped_is_no_failure() {
            var row = Qt.createComponent("../../../../resources/qml/OperationsPanelRow.qml").createObject(root, {
                name: "Printing project.", complete: true, message: "Job execution failed. ",
                errorMessage: "Job was manually aborted.", endedAsAsked: "Stopped as you asked." })
            var state = findChild(row, "operationState")
            compare(state.text, "Stopped")
            verify(!Qt.colorEqual(state.color, row.warningColor))
            var message = findChild(row, "operationMessage")
            verify(message.visible)
            compare(message.text, "Stopped as you asked.")
            var error = findChild(row, "operationError")
            verify(error.visible)
            compare(error.text, "Job was manually aborted.")
            verify(!Qt.colorEqual(error.color, row.warningColor))
            grabImage(row).save("operations-row-stopped.png")
            row.endedAsAsked = ""
            compare(state.text, "Failed")
            verify(Qt.colorEqual(error.color, row.warningColor))
            row.destroy()
        }

        // A computer with no program to show folders: the click says so under the button, and a click that
        // works takes the word back.
        function test_a_folder_that_cannot_be_opened_says_why() {
            var row = rowNamed("G-code export")
            var failure = findChild(row, "openFolderFailure")
            verify(!failure.visible)
            row.openUrl = function(address) { return false }
            mouseClick(findChild(row, "openFolderButton"))
            verify(failure.visible)
            verify(failure.text.indexOf("Could not open the folder ") === 0, failure.text)
            verify(failure.text.indexOf("no program to show folders") > 0, failure.text)
            // The folder as the user knows it, not as an address.
            verify(failure.text.indexOf("/tmp/out put") > 0, failure.text)
            grabImage(panel).save("operations-panel-open-folder-failed.png")
            row.openUrl = function(address) { return true }
            mouseClick(findChild(row, "openFolderButton"))
            verify(!failure.visible)
        }

        function test_screenshot() {
            var image = grabImage(panel)
            image.save("operations-panel.png")
            var row = rowNamed("Repair")
            var error = findChild(row, "operationError")
            // Somewhere in the error line the warning colour is drawn.
            var at = error.mapToItem(panel, 0, 0)
            var found = false
            for (var x = 0; x < error.contentWidth && !found; ++x)
                for (var y = 0; y < error.height && !found; ++y) {
                    var c = image.pixel(at.x + x, at.y + y)
                    found = c.r > 0.6 && c.g < 0.35 && c.b < 0.35
                }
            verify(found, "error text in the warning colour")
        }
    }
}
