import QtQuick 2.15
import QtTest 1.15

TestCase {
    name: "PropertyTree"

    SignalSpy { id: spy }

    function watch(target, signalName) {
        spy.target = null
        spy.signalName = signalName
        spy.target = target
        spy.clear()
    }

    function test_values() {
        var count = m_tree.get("count")
        watch(count, "valueChanged")
        count.m_value = 1
        compare(spy.count, 0, "an equal value emits nothing")
        count.m_value = 5
        compare(count.m_value, 5)
        compare(spy.count, 1)

        var flag = m_tree.get("flag")
        flag.m_value = true
        verify(flag.m_value)
        var name = m_tree.get("name")
        name.m_value = "Grün"
        compare(name.m_value, "Grün")
        compare(m_tree.get("absent"), null)
    }

    function test_action() {
        var invoked = m_tree.get("invoked")
        watch(invoked, "valueChanged")
        m_tree.get("action").Invoke()
        m_tree.get("action").Invoke()
        compare(invoked.m_value, 2)
        compare(spy.count, 2)
    }

    function test_list() {
        var items = m_tree.get("items").m_list
        compare(items.length, 2)
        compare(items[0].m_value, "first")
        compare(items[1].m_value, 2)
    }

    function test_option() {
        var option = m_tree.get("option")
        compare(option.m_list, ["a", "b", "c"])
        compare(option.m_selected_index, -1)
        watch(option, "selectedIndexChanged")
        option.m_selected_index = 1
        compare(option.m_selected_index, 1)
        option.m_selected_index = 1
        option.m_selected_index = -1
        option.m_selected_index = 3
        compare(option.m_selected_index, 1, "out of range and negative indexes change nothing")
        compare(spy.count, 1)
    }

    // Edits use the separator of the user's locale: "." under C, "," under de_DE.
    function test_real_edits() {
        if (!m_tree.get("locale_ok").m_value)
            skip("the environment's locale is not installed")
        var sep = Qt.locale().decimalPoint
        var real = m_tree.get("real")
        watch(real, "valueChanged")
        real.m_value = "12"
        compare(real.m_value, "12")
        compare(spy.count, 1)
        real.m_caret_position = 2
        real.m_value = "12" + sep
        compare(real.m_value, "12" + sep)
        compare(real.m_caret_position, 3)
        compare(spy.count, 1, "12 and 12 followed by the separator are the same number")
        real.m_value = "12" + sep + "5"
        compare(real.m_value, "12" + sep + "5")
        compare(spy.count, 2)
        real.m_value = "12" + sep + "555"
        compare(real.m_value, "12" + sep + "5", "three decimals are refused")
        compare(real.m_caret_position, 4)
        real.m_value = "12345"
        compare(real.m_value, "12" + sep + "5", "five integer digits are refused")
        real.m_value = "-"
        compare(real.m_value, "-")

        var ranged = m_tree.get("ranged")
        ranged.m_value = "11"
        compare(ranged.m_value, "10")
        ranged.m_value = "0" + sep + "5"
        compare(ranged.m_value, "1")
        ranged.m_value = "10" + sep + "5"
        compare(ranged.m_value, "10" + sep + "5")
    }

    function test_real_focus_lost() {
        if (!m_tree.get("locale_ok").m_value)
            skip("the environment's locale is not installed")
        var sep = Qt.locale().decimalPoint
        var real = m_tree.get("focus")
        real.m_value = "7"
        real.HandleFocusLost()
        // The completed text is stored without a signal; a fresh read shows it.
        compare(real.m_value, "7" + sep + "00")
    }
}
