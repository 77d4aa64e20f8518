import QtQuick 2.12
import QtQuick.Window 2.12
import QtTest 1.2
import "../../../../resources/qml"
import "ViewChecks.js" as Views

// The rescale page over stand-ins of what its page object publishes.
Item {
    id: root
    width: 400
    height: 260

    QtObject { id: calls; property var log: [] }
    QtObject { id: m_x; property string m_value: "10"; onM_valueChanged: calls.log.push("x=" + m_value) }
    QtObject { id: m_y; property string m_value: "20"; onM_valueChanged: calls.log.push("y=" + m_value) }
    QtObject { id: m_z; property string m_value: "30"; onM_valueChanged: calls.log.push("z=" + m_value) }
    QtObject { id: m_x_factor; property string m_value: "100"; onM_valueChanged: calls.log.push("xf=" + m_value) }
    QtObject { id: m_y_factor; property string m_value: "100"; onM_valueChanged: calls.log.push("yf=" + m_value) }
    QtObject { id: m_z_factor; property string m_value: "100"; onM_valueChanged: calls.log.push("zf=" + m_value) }
    QtObject { id: m_uniform_rescale; property bool m_value: true }
    QtObject { id: m_action_apply; function invoke() { calls.log.push("apply") } }

    RescalePage { id: page }
    Item { id: elsewhere; y: 250; width: 10; height: 10; focus: true }
    // A window of its own, no child of the test's: a child window's activation counts as its parent's.
    Component { id: otherWindow; Window { width: 100; height: 100 } }

    TestCase {
        name: "RescalePage"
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
            m_x.m_value = "10"; m_y.m_value = "20"; m_z.m_value = "30"
            m_x_factor.m_value = "100"; m_y_factor.m_value = "100"; m_z_factor.m_value = "100"
            m_uniform_rescale.m_value = true
            calls.log = []
        }

        // Edits the field as a user would: the text up to its last character is there already, the
        // last character is typed.
        function typeLast(name, text) {
            activate()
            var f = field(name)
            f.forceActiveFocus()
            f.text = text.substring(0, text.length - 1)
            f.cursorPosition = f.text.length
            keyClick(text[text.length - 1])
        }

        function test_shows_sizes_and_factors_with_two_decimals() {
            compare(field("sizeY").text, Views.local("20.00"))
            compare(field("factorZ").text, Views.local("100.00"))
        }

        // An edit is written only when it differs from the property by one unit of the last decimal.
        function test_edit_written_on_one_unit_of_the_last_decimal_data() {
            return [
                { tag: "same value", property: "10", typed: "10.00", log: [] },
                { tag: "one unit up", property: "10", typed: "10.01", log: ["x=10.01"] },
                { tag: "one unit down", property: "10", typed: "9.99", log: ["x=9.99"] },
                { tag: "under one unit", property: "10.004", typed: "10.01", log: [] },
                { tag: "whole number", property: "10", typed: "12", log: ["x=12.00"] },
                { tag: "zero is refused", property: "10", typed: "0", log: [] },
                { tag: "over 9999.99", property: "10", typed: "10000", log: [] },
            ]
        }
        function test_edit_written_on_one_unit_of_the_last_decimal(data) {
            m_x.m_value = data.property
            calls.log = []
            typeLast("sizeX", Views.local(data.typed))
            compare(calls.log, Views.localAll(data.log))
        }

        // The page object's linked updates reach the fields under the same rule.
        function test_field_follows_property_on_one_unit_data() {
            return [
                { tag: "under one unit", value: "20.004", shown: "20.00" },
                { tag: "one unit", value: "20.01", shown: "20.01" },
                { tag: "larger", value: "7.5", shown: "7.50" },
            ]
        }
        function test_field_follows_property_on_one_unit(data) {
            field("sizeY").forceActiveFocus()
            field("sizeY").text = Views.local("20.00")
            m_y.m_value = data.value
            compare(field("sizeY").text, Views.local(data.shown))
        }

        function test_factor_edit_is_written() {
            typeLast("factorX", "200")
            compare(calls.log, Views.localAll(["xf=200.00"]))
        }

        function test_factors_back_to_100_when_the_page_loses_focus() {
            typeLast("factorY", "75")
            m_x_factor.m_value = "75"; m_z_factor.m_value = "75"
            elsewhere.forceActiveFocus()
            compare([m_x_factor.m_value, m_y_factor.m_value, m_z_factor.m_value], ["100", "100", "100"])
        }

        // Another window taking over is no focus loss, and the focus coming back with the window is none
        // either: the typed percentage stays.
        function test_factors_kept_while_another_window_is_active() {
            typeLast("factorY", "75")
            compare(m_y_factor.m_value, Views.local("75.00"))
            var other = otherWindow.createObject(null)
            other.show()
            other.requestActivate()
            tryVerify(function() { return other.active }, 5000, "other active")
            tryVerify(function() { return !root.Window.active }, 5000, "root inactive")
            compare(m_y_factor.m_value, Views.local("75.00"), "kept while the other window is active")
            other.destroy()
            activate()
            tryVerify(function() { return field("factorY").activeFocus }, 5000)
            compare(m_y_factor.m_value, Views.local("75.00"), "kept when the focus comes back")
        }

        function test_uniform_box_and_apply() {
            mouseClick(findChild(page, "uniformBox"))
            compare(m_uniform_rescale.m_value, false)
            mouseClick(findChild(page, "applyButton"))
            compare(calls.log, ["apply"])
        }

        function test_zz_screenshot() {
            m_x.m_value = "20"; m_y.m_value = "40"; m_z.m_value = "60"
            m_x_factor.m_value = "200"; m_y_factor.m_value = "200"; m_z_factor.m_value = "200"
            var img = grabImage(page)
            verify(Views.distinctColours(img, page.width, page.height) > 2, "the page is not blank")
            img.save("page-rescale.png")
        }
    }
}
