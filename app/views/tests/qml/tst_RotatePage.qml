import QtQuick 2.12
import QtQuick.Window 2.12
import QtTest 1.2
import "../../../../resources/qml"
import "ViewChecks.js" as Views

// The rotate page over stand-ins of what its page object publishes.
Item {
    id: root
    width: 400
    height: 300

    QtObject { id: calls; property var log: [] }
    QtObject { id: m_x; property string m_value: "90"; onM_valueChanged: calls.log.push("x=" + m_value) }
    QtObject { id: m_y; property string m_value: "90"; onM_valueChanged: calls.log.push("y=" + m_value) }
    QtObject { id: m_z; property string m_value: "90"; onM_valueChanged: calls.log.push("z=" + m_value) }
    QtObject { id: m_x_delta; property string m_value: "0" }
    QtObject { id: m_y_delta; property string m_value: "0" }
    QtObject { id: m_z_delta; property string m_value: "0" }
    QtObject { id: m_dragging; property bool m_value: false }
    QtObject { id: m_snap; property bool m_value: false }
    QtObject { id: m_snap_amount; property int m_value: 45 }
    QtObject { id: m_lock_x; property bool m_value: false }
    QtObject { id: m_lock_y; property bool m_value: false }
    QtObject { id: m_lock_z; property bool m_value: false }
    QtObject { id: m_apply_x; function invoke() { calls.log.push("apply_x") } }
    QtObject { id: m_apply_y; function invoke() { calls.log.push("apply_y") } }
    QtObject { id: m_apply_z; function invoke() { calls.log.push("apply_z") } }
    QtObject { id: m_action_apply; function invoke() { calls.log.push("apply_all") } }

    Component { id: pageComponent; RotatePage {} }
    Item { id: elsewhere; y: 290; width: 10; height: 10; focus: true }

    TestCase {
        name: "RotatePage"
        when: windowShown

        // Other test programs on the same display may take the activation; keys need it back.
        function activate() {
            if (!root.Window.active) {
                root.Window.window.requestActivate()
                tryVerify(function() { return root.Window.active }, 5000)
            }
        }
        property var page: null

        function field(name) { return findChild(page, name + "Input") }

        function init() {
            activate()
            m_snap.m_value = false; m_snap_amount.m_value = 45
            m_x.m_value = "90"; m_y.m_value = "90"; m_z.m_value = "90"
            m_dragging.m_value = false
            m_lock_x.m_value = false; m_lock_y.m_value = false; m_lock_z.m_value = false
            page = createTemporaryObject(pageComponent, root)
            elsewhere.forceActiveFocus()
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

        function test_loading_turns_snapping_on_at_15() {
            compare(m_snap.m_value, true)
            compare(m_snap_amount.m_value, 15)
            compare(field("snapAmount").text, "15")
        }

        function test_shows_the_deltas_while_dragging() {
            m_z_delta.m_value = "0"
            compare(field("rotateZ").text, "90.00")
            m_dragging.m_value = true
            m_z_delta.m_value = "37.5"
            compare(field("rotateZ").text, "37.50")
            compare(field("rotateX").text, "0.00")
            verify(!field("rotateZ").enabled)
            m_dragging.m_value = false
            compare(field("rotateZ").text, "90.00")
            verify(field("rotateZ").enabled)
        }

        // Enter in a field clicks that axis's button: the angle is written, then the axis applied.
        function test_enter_applies_its_own_axis_data() {
            return [
                { tag: "X", axis: "X", log: ["x=30.00", "apply_x"] },
                { tag: "Y", axis: "Y", log: ["y=30.00", "apply_y"] },
                { tag: "Z", axis: "Z", log: ["z=30.00", "apply_z"] },
            ]
        }
        function test_enter_applies_its_own_axis(data) {
            type("rotate" + data.axis, "30")
            keyClick(Qt.Key_Return)
            compare(calls.log, data.log)
        }

        function test_apply_button_per_axis() {
            mouseClick(findChild(page, "applyY"))
            compare(calls.log, ["y=90.00", "apply_y"])
        }

        function test_lock_disables_field_and_button() {
            mouseClick(findChild(page, "lockX"))
            compare(m_lock_x.m_value, true)
            verify(!field("rotateX").enabled)
            verify(!findChild(page, "applyX").enabled)
            mouseClick(findChild(page, "applyX"))
            compare(calls.log, [])
            verify(field("rotateY").enabled)
        }

        function test_angle_range_data() {
            return [
                { tag: "180", text: "180", applied: true },
                { tag: "-180", text: "-180", applied: true },
                { tag: "180.01", text: "180.01", applied: false },
                { tag: "-181", text: "-181", applied: false },
            ]
        }
        function test_angle_range(data) {
            field("rotateX").forceActiveFocus()
            field("rotateX").text = data.text
            keyClick(Qt.Key_Return)
            compare(calls.log.indexOf("apply_x") >= 0, data.applied)
        }

        // An angle outside the range is not applied by the button either.
        function test_the_button_applies_no_angle_out_of_range() {
            type("rotateX", "200")
            mouseClick(findChild(page, "applyX"))
            compare(calls.log, [])
        }

        function test_the_lock_buttons_follow_the_properties() {
            m_lock_y.m_value = true
            verify(findChild(page, "lockY").checked)
            verify(!findChild(page, "lockX").checked)
            verify(!field("rotateY").enabled)
            m_lock_y.m_value = false
            verify(!findChild(page, "lockY").checked)
        }

        function test_snap_box_and_step() {
            var box = findChild(page, "snapBox")
            compare(box.text, "Snap each")
            verify(box.checked, "loading turned snapping on")
            m_snap.m_value = false
            verify(!box.checked)
            mouseClick(box)
            compare(m_snap.m_value, true)
            // A whole number of degrees from 0 to 90, written by Enter.
            compare(findChild(page, "snapAmount").unit, "°")
            type("snapAmount", "30")
            keyClick(Qt.Key_Return)
            compare(m_snap_amount.m_value, 30)
            type("snapAmount", "91")
            keyClick(Qt.Key_Return)
            compare(m_snap_amount.m_value, 30)
            for (var axis of ["X", "Y", "Z"])
                compare(findChild(page, "rotate" + axis).unit, "°", axis)
        }

        function test_zz_screenshot() {
            m_x.m_value = "90"; m_y.m_value = "0"; m_z.m_value = "45"
            var img = grabImage(page)
            verify(Views.distinctColours(img, page.width, page.height) > 2, "the page is not blank")
            img.save("page-rotate.png")
        }
    }
}
