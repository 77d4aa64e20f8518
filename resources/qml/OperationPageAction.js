.pragma library

// Calls a method of a published C++ object (an action's Invoke(), the page factory's CreatePage()).
// QML cannot declare a method whose name starts with an upper-case letter, so the views' QML test
// stand-ins offer the same method starting in lower case; that one is called when the other is
// missing. Returns the method's result, or undefined when the target or both methods are missing.
function call(target, method, args) {
    if (!target)
        return undefined
    var f = target[method]
    if (typeof f !== "function")
        f = target[method.charAt(0).toLowerCase() + method.slice(1)]
    if (typeof f !== "function")
        return undefined
    return f.apply(target, args || [])
}

function invoke(action) {
    call(action, "Invoke", [])
}
