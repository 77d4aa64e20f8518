.pragma library

// The file a project is saved in, for the path chosen in the save dialog and the project extension
// (without its dot): the path as it stands when its file name ends in that extension (in any letter
// case, as opening takes it), with the extension appended when the file name has none (a trailing dot
// counts as none), and "" when the file name has another extension.
function savePath(path, extension) {
    var text = String(path)
    var slash = text.lastIndexOf("/")
    var name = text.substring(slash + 1)
    if (name === "" || extension === "")
        return ""
    var dot = name.lastIndexOf(".")
    // A leading dot starts a hidden file's name, not an extension.
    if (dot <= 0)
        return text + "." + extension
    if (dot === name.length - 1)
        return text + extension
    return name.substring(dot + 1).toLowerCase() === extension.toLowerCase() ? text : ""
}
