.pragma library

// How a print's figures read: the time and the filament it has left.

// "1:05:09" for 3909 seconds, "5:09" below an hour.
function formatTime(seconds) {
    var total = Math.max(0, Math.round(seconds))
    var h = Math.floor(total / 3600)
    var m = Math.floor((total % 3600) / 60)
    var s = total % 60
    var two = function(n) { return (n < 10 ? "0" : "") + n }
    return h > 0 ? h + ":" + two(m) + ":" + two(s) : m + ":" + two(s)
}

// "20.63 m" from a metre up, "850 mm" below.
function formatFilament(millimetres) {
    return millimetres >= 1000 ? (millimetres / 1000).toFixed(2) + " m" : Math.round(millimetres) + " mm"
}

// "Time left 2:46:28 · Filament left 20.63 m"; a figure that is negative (not known) is left out.
function remaining(seconds, millimetres) {
    return [seconds >= 0 ? "Time left " + formatTime(seconds) : "",
            millimetres >= 0 ? "Filament left " + formatFilament(millimetres) : ""]
            .filter(function(part) { return part !== "" }).join(" · ")
}
