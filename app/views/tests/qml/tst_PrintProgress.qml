import QtQuick 2.12
import QtTest 1.12
import "../../../../resources/qml"
import "StandIns.js" as StandIns

Item {
    id: root
    width: 380
    height: 200

    property var active: StandIns.value(root, false)
    property var stage: StandIns.value(root, "")
    property var share: StandIns.value(root, 0)
    property var timeLeft: StandIns.value(root, -1)
    property var filamentLeft: StandIns.value(root, -1)
    property var result: StandIns.value(root, "")
    property var failed: StandIns.value(root, false)
    property var ending: StandIns.value(root, "")
    property var job: StandIns.map({ m_active: active, m_stage: stage, m_share: share, m_time_left: timeLeft,
                                     m_filament_left: filamentLeft, m_result: result, m_failed: failed,
                                     m_ending: ending })

    PrintProgress {
        id: progress
        width: parent.width
        job: root.job
    }

    function findChild(item, name) {
        if (item.objectName === name)
            return item
        var children = item.children || []
        for (var i = 0; i < children.length; ++i) {
            var found = findChild(children[i], name)
            if (found)
                return found
        }
        return null
    }

    TestCase {
        name: "PrintProgress"
        when: windowShown

        function test_what_the_page_says_data() {
            return [
                { tag: "no print yet", active: false, stage: "", share: 0, time: -1, filament: -1, result: "",
                  failed: false, visible: false },
                { tag: "printing", active: true, stage: "Printing", share: 0.427, time: 9988, filament: 20630,
                  result: "", failed: false, visible: true, says: "Printing · 42 %",
                  remaining: "Time left 2:46:28 · Filament left 20.63 m" },
                { tag: "paused", active: true, stage: "Paused", share: 0.5, time: 9000, filament: -1, result: "",
                  failed: false, visible: true, says: "Paused · 50 %", remaining: "Time left 2:30:00" },
                { tag: "finished", active: false, stage: "", share: 1, time: -1, filament: -1,
                  result: "Succesfully printed project.", failed: false, visible: true,
                  ended: "Print finished: Succesfully printed project." },
                { tag: "failed", active: false, stage: "", share: 0.3, time: -1, filament: -1,
                  result: "The printer stopped.", failed: true, visible: true, ended: "Print failed: The printer stopped." },
                { tag: "heating", active: true, stage: "Heating nozzle 1: 111 / 190 °C", share: 0, time: 9000,
                  filament: -1, result: "", failed: false, visible: true, says: "Heating nozzle 1: 111 / 190 °C · 0 %",
                  remaining: "Time left 2:30:00" },
                // The user's Stop and an emergency stop end as asked, in words of their own, not as failures.
                { tag: "stopped", active: false, stage: "", share: 0.3, time: -1, filament: -1,
                  result: "Job was manually aborted.", failed: false, ending: "stopped", visible: true,
                  ended: "Print stopped as you asked." },
                { tag: "stopped at the printer", active: false, stage: "", share: 0.3, time: -1, filament: -1,
                  result: "The print was stopped at the printer.", failed: false, ending: "stopped at the printer",
                  visible: true, ended: "Print stopped at the printer." },
                { tag: "halted", active: false, stage: "", share: 0.3, time: -1, filament: -1,
                  result: "Job was manually aborted.", failed: false, ending: "halted", visible: true,
                  ended: "Print halted by the emergency stop." }
            ]
        }
        function test_what_the_page_says(data) {
            root.active.m_value = data.active
            root.stage.m_value = data.stage
            root.share.m_value = data.share
            root.timeLeft.m_value = data.time
            root.filamentLeft.m_value = data.filament
            root.result.m_value = data.result
            root.failed.m_value = data.failed
            root.ending.m_value = data.ending !== undefined ? data.ending : ""
            compare(progress.visible, data.visible)
            var stage = findChild(progress, "printStage")
            compare(stage.visible, data.says !== undefined)
            if (data.says !== undefined)
                compare(stage.text, data.says)
            var remaining = findChild(progress, "printRemaining")
            compare(remaining.visible, data.remaining !== undefined)
            if (data.remaining !== undefined)
                compare(remaining.text, data.remaining)
            var ended = findChild(progress, "printResult")
            compare(ended.visible, data.ended !== undefined)
            if (data.ended !== undefined)
                compare(ended.text, data.ended)
            if (data.tag === "paused")
                verify(stage.color !== findChild(progress, "printRemaining").color, "a pause stands out")
            if (data.ending !== undefined)
                verify(!Qt.colorEqual(ended.color, "#c0392b"), "not in the failure's red")
            if (data.tag === "stopped" || data.tag === "halted" || data.tag === "heating")
                grabImage(root).save("print-progress-" + data.tag + ".png")
        }
    }
}
