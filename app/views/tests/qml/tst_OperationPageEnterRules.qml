import QtQuick 2.12
import QtQuick.Window 2.12
import QtTest 1.2
import "../../../../resources/qml"
import "ViewChecks.js" as Views

// Enter, ranges and choices of the autoplacement, duplicate and lay-flat pages over stand-ins of what
// their page objects publish.
Item {
    id: root
    width: 1200
    height: 400

    QtObject { id: calls; property var log: [] }
    QtObject { id: m_action_apply; function invoke() { calls.log.push("apply") } }
    // Autoplacement
    QtObject { id: m_parts_all; property bool m_value: true }
    QtObject { id: m_single_click; property bool m_value: true }
    QtObject { id: m_center; property bool m_value: true }
    QtObject { id: m_platform_margin; property string m_value: "15"; onM_valueChanged: calls.log.push("margin=" + m_value) }
    QtObject { id: m_part_distance; property string m_value: "5"; onM_valueChanged: calls.log.push("distance=" + m_value) }
    // Duplicate
    QtObject { id: m_number_extra_parts; property int m_value: 1; onM_valueChanged: calls.log.push("extra=" + m_value) }
    QtObject { id: m_spacing; property string m_value: "5"; onM_valueChanged: calls.log.push("spacing=" + m_value) }
    QtObject { id: m_along_options; property int m_value: 0 }
    // Lay flat
    QtObject { id: m_translate_value; property string m_value: "1"; onM_valueChanged: calls.log.push("z=" + m_value) }
    QtObject { id: m_bottom_plane; property bool m_value: true }
    QtObject { id: m_keep_original_z; property bool m_value: true }
    QtObject { id: m_face_picked; property bool m_value: true }

    Row {
        AutoplacementPage { id: autoplacement; width: 400 }
        DuplicatePage { id: duplicate; width: 400 }
        BottomTopPage { id: bottomTop; width: 400 }
    }
    Item { id: elsewhere; y: 390; width: 10; height: 10; focus: true }

    TestCase {
        name: "OperationPageEnterRules"
        when: windowShown

        // Other test programs on the same display may take the activation; keys need it back.
        function activate() {
            if (!root.Window.active) {
                root.Window.window.requestActivate()
                tryVerify(function() { return root.Window.active }, 5000)
            }
        }

        function pageNamed(name) {
            return { "autoplacement": autoplacement, "duplicate": duplicate, "bottomTop": bottomTop }[name]
        }

        function init() {
            activate()
            elsewhere.forceActiveFocus()
            m_platform_margin.m_value = "15"; m_part_distance.m_value = "5"
            m_number_extra_parts.m_value = 1; m_spacing.m_value = "5"; m_along_options.m_value = 0
            m_translate_value.m_value = "1"; m_keep_original_z.m_value = false
            m_parts_all.m_value = true; m_bottom_plane.m_value = true
            m_face_picked.m_value = true
            calls.log = []
        }

        function test_enter_rules_data() {
            return [
                { tag: "platform margin writes and places", page: "autoplacement", field: "platformMargin",
                  text: "10", log: ["margin=10.00", "apply"] },
                { tag: "part distance writes and places", page: "autoplacement", field: "partDistance",
                  text: "2.5", log: ["distance=2.50", "apply"] },
                { tag: "negative distance is refused", page: "autoplacement", field: "partDistance",
                  text: "-1", log: [] },
                { tag: "extra parts write and duplicate", page: "duplicate", field: "extraParts",
                  text: "3", log: ["extra=3", "apply"] },
                { tag: "no extra parts is allowed", page: "duplicate", field: "extraParts",
                  text: "0", log: ["extra=0", "apply"] },
                { tag: "100 extra parts are refused", page: "duplicate", field: "extraParts",
                  text: "100", log: [] },
                { tag: "a fraction of a part is refused", page: "duplicate", field: "extraParts",
                  text: "1.5", log: [] },
                { tag: "spacing writes and duplicates", page: "duplicate", field: "spacing",
                  text: "7.25", log: ["spacing=7.25", "apply"] },
                { tag: "translate to Z writes only", page: "bottomTop", field: "translateValue",
                  text: "-2", log: ["z=-2.00"] },
                { tag: "three decimals are refused", page: "bottomTop", field: "translateValue",
                  text: "0.125", log: [] },
            ]
        }
        function test_enter_rules(data) {
            var f = findChild(pageNamed(data.page), data.field + "Input")
            f.forceActiveFocus()
            f.text = data.text
            keyClick(Qt.Key_Return)
            compare(calls.log, data.log)
        }

        function test_apply_buttons_data() {
            return [ { tag: "autoplacement", page: "autoplacement" }, { tag: "duplicate", page: "duplicate" },
                     { tag: "lay flat", page: "bottomTop" } ]
        }
        function test_apply_buttons(data) {
            var button = findChild(pageNamed(data.page), "applyButton")
            mouseClick(button)
            compare(calls.log, ["apply"])
            button.forceActiveFocus()
            keyClick(Qt.Key_Enter)
            compare(calls.log, ["apply", "apply"])
        }

        function test_lay_flat_says_what_apply_waits_for() {
            var note = findChild(bottomTop, "pickFaceNote")
            verify(!note.visible)
            m_face_picked.m_value = false
            verify(note.visible)
            verify(note.text.indexOf("Click a face of a part") === 0, note.text)
            var button = findChild(bottomTop, "applyButton")
            verify(!button.enabled)
            mouseClick(button)
            button.forceActiveFocus()
            keyClick(Qt.Key_Enter)
            compare(calls.log, [], "no apply without a face")
            grabImage(bottomTop).save("page-lay-flat-no-face.png")
        }

        function test_choices_data() {
            return [
                { tag: "selected parts", page: "autoplacement", button: "selectedParts", target: m_parts_all, value: false },
                { tag: "along Y", page: "duplicate", button: "along1", target: m_along_options, value: 1 },
                { tag: "along X and Y", page: "duplicate", button: "along2", target: m_along_options, value: 2 },
                { tag: "top plane", page: "bottomTop", button: "topPlane", target: m_bottom_plane, value: false },
                { tag: "keep original Z", page: "bottomTop", button: "keepOriginalZ", target: m_keep_original_z, value: true },
            ]
        }
        function test_choices(data) {
            mouseClick(findChild(pageNamed(data.page), data.button))
            compare(data.target.m_value, data.value)
        }

        function test_choices_follow_the_properties() {
            m_along_options.m_value = 2
            verify(findChild(duplicate, "along2").checked)
            m_parts_all.m_value = false
            verify(findChild(autoplacement, "selectedParts").checked)
            m_keep_original_z.m_value = true
            verify(!findChild(bottomTop, "translateValueInput").enabled)
        }

        function test_zz_screenshots_data() {
            return [ { tag: "autoplace", page: "autoplacement", file: "page-autoplace.png" },
                     { tag: "duplicate", page: "duplicate", file: "page-duplicate.png" },
                     { tag: "lay flat", page: "bottomTop", file: "page-lay-flat.png" } ]
        }
        function test_zz_screenshots(data) {
            m_number_extra_parts.m_value = 3
            var page = pageNamed(data.page)
            var img = grabImage(page)
            verify(Views.distinctColours(img, page.width, page.height) > 2, "the page is not blank")
            img.save(data.file)
        }
    }
}
