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
                // Neither figure known yet: no empty line under the bar.
                { tag: "printing without figures", active: true, stage: "Printing", share: 0.1, time: -1, filament: -1,
                  result: "", failed: false, visible: true, says: "Printing · 10 %" },
                // The next print runs while the last one's outcome is still published: only the print that runs shows.
                { tag: "printing after a finished print", active: true, stage: "Printing", share: 0.2, time: 60,
                  filament: -1, result: "Succesfully printed project.", failed: false, visible: true,
                  says: "Printing · 20 %", remaining: "Time left 1:00" },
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
            var bar = findChild(progress, "printProgressBar")
            compare(bar.visible, data.active, "the bar while a print runs")
            if (data.active)
                compare(bar.value, data.share)
            if (data.active)
                compare(Qt.colorEqual(stage.color, "#b35c00"), data.tag === "paused", "a pause stands out")
            var endedColour = { "finished": "#2e7d32", "failed": "#c0392b", "stopped": "#455a64",
                                "stopped at the printer": "#455a64", "halted": "#b35c00" }[data.tag]
            if (endedColour !== undefined)
                verify(Qt.colorEqual(ended.color, endedColour), "the outcome's colour: " + ended.color)
            if (data.ending !== undefined)
                verify(!Qt.colorEqual(ended.color, "#c0392b"), "not in the failure's red")
            if (data.tag === "stopped" || data.tag === "halted" || data.tag === "heating")
                grabImage(root).save("print-progress-" + data.tag + ".png")
        }

        // How the time and the filament left read: hours only from an hour up, whole seconds, metres from a
        // metre up with two decimals, whole millimetres below; 0 is a figure, a negative one is not known.
        function test_the_figures_left_data() {
            return [
                { tag: "an hour", time: 3609, filament: 1000, says: "Time left 1:00:09 · Filament left 1.00 m" },
                { tag: "exactly an hour", time: 3600, filament: 20630, says: "Time left 1:00:00 · Filament left 20.63 m" },
                { tag: "below a minute and a metre", time: 59.6, filament: 850.6, says: "Time left 1:00 · Filament left 851 mm" },
                { tag: "minutes", time: 65, filament: 0, says: "Time left 1:05 · Filament left 0 mm" },
                { tag: "nothing left", time: 0, filament: -1, says: "Time left 0:00" },
                { tag: "below an hour", time: 3599, filament: 999.4, says: "Time left 59:59 · Filament left 999 mm" }
            ]
        }
        function test_the_figures_left(data) {
            root.active.m_value = true
            root.stage.m_value = "Printing"
            root.share.m_value = 0.5
            root.result.m_value = ""
            root.failed.m_value = false
            root.ending.m_value = ""
            root.timeLeft.m_value = data.time
            root.filamentLeft.m_value = data.filament
            var remaining = findChild(progress, "printRemaining")
            verify(remaining.visible)
            compare(remaining.text, data.says)
        }
    }
}
