import QtQuick 2.12
import QtTest 1.12
import "../../../../resources/qml"

Item {
    id: root
    width: 320
    height: 60

    PartListItem {
        id: row
        width: 300
        index: 3
        name: "bracket"
        triangles: 1200
        nozzleCount: 2
    }

    SignalSpy { id: chosen; target: row; signalName: "printColorChosen" }
    SignalSpy { id: selected; target: row; signalName: "selectRequested" }
    SignalSpy { id: visibility; target: row; signalName: "visibilityToggled" }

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

    TestCase {
        name: "PartListItem"
        when: windowShown

        function init() {
            chosen.clear()
            selected.clear()
            visibility.clear()
            row.printColor = 0
            row.nozzleCount = 2
            row.isSelected = false
            // Clicks of consecutive cases would otherwise make double clicks.
            wait(Qt.styleHints.mouseDoubleClickInterval + 50)
        }

        function test_nozzle_cycles_between_one_and_two_data() {
            return [
                { tag: "none chosen yet", current: 0, next: 1 },
                { tag: "first", current: 1, next: 2 },
                { tag: "second", current: 2, next: 1 }
            ]
        }
        function test_nozzle_cycles_between_one_and_two(data) {
            row.printColor = data.current
            var button = findChild(row, "nozzleButton")
            verify(button.visible)
            mouseClick(button)
            compare(chosen.count, 1)
            compare(chosen.signalArguments[0][0], 3)
            compare(chosen.signalArguments[0][1], data.next)
        }

        function test_nozzle_choice_only_with_two_nozzles() {
            row.nozzleCount = 1
            var button = findChild(row, "nozzleButton")
            verify(button === null || !button.visible)
        }

        function test_click_reports_row_and_keys_data() {
            return [
                { tag: "plain", modifiers: Qt.NoModifier, shift: false, ctrl: false },
                { tag: "shift", modifiers: Qt.ShiftModifier, shift: true, ctrl: false },
                { tag: "ctrl", modifiers: Qt.ControlModifier, shift: false, ctrl: true }
            ]
        }
        function test_click_reports_row_and_keys(data) {
            mouseClick(findChild(row, "partName"), 5, 5, Qt.LeftButton, data.modifiers)
            compare(selected.count, 1)
            compare(selected.signalArguments[0][0], 3)
            compare(selected.signalArguments[0][1], data.shift)
            compare(selected.signalArguments[0][2], data.ctrl)
        }

        function test_visibility_switch() {
            var box = findChild(row, "visibleButton")
            mouseClick(box)
            compare(visibility.count, 1)
            compare(visibility.signalArguments[0][1], false)
        }

        // A part that needs repair or is too large for the printer is marked in red under its name; the mark
        // goes once the part fits.
        function test_marks_under_the_name_data() {
            return [
                { tag: "fits", buildableKnown: true, buildable: true, oversize: "", says: "1200 triangles",
                  red: false },
                { tag: "needs repair", buildableKnown: true, buildable: false, oversize: "",
                  says: "needs repair", red: true, whole: true },
                { tag: "too large", buildableKnown: true, buildable: true,
                  oversize: "280 mm tall, 45 mm more than the printer's 235 mm",
                  says: "too large for the printer", red: true, whole: true, picture: "partlistitem-too-large.png" },
                // Before its analysis has a verdict a part is not marked.
                { tag: "not analysed yet", buildableKnown: false, buildable: false, oversize: "",
                  says: "1200 triangles", red: false },
                { tag: "both", buildableKnown: true, buildable: false, oversize: "250 mm wide, 15 mm more than the printer's 235 mm",
                  says: "too large · needs repair", red: true, whole: true }
            ]
        }
        function test_marks_under_the_name(data) {
            row.buildableKnown = data.buildableKnown
            row.buildable = data.buildable
            row.oversize = data.oversize
            var details = findChild(row, "partDetails")
            compare(details.text, data.says)
            compare(Qt.colorEqual(details.color, "#c0392b"), data.red)
            // Beside the nozzle button the row is narrow: the mark still shows whole.
            if (data.whole)
                verify(!details.truncated, "the mark is cut")
            if (data.picture !== undefined) {
                grabImage(row).save(data.picture)
            }
            row.oversize = ""
            row.buildable = true
            compare(details.text, "1200 triangles")
        }

        // The row shows the part's name and colour, its visibility and the nozzle chosen.
        function test_name_colour_visibility_and_nozzle_follow_the_part() {
            compare(findChild(row, "partName").text, "bracket")
            row.partColor = "#2e7d32"
            verify(Qt.colorEqual(findChild(row, "partColor").color, "#2e7d32"))
            row.partColor = "#9e9e9e"
            var box = findChild(row, "visibleButton")
            verify(box.checked)
            row.isVisible = false
            verify(!box.checked)
            row.isVisible = true
            verify(box.checked)
            var button = findChild(row, "nozzleButton")
            row.printColor = 2
            compare(button.text, "2")
            row.printColor = 1
            compare(button.text, "1")
        }

        function test_selected_row_is_highlighted() {
            var plain = grabImage(row)
            row.isSelected = true
            var image = grabImage(row)
            image.save("partlistitem-selected.png")
            verify(image.pixel(2, 2) !== plain.pixel(2, 2))
            compare(image.pixel(2, 2), Qt.rgba(0xcf / 255, 0xe3 / 255, 0xf7 / 255, 1))
        }
    }
}
