import QtQuick 2.12

// Bed and nozzle temperatures over the last 10 minutes: current values solid, targets dashed, one
// colour per heater, the latest values as text above the plot.
//
// history: the list "m_temperature_history" as the printer client publishes it, or an empty array.
//   history.m_list holds the samples, oldest first; each sample is a map whose entries are read as
//   sample.get(name).m_value, all integers:
//     "m_time"             milliseconds on the history's own clock, rising from sample to sample
//     "m_bed"              bed temperature, °C          "m_bed_target"       bed target, °C
//     "m_nozzle_1"         first nozzle, °C             "m_nozzle_1_target"  its target, °C
//     "m_nozzle_2"         second nozzle, °C            "m_nozzle_2_target"  its target, °C
//   The plot ends at the newest sample; the second nozzle is drawn only once it reports anything.
// The canvas is drawn at most once a second, when the history has changed.
Item {
    id: plot
    objectName: "temperaturePlot"
    implicitWidth: 380
    implicitHeight: 240

    property var history: []
    // Whether the printer is connected: the legend shows no latest values of a printer that is not.
    property bool connected: true

    readonly property int windowMs: 10 * 60 * 1000
    readonly property var heaters: [
        { key: "m_bed", target: "m_bed_target", name: qsTr("Bed"), color: "#e8590c" },
        { key: "m_nozzle_1", target: "m_nozzle_1_target", name: qsTr("Nozzle 1"), color: "#1c7ed6" },
        { key: "m_nozzle_2", target: "m_nozzle_2_target", name: qsTr("Nozzle 2"), color: "#2f9e44" }
    ]
    // What the canvas shows, read from the history when it is drawn.
    property var shown: []
    property string paintedSignature: ""
    readonly property alias canvas: canvas
    readonly property int margin: 8
    readonly property int axisLeft: 40
    readonly property int axisBottom: 24

    // Samples of a history as plain records, oldest first.
    function readSamples(list) {
        var items = list && list.m_list !== undefined ? list.m_list : []
        var samples = []
        for (var i = 0; i < items.length; ++i) {
            var item = items[i]
            if (!item)
                continue
            var record = { time: item.get("m_time").m_value }
            for (var h = 0; h < heaters.length; ++h) {
                record[heaters[h].key] = item.get(heaters[h].key).m_value
                record[heaters[h].target] = item.get(heaters[h].target).m_value
            }
            samples.push(record)
        }
        return samples
    }

    function signatureOf(list) {
        var items = list && list.m_list !== undefined ? list.m_list : []
        if (items.length === 0)
            return "0"
        var last = items[items.length - 1]
        return items.length + ":" + (last ? last.get("m_time").m_value : "")
    }

    // Whether a heater has reported anything other than 0 (the second nozzle of a one-nozzle printer
    // never does).
    function isReported(samples, heater) {
        if (heater.key !== "m_nozzle_2")
            return true
        for (var i = 0; i < samples.length; ++i)
            if (samples[i][heater.key] !== 0 || samples[i][heater.target] !== 0)
                return true
        return false
    }

    // The temperature axis: from 0 °C to the highest value shown rounded up to a whole step, at least one
    // step; steps of 50 °C up to 300 °C, of 100 °C above.
    function scaleOf(samples) {
        var highest = 0
        for (var i = 0; i < samples.length; ++i)
            for (var h = 0; h < heaters.length; ++h) {
                highest = Math.max(highest, samples[i][heaters[h].key], samples[i][heaters[h].target])
            }
        var step = highest > 300 ? 100 : 50
        return { maximum: Math.max(step, Math.ceil(highest / step) * step), step: step }
    }

    // The plotting area inside a canvas of `w` x `h` pixels.
    function areaOf(w, h) {
        return { left: axisLeft, top: margin, width: w - axisLeft - margin, height: h - margin - axisBottom }
    }

    // The axis texts of a canvas of `w` x `h` pixels for `scale`, each { text, x, y, width, height } (its box,
    // canvas pixels) with `tick` (the grid line's position) and `align` ("right", "center", "left"): the
    // temperatures at every step that leaves room between them, the minutes at every second one (or fewer,
    // where the plot is narrow), "°C" and "min". No two boxes overlap, however small the plot.
    function axisTexts(w, h, scale) {
        var area = areaOf(w, h)
        var texts = []
        if (area.width <= 0 || area.height <= 0)
            return texts
        var lineHeight = Math.ceil(axisFont.height)
        var box = function(text, x, y, align, tick) {
            var width = Math.ceil(axisFont.advanceWidth(text))
            var left = align === "right" ? x - width : (align === "center" ? x - width / 2 : x)
            return { text: text, x: left, y: y, width: width, height: lineHeight, align: align, tick: tick }
        }
        // Temperatures: the label step is a multiple of the grid step, far enough apart for a line each.
        var every = scale.step
        while (every < scale.maximum && area.height * every / scale.maximum < lineHeight + 2)
            every += scale.step
        var unit = box("°C", 2, area.top - lineHeight / 2, "left", -1)
        for (var t = 0; t <= scale.maximum; t += every) {
            var gy = area.top + area.height * (1 - t / scale.maximum)
            var label = box(t + "", area.left - 4, gy - lineHeight / 2, "right", gy)
            // The unit's corner is kept: a label that would meet it is left out.
            if (label.y < unit.y + unit.height && label.x < unit.x + unit.width)
                continue
            texts.push(label)
        }
        texts.push(unit)
        // Minutes below the area, under their lines; where the plot is narrow, fewer of them.
        var minutes = 2
        while (minutes < 10 && area.width * minutes / 10 < axisFont.advanceWidth("-10") + 8)
            minutes = minutes === 2 ? 5 : 10
        // Below the lowest temperature's label, which is centred on the area's bottom line.
        var below = area.top + area.height + lineHeight / 2 + 1
        var minText = box(qsTr("min"), 2, below, "left", -1)
        for (var m = 0; m <= 10; m += minutes) {
            var gx = area.left + area.width * (1 - m / 10)
            var minute = box(m === 0 ? "0" : "-" + m, gx, below, "center", gx)
            // The unit's corner is kept here too.
            if (minute.x < minText.x + minText.width + 2)
                continue
            texts.push(minute)
        }
        texts.push(minText)
        return texts
    }

    function latestText(samples, heater) {
        if (samples.length === 0 || !connected)
            return heater.name + " –"
        var last = samples[samples.length - 1]
        return heater.name + " " + last[heater.key] + " / " + last[heater.target] + " °C"
    }

    function refresh() {
        var signature = signatureOf(history)
        if (signature === paintedSignature)
            return
        paintedSignature = signature
        shown = readSamples(history)
        canvas.requestPaint()
    }

    onHistoryChanged: {
        paintedSignature = ""
        refresh()
    }
    Component.onCompleted: refresh()
    onWidthChanged: canvas.requestPaint()
    onHeightChanged: canvas.requestPaint()

    Timer {
        interval: 1000
        repeat: true
        running: plot.visible
        onTriggered: plot.refresh()
    }

    Row {
        id: legend
        x: plot.axisLeft
        y: 2
        spacing: 12
        Repeater {
            model: plot.heaters.length
            delegate: Text {
                objectName: "latest_" + plot.heaters[index].key
                visible: plot.isReported(plot.shown, plot.heaters[index])
                text: plot.latestText(plot.shown, plot.heaters[index])
                color: plot.heaters[index].color
                font.pixelSize: 12
                font.bold: true
            }
        }
    }

    FontMetrics {
        id: axisFont
        font.family: "sans-serif"
        font.pixelSize: 11
    }

    Canvas {
        id: canvas
        objectName: "temperatureCanvas"
        anchors.fill: parent
        anchors.topMargin: legend.height + 6

        function xOf(time, newest, area) {
            return area.left + area.width * (1 - (newest - time) / plot.windowMs)
        }
        function yOf(value, scale, area) {
            var clamped = Math.max(0, Math.min(scale.maximum, value))
            return area.top + area.height * (1 - clamped / scale.maximum)
        }
        function dashedLine(ctx, x0, y0, x1, y1, phase) {
            // Dashes of 6 px with gaps of 4 px, continued from one segment to the next.
            var length = Math.sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0))
            var position = 0
            while (position < length) {
                var inDash = (phase % 10) < 6
                var run = Math.min(length - position, inDash ? 6 - phase % 10 : 10 - phase % 10)
                if (inDash && length > 0) {
                    ctx.moveTo(x0 + (x1 - x0) * position / length, y0 + (y1 - y0) * position / length)
                    ctx.lineTo(x0 + (x1 - x0) * (position + run) / length, y0 + (y1 - y0) * (position + run) / length)
                }
                position += run
                phase += run
            }
            return phase
        }

        // The points of one series in pixels, with those that add nothing left out: a point less than a
        // pixel to the right of the last one kept, and the inner points of a level stretch.
        function pointsOf(samples, key, newest, scale, area) {
            var points = []
            for (var i = 0; i < samples.length; ++i) {
                var p = { x: xOf(samples[i].time, newest, area), y: yOf(samples[i][key], scale, area) }
                var n = points.length
                if (n > 0 && i < samples.length - 1 && p.x - points[n - 1].x < 1)
                    continue
                if (n > 1 && points[n - 1].y === p.y && points[n - 2].y === p.y)
                    points[n - 1] = p
                else
                    points.push(p)
            }
            return points
        }

        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = "white"
            ctx.fillRect(0, 0, width, height)
            var samples = plot.shown
            var scale = plot.scaleOf(samples)
            var area = plot.areaOf(width, height)
            if (area.width <= 0 || area.height <= 0)
                return

            // Grid and axes: °C on the left, minutes before the newest sample below.
            ctx.lineWidth = 1
            ctx.strokeStyle = "#dddddd"
            ctx.fillStyle = "#444444"
            ctx.font = "11px sans-serif"
            ctx.textBaseline = "top"
            ctx.beginPath()
            for (var t = 0; t <= scale.maximum; t += scale.step) {
                var gy = Math.round(yOf(t, scale, area)) + 0.5
                ctx.moveTo(area.left, gy)
                ctx.lineTo(area.left + area.width, gy)
            }
            for (var m = 0; m <= 10; m += 2) {
                var gx = Math.round(area.left + area.width * (1 - m / 10)) + 0.5
                ctx.moveTo(gx, area.top)
                ctx.lineTo(gx, area.top + area.height)
            }
            ctx.stroke()
            var texts = plot.axisTexts(width, height, scale)
            ctx.textAlign = "left"
            for (var k = 0; k < texts.length; ++k)
                ctx.fillText(texts[k].text, texts[k].x, texts[k].y)
            ctx.strokeStyle = "#888888"
            ctx.beginPath()
            ctx.moveTo(area.left + 0.5, area.top)
            ctx.lineTo(area.left + 0.5, area.top + area.height + 0.5)
            ctx.lineTo(area.left + area.width, area.top + area.height + 0.5)
            ctx.stroke()
            if (samples.length === 0)
                return

            var newest = samples[samples.length - 1].time
            ctx.save()
            ctx.beginPath()
            ctx.rect(area.left, area.top - 2, area.width, area.height + 4)
            ctx.clip()
            ctx.lineWidth = 2
            for (var h = 0; h < plot.heaters.length; ++h) {
                var heater = plot.heaters[h]
                if (!plot.isReported(samples, heater))
                    continue
                ctx.strokeStyle = heater.color
                // Target, dashed.
                var target = pointsOf(samples, heater.target, newest, scale, area)
                ctx.beginPath()
                var phase = 0
                for (var i = 1; i < target.length; ++i)
                    phase = dashedLine(ctx, target[i - 1].x, target[i - 1].y, target[i].x, target[i].y, phase)
                ctx.stroke()
                // Current value, solid.
                var current = pointsOf(samples, heater.key, newest, scale, area)
                ctx.beginPath()
                ctx.moveTo(current[0].x, current[0].y)
                for (var j = 1; j < current.length; ++j)
                    ctx.lineTo(current[j].x, current[j].y)
                ctx.stroke()
            }
            ctx.restore()
        }
    }
}
