.pragma library

// Runs a published action. C++ actions offer Invoke(); QML cannot declare a method with an upper-case
// name, so the views' QML test stand-ins offer invoke() instead.
function invoke(action) {
    if (!action)
        return
    if (typeof action.Invoke === "function")
        action.Invoke()
    else if (typeof action.invoke === "function")
        action.invoke()
}
