.pragma library

// Where the file dialogs start: each kind of file ("parts" for imports, "projects" for opening and
// saving) in the folder last used for it.

// The kind of file a dialog's purpose ("import", "open", "save") chooses.
function kindOf(purpose) {
    return purpose === "import" ? "parts" : "projects"
}

// The folder of a local path: everything before its last "/" ("/" for a file at the root).
function folderOf(path) {
    var text = String(path)
    var slash = text.lastIndexOf("/")
    return slash > 0 ? text.substring(0, slash) : (slash === 0 ? "/" : "")
}

// The file name of a local path.
function fileNameOf(path) {
    var text = String(path)
    return text.substring(text.lastIndexOf("/") + 1)
}

// The file URL of a local path, each segment escaped.
function urlOf(path) {
    return "file://" + String(path).split("/").map(encodeURIComponent).join("/")
}

// The last of the program's arguments that names a project file (its extension, without the dot, in any
// letter case); "" when none does.
function projectArgument(args, extension) {
    if (!args || extension === "")
        return ""
    var found = ""
    for (var i = 1; i < args.length; ++i) {
        var name = String(args[i])
        if (name.toLowerCase().slice(-(extension.length + 1)) === "." + extension.toLowerCase())
            found = name
    }
    return found
}

// The path field of the Qt Quick file dialog: the text field whose Return accepts the typed path. The
// dialog offers no property for the name a save starts from, so it is written into that field.
function pathField(item) {
    if (!item)
        return null
    if (typeof item.doAccept === "function" && item.text !== undefined)
        return item
    var children = item.children || []
    for (var i = 0; i < children.length; ++i) {
        var found = pathField(children[i])
        if (found)
            return found
    }
    return null
}
