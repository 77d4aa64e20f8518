.pragma library

// The number of different colours on a 16 x 16 grid over an image of width x height (a blank
// picture has one).
function distinctColours(img, width, height) {
    var seen = {}
    var count = 0
    for (var i = 0; i < 16; ++i) {
        for (var j = 0; j < 16; ++j) {
            var c = img.pixel(Math.floor((i + 0.5) * width / 16), Math.floor((j + 0.5) * height / 16))
            var key = String(c)
            if (!seen[key]) {
                seen[key] = true
                ++count
            }
        }
    }
    return count
}

// A number text as the environment's locale writes it: "10.50" becomes "10,50" under a German locale.
function local(text) {
    return String(text).replace(/\./g, Qt.locale().decimalPoint)
}

function localAll(texts) {
    return texts.map(local)
}
