import QtQuick 2.12
import QtQuick.Window 2.12
import QtTest 1.12
import "../../../../resources/qml"

Item {
    id: root
    width: 400
    height: 260

    // A stand-in of the published list: rows of [time ms, bed, bed target, nozzle 1, its target,
    // nozzle 2, its target].
    function makeHistory(rows) {
        var names = ["m_time", "m_bed", "m_bed_target", "m_nozzle_1", "m_nozzle_1_target", "m_nozzle_2",
                     "m_nozzle_2_target"]
        var list = []
        for (var i = 0; i < rows.length; ++i) {
            list.push((function(row) {
                return { get: function(name) { return { m_value: row[names.indexOf(name)] } } }
            })(rows[i]))
        }
        return { m_list: list }
    }

    // `count` samples a second apart: the nozzle heats from 25 to 210 °C and the bed from 25 to 60 °C
    // over the first `heating` of them, then both hold.
    function heatingRows(count, heating) {
        var rows = []
        for (var i = 0; i < count; ++i) {
            var f = Math.min(1, i / (heating - 1))
            rows.push([i * 1000, Math.round(25 + 35 * f), 60, Math.round(25 + 185 * f), 210, 0, 0])
        }
        return rows
    }

    QtObject {
        id: liveHistory
        property var m_list: []
    }

    TemperaturePlot {
        id: plot
        width: 380
        height: 240
    }

    // Keeps frames coming while the frame times are measured.
    Rectangle {
        id: spinner
        x: 380
        width: 20
        height: 20
        color: "grey"
        RotationAnimation on rotation { id: spin; from: 0; to: 360; duration: 1000; loops: Animation.Infinite; running: false }
    }
    QtObject {
        id: frames
        property var last: 0
        property int count: 0
        property real longest: 0
        function reset() { last = 0; count = 0; longest = 0 }
    }
    Connections {
        target: root.Window.window
        function onFrameSwapped() {
            var now = Date.now()
            if (frames.last > 0)
                frames.longest = Math.max(frames.longest, now - frames.last)
            frames.last = now
            frames.count += 1
        }
    }

    SignalSpy {
        id: paints
        target: plot.canvas
        signalName: "painted"
    }

    TestCase {
        name: "TemperaturePlot"
        when: windowShown

        function isNozzleColour(c) {
            return Math.abs(c.r - 0x1c / 255) < 0.15 && Math.abs(c.g - 0x7e / 255) < 0.15
                    && Math.abs(c.b - 0xd6 / 255) < 0.15
        }
        // The lowest nozzle-coloured pixel of a column of the canvas, or -1.
        function lowestNozzlePixel(img, x) {
            for (var y = plot.height - 1; y > plot.canvas.y; --y)
                if (isNozzleColour(img.pixel(x, y)))
                    return y
            return -1
        }
        function showAndPaint(history) {
            paints.clear()
            plot.history = history
            paints.wait(3000)
        }

        // However small the page makes the plot, no axis text lies on another, and each lies inside the
        // canvas; a plot of the page's smallest height still labels both axes.
        function test_axis_texts_do_not_overlap_data() {
            return [
                { tag: "usual", width: 380, height: 240, maximum: 250 },
                { tag: "the page's smallest", width: 360, height: 90, maximum: 250 },
                { tag: "squeezed", width: 360, height: 60, maximum: 250 },
                { tag: "narrow and hot", width: 200, height: 90, maximum: 400 },
                { tag: "narrow and short", width: 150, height: 70, maximum: 300 },
                { tag: "very narrow", width: 100, height: 90, maximum: 250 }
            ]
        }
        function test_axis_texts_do_not_overlap(data) {
            var scale = { maximum: data.maximum, step: data.maximum > 300 ? 100 : 50 }
            var canvasHeight = data.height - (plot.height - plot.canvas.height)
            var texts = plot.axisTexts(data.width, canvasHeight, scale)
            for (var i = 0; i < texts.length; ++i) {
                var a = texts[i]
                verify(a.x >= 0 && a.y >= 0 && a.x + a.width <= data.width && a.y + a.height <= canvasHeight,
                       "\"" + a.text + "\" inside the canvas: " + JSON.stringify(a))
                for (var j = i + 1; j < texts.length; ++j) {
                    var b = texts[j]
                    var apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y
                            || b.y + b.height <= a.y
                    verify(apart, "\"" + a.text + "\" and \"" + b.text + "\" overlap: " + JSON.stringify(a) + " "
                           + JSON.stringify(b))
                }
            }
            if (data.height >= 90) {
                var temperatures = texts.filter(function(t) { return t.align === "right" })
                var minutes = texts.filter(function(t) { return t.align === "center" })
                verify(temperatures.length >= 2, "at least two temperatures: " + JSON.stringify(texts))
                verify(minutes.length >= 2, "at least two minutes: " + JSON.stringify(texts))
            }
        }

        function test_scale_data() {
            return [
                { tag: "empty", rows: [], maximum: 50, step: 50 },
                { tag: "cold", rows: [[0, 20, 0, 21, 0, 0, 0]], maximum: 50, step: 50 },
                { tag: "heating to 210", rows: heatingRows(120, 120), maximum: 250, step: 50 },
                { tag: "a target on a step", rows: [[0, 25, 60, 25, 250, 0, 0]], maximum: 250, step: 50 },
                { tag: "300", rows: [[0, 25, 100, 300, 280, 0, 0]], maximum: 300, step: 50 },
                { tag: "past 300", rows: [[0, 25, 100, 301, 280, 0, 0]], maximum: 400, step: 100 },
                { tag: "second nozzle highest", rows: [[0, 25, 0, 25, 0, 140, 120]], maximum: 150, step: 50 },
                { tag: "below zero", rows: [[0, -5, 0, -3, 0, 0, 0]], maximum: 50, step: 50 }
            ]
        }
        function test_scale(data) {
            var scale = plot.scaleOf(plot.readSamples(makeHistory(data.rows)))
            compare(scale.maximum, data.maximum)
            compare(scale.step, data.step)
        }

        function test_reads_the_published_form() {
            var samples = plot.readSamples(makeHistory([[0, 1, 2, 3, 4, 5, 6], [1000, 7, 8, 9, 10, 11, 12]]))
            compare(samples.length, 2)
            compare(samples[1].time, 1000)
            compare(samples[1].m_nozzle_2_target, 12)
            compare(samples[0].m_bed_target, 2)
            compare(plot.readSamples([]).length, 0, "an empty array, as the print page passes without a printer")
            compare(plot.readSamples(undefined).length, 0)
        }

        function test_heating_line_rises_and_latest_values_show() {
            showAndPaint(makeHistory(heatingRows(600, 300)))
            var img = grabImage(plot)
            img.save("temperature-plot.png")
            var canvasTop = plot.canvas.y
            var left = plot.axisLeft + 6
            var right = plot.width - plot.margin - 6
            var yLeft = lowestNozzlePixel(img, left)
            var yRight = lowestNozzlePixel(img, right)
            verify(yLeft > canvasTop && yRight > canvasTop, "nozzle line found: " + yLeft + ", " + yRight)
            verify(yRight < yLeft - 50, "the nozzle line rises from left to right: " + yLeft + " to " + yRight)
            compare(findChild(plot, "latest_m_nozzle_1").text, "Nozzle 1 210 / 210 °C")
            compare(findChild(plot, "latest_m_bed").text, "Bed 60 / 60 °C")
            verify(!findChild(plot, "latest_m_nozzle_2").visible, "a nozzle that reports nothing is not shown")
            // Bed colour somewhere, white background in the corner.
            var bedFound = false
            for (var y = canvasTop; y < plot.height && !bedFound; ++y) {
                var c = img.pixel(right, y)
                bedFound = c.r > 0.8 && c.g < 0.5 && c.b < 0.2
            }
            verify(bedFound, "the bed line is drawn in its own colour")
            // The second nozzle reports nothing: no line of its colour, not even along the axis.
            var secondFound = false
            for (var sx = plot.axisLeft + 2; sx < plot.width - plot.margin && !secondFound; sx += 3)
                for (var sy = canvasTop; sy < plot.height && !secondFound; ++sy) {
                    var sc = img.pixel(sx, sy)
                    secondFound = sc.g > 0.5 && sc.r < 0.3 && sc.b < 0.4
                }
            verify(!secondFound, "no second nozzle drawn")
            // The nozzle's target is drawn dashed at 210 °C from the start, above its heating line.
            var targetY = plot.canvas.y + plot.areaOf(plot.canvas.width, plot.canvas.height).top
                    + plot.areaOf(plot.canvas.width, plot.canvas.height).height * (1 - 210 / 250)
            var targetFound = false
            for (var tx = left; tx < left + 12 && !targetFound; ++tx)
                for (var ty = Math.floor(targetY) - 2; ty <= Math.ceil(targetY) + 2 && !targetFound; ++ty)
                    targetFound = isNozzleColour(img.pixel(tx, ty))
            verify(targetFound, "the target line at the left, near y " + targetY)
            compare(img.pixel(plot.width - 2, canvasTop + 2), Qt.rgba(1, 1, 1, 1))
        }

        function test_second_nozzle_shows_once_reported() {
            showAndPaint(makeHistory([[0, 25, 60, 25, 210, 30, 200], [1000, 26, 60, 27, 210, 33, 200]]))
            var second = findChild(plot, "latest_m_nozzle_2")
            verify(second.visible)
            compare(second.text, "Nozzle 2 33 / 200 °C")
        }

        // A second nozzle that reports only a target is shown; the bed and the first nozzle always are.
        function test_which_heaters_show_data() {
            return [
                { tag: "all cold", rows: [[0, 0, 0, 0, 0, 0, 0]], second: false },
                { tag: "second nozzle's target only", rows: [[0, 25, 60, 25, 210, 0, 0], [1000, 25, 60, 25, 210, 0, 200]],
                  second: true }
            ]
        }
        function test_which_heaters_show(data) {
            showAndPaint(makeHistory(data.rows))
            verify(findChild(plot, "latest_m_bed").visible)
            verify(findChild(plot, "latest_m_nozzle_1").visible)
            compare(findChild(plot, "latest_m_nozzle_2").visible, data.second)
        }

        // The minutes before the newest sample, under their lines; the newest is 0.
        function test_minute_texts() {
            var texts = plot.axisTexts(380, 200, { maximum: 250, step: 50 })
            var minutes = texts.filter(function(t) { return t.align === "center" }).map(function(t) { return t.text })
            compare(minutes.join(" "), "0 -2 -4 -6 -8 -10")
        }

        function test_empty_history_draws_axes_only() {
            showAndPaint(makeHistory([]))
            compare(findChild(plot, "latest_m_nozzle_1").text, "Nozzle 1 –")
            var img = grabImage(plot)
            for (var x = plot.axisLeft + 4; x < plot.width - plot.margin; x += 7)
                verify(lowestNozzlePixel(img, x) === -1, "no nozzle line at " + x)
        }

        // Ten minutes of reports, as the performance check of the plot uses them: reading and drawing
        // 600 samples a series takes a small part of a frame.
        function test_ten_minutes_of_reports_draw_quickly() {
            showAndPaint(makeHistory(heatingRows(600, 300)))
            var read = 1e9, drawn = 1e9
            for (var round = 0; round < 5; ++round) {
                var start = Date.now()
                plot.readSamples(plot.history)
                read = Math.min(read, Date.now() - start)
                start = Date.now()
                plot.canvas.paint(Qt.rect(0, 0, plot.canvas.width, plot.canvas.height))
                drawn = Math.min(drawn, Date.now() - start)
            }
            console.log("600 samples a series: read in " + read + " ms, drawn in " + drawn + " ms")
            verify(read + drawn < 25, "half of the 50 ms frame budget at most: " + (read + drawn) + " ms")
        }

        // Frames while the plot shows ten minutes of reports and redraws, against the same window without
        // the plot; measured over 3 s each (the plot redraws about three times in that).
        function measureFrames(plotShown) {
            plot.visible = plotShown
            var rows = heatingRows(600, 300)
            liveHistory.m_list = makeHistory(rows).m_list
            plot.history = liveHistory
            spin.running = true
            wait(300)
            frames.reset()
            var start = Date.now()
            for (var i = 0; i < 30; ++i) {
                // A new report every 100 ms, as a busy printer host might send them.
                rows.shift()
                rows.push([rows[rows.length - 1][0] + 1000, 60, 60, 210, 210, 0, 0])
                liveHistory.m_list = makeHistory(rows).m_list
                wait(100)
            }
            var elapsed = Date.now() - start
            spin.running = false
            plot.visible = true
            return { frameMs: elapsed / Math.max(1, frames.count), longest: frames.longest }
        }
        function test_frame_time_with_the_plot() {
            // Timing on a shared machine: the best of three attempts counts.
            var met = false
            for (var attempt = 0; attempt < 3 && !met; ++attempt) {
                var without = measureFrames(false)
                var withPlot = measureFrames(true)
                console.log("frame time without the plot " + without.frameMs.toFixed(2) + " ms (longest "
                            + without.longest + " ms), with ten minutes plotted " + withPlot.frameMs.toFixed(2)
                            + " ms (longest " + withPlot.longest + " ms)")
                met = withPlot.frameMs <= 1.2 * without.frameMs + 1 && withPlot.longest <= 50
            }
            verify(met, "within 1.2 times the frame time without the plot, and no frame over 50 ms")
        }

        function test_draws_at_most_once_a_second() {
            showAndPaint(liveHistory)
            var rows = []
            paints.clear()
            for (var i = 0; i < 30; ++i) {
                rows.push([i * 1000, 25, 60, 25 + i, 210, 0, 0])
                liveHistory.m_list = makeHistory(rows).m_list
                wait(100)
            }
            verify(paints.count >= 2 && paints.count <= 4, "paints in 3 s of changes: " + paints.count)
            tryCompare(findChild(plot, "latest_m_nozzle_1"), "text", "Nozzle 1 54 / 210 °C", 2000)
        }
    }
}
