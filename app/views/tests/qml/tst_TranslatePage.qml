import QtQuick 2.12
import QtQuick.Window 2.12
import QtTest 1.2
import "../../../../resources/qml"
import "ViewChecks.js" as Views

// The move page over stand-ins of what its page object publishes.
Item {
    id: root
    width: 400
    height: 420

    QtObject { id: calls; property var log: [] }
    QtObject { id: m_x; property string m_value: "1"; onM_valueChanged: calls.log.push("x=" + m_value) }
    QtObject { id: m_y; property string m_value: "1"; onM_valueChanged: calls.log.push("y=" + m_value) }
    QtObject { id: m_z; property string m_value: "1"; onM_valueChanged: calls.log.push("z=" + m_value) }
    QtObject { id: m_snap; property bool m_value: false }
    QtObject { id: m_snap_amount; property int m_value: 1 }
    QtObject { id: m_apply_z; function invoke() { calls.log.push("apply_z") } }
    QtObject { id: m_action_apply; function invoke() { calls.log.push("drop") } }
    QtObject { id: m_action_to_center_apply; function invoke() { calls.log.push("center") } }
    QtObject { id: m_has_selection; property bool m_value: true }

    TranslatePage { id: page }
    Component { id: otherWindow; Window { width: 100; height: 100; visible: true } }
    Item { id: elsewhere; y: 400; width: 10; height: 10; focus: true }

    TestCase {
        name: "TranslatePage"
        when: windowShown

        // Other test programs on the same display may take the activation; keys need it back.
        function activate() {
            if (!root.Window.active) {
                root.Window.window.requestActivate()
                tryVerify(function() { return root.Window.active }, 5000)
            }
        }

        function field(name) { return findChild(page, name + "Input") }

        function init() {
            activate()
            elsewhere.forceActiveFocus()
            m_x.m_value = "1"; m_y.m_value = "1"; m_z.m_value = "1"
            m_snap.m_value = false; m_snap_amount.m_value = 1
            m_has_selection.m_value = true
            calls.log = []
        }

        function type(name, text) {
            activate()
            var f = field(name)
            f.forceActiveFocus()
            f.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        function test_shows_the_properties_with_two_decimals() {
            m_x.m_value = "10.5"
            compare(field("moveX").text, Views.local("10.50"))
            compare(field("moveY").text, Views.local("1.00"))
        }

        // Enter in a field, or the button, writes X, Y and Z (the typed one and the two shown) and only
        // then moves the selection.
        function test_enter_writes_all_three_then_applies_z_data() {
            return [
                { tag: "return in X", key: Qt.Key_Return, in: "moveX", log: ["x=10.00", "y=1.00", "z=1.00", "apply_z"] },
                { tag: "enter in Y", key: Qt.Key_Enter, in: "moveY", log: ["x=1.00", "y=10.00", "z=1.00", "apply_z"] },
                { tag: "return in Z", key: Qt.Key_Return, in: "moveZ", log: ["x=1.00", "y=1.00", "z=10.00", "apply_z"] },
                { tag: "apply button", key: -1, in: "moveY", log: ["x=1.00", "y=10.00", "z=1.00", "apply_z"] },
                // Tabbing to the button writes the field; Return on the button then writes the two others
                // and moves.
                { tag: "return on the button", key: -2, in: "moveZ", log: ["z=10.00", "x=1.00", "y=1.00", "apply_z"] },
            ]
        }
        function test_enter_writes_all_three_then_applies_z(data) {
            type(data.in, "10")
            if (data.key === -1) {
                mouseClick(findChild(page, "applyButton"))
            } else if (data.key === -2) {
                findChild(page, "applyButton").forceActiveFocus()
                keyClick(Qt.Key_Return)
            } else {
                keyClick(data.key)
            }
            compare(calls.log, Views.localAll(data.log))
        }

        function test_negative_values_are_written() {
            type("moveY", "-20.25")
            keyClick(Qt.Key_Return)
            compare(calls.log, Views.localAll(["x=1.00", "y=-20.25", "z=1.00", "apply_z"]))
        }

        // Leaving a field writes what was typed and keeps showing it; Escape first puts the property's
        // value back, and then nothing is written.
        function test_leaving_a_field_writes_it_escape_restores_data() {
            return [
                { tag: "tab", escape: false, shown: "55.00", log: ["x=55.00"] },
                { tag: "escape, then tab", escape: true, shown: "1.00", log: [] },
            ]
        }
        function test_leaving_a_field_writes_it_escape_restores(data) {
            type("moveX", "55")
            if (data.escape) {
                keyClick(Qt.Key_Escape)
                compare(field("moveX").text, Views.local("1.00"))
            }
            keyClick(Qt.Key_Tab)
            verify(!field("moveX").activeFocus)
            compare(field("moveX").text, Views.local(data.shown))
            compare(calls.log, Views.localAll(data.log))
        }

        // A value the field does not take is not written when the field is left, and the field shows the
        // property again.
        function test_unacceptable_value_goes_back_on_focus_loss() {
            type("moveX", "10000")
            field("moveY").forceActiveFocus()
            compare(field("moveX").text, Views.local("1.00"))
            compare(calls.log, [])
        }

        // Switching to another window and back keeps what was typed.
        function test_other_window_is_no_focus_loss() {
            type("moveX", "55")
            var other = otherWindow.createObject(null)
            other.requestActivate()
            tryVerify(function() { return other.active }, 5000)
            other.destroy()
            activate()
            compare(field("moveX").text, "55")
            keyClick(Qt.Key_Return)
            compare(calls.log, Views.localAll(["x=55.00", "y=1.00", "z=1.00", "apply_z"]))
        }

        function test_out_of_range_is_not_applied_data() {
            return [
                { tag: "above 9999", text: "10000" },
                { tag: "below -9999", text: "-10000" },
                { tag: "three decimals", text: "1.125" },
            ]
        }
        function test_out_of_range_is_not_applied(data) {
            field("moveX").forceActiveFocus()
            field("moveX").text = data.text
            keyClick(Qt.Key_Return)
            compare(calls.log, [])
            compare(m_x.m_value, "1")
            // The field says what it takes.
            verify(findChild(page, "moveX").hintShown)
            compare(findChild(page, "moveX").hint,
                    "A number from " + Views.local("-9999.00") + " to " + Views.local("9999.00") + " with at most 2 decimals")
        }

        // A point is a decimal separator in every locale, the locale's own one too; group separators
        // never are, so that "1.5" cannot read as 15.
        function test_decimal_separators_data() {
            var comma = Qt.locale().decimalPoint === ","
            return [
                { tag: "point", text: "2.5", written: true },
                { tag: "comma", text: "2,5", written: comma },
                { tag: "two separators", text: "1.000,5", written: false },
            ]
        }
        function test_decimal_separators(data) {
            field("moveX").forceActiveFocus()
            field("moveX").text = data.text
            keyClick(Qt.Key_Return)
            compare(calls.log.length > 0, data.written)
            if (data.written)
                compare(calls.log[0], Views.local("x=2.50"))
        }

        function test_center_and_drop_buttons() {
            mouseClick(findChild(page, "centerButton"))
            mouseClick(findChild(page, "dropButton"))
            compare(calls.log, ["center", "drop"])
        }

        function test_without_a_selection_the_page_says_so_and_offers_no_position() {
            var note = findChild(page, "noSelectionNote")
            verify(!note.visible)
            m_has_selection.m_value = false
            verify(note.visible)
            verify(note.text.indexOf("No part is selected") === 0, note.text)
            for (var name of ["moveX", "moveY", "moveZ"])
                verify(!field(name).enabled, name + " is not offered")
            verify(!findChild(page, "centerButton").enabled)
            verify(!findChild(page, "dropButton").enabled)
            verify(!findChild(page, "applyButton").enabled)
            verify(!page.applyPosition(), "nothing is applied")
            compare(calls.log, [])
            m_has_selection.m_value = true
            verify(field("moveX").enabled)
        }

        function test_snap_edits_snap_and_amount() {
            mouseClick(findChild(page, "snapBox"))
            compare(m_snap.m_value, true)
            type("snapAmount", "5")
            keyClick(Qt.Key_Return)
            compare(m_snap_amount.m_value, 5)
            field("snapAmount").text = "100"
            keyClick(Qt.Key_Return)
            compare(m_snap_amount.m_value, 5)
        }

        // Each of X, Y and Z takes -9999 to 9999 mm; Apply with a value outside moves nothing, and the
        // value shows in the warning colour.
        function test_each_axis_keeps_its_range_data() {
            return [
                { tag: "Y above 9999", name: "moveY", text: "10000" },
                { tag: "Z below -9999", name: "moveZ", text: "-10000" },
                { tag: "X above 9999 with the button", name: "moveX", text: "10000", button: true },
            ]
        }
        function test_each_axis_keeps_its_range(data) {
            type(data.name, data.text)
            compare(field(data.name).color, "#c62828")
            if (data.button)
                mouseClick(findChild(page, "applyButton"))
            else
                keyClick(Qt.Key_Return)
            compare(calls.log, [])
        }

        function test_texts_and_units() {
            compare(findChild(page, "centerButton").text, "Center")
            compare(findChild(page, "dropButton").text, "Drop model")
            compare(findChild(page, "snapBox").text, "Snap each")
            for (var name of ["moveX", "moveY", "moveZ", "snapAmount"])
                compare(findChild(page, name).unit, "mm", name)
            // The snap step is a whole number.
            compare(field("snapAmount").text, "1")
            type("snapAmount", "100")
            compare(findChild(page, "snapAmount").hint, "A whole number from 0 to 99")
        }

        function test_the_snap_box_follows_the_property() {
            m_snap.m_value = true
            verify(findChild(page, "snapBox").checked)
            m_snap.m_value = false
            verify(!findChild(page, "snapBox").checked)
        }

        // While the user types, a change of the property (the part moved by a drag) leaves the typed
        // text alone.
        function test_typing_is_not_overwritten_by_the_property() {
            type("moveX", "55")
            m_x.m_value = "3"
            compare(field("moveX").text, "55")
            keyClick(Qt.Key_Escape)
            compare(field("moveX").text, Views.local("3.00"))
        }

        function test_zz_screenshot() {
            m_x.m_value = "10"; m_y.m_value = "20"; m_z.m_value = "0"
            var img = grabImage(page)
            verify(Views.distinctColours(img, page.width, page.height) > 2, "the page is not blank")
            img.save("page-move.png")
            m_has_selection.m_value = false
            wait(0)
            grabImage(page).save("page-move-no-selection.png")
        }
    }
}
