import QtQuick 2.12
import QtTest 1.12
import "../../../../resources/qml/FileDialogFolders.js" as FileDialogFolders

// Where the file dialogs start and which command-line argument names the project.
TestCase {
    name: "FileDialogFolders"

    function test_each_purpose_keeps_its_own_folder() {
        compare(FileDialogFolders.kindOf("import"), "parts")
        compare(FileDialogFolders.kindOf("open"), "projects")
        compare(FileDialogFolders.kindOf("save"), "projects")
    }

    function test_folder_and_name_of_a_path_data() {
        return [
            { tag: "a file in a folder", path: "/home/ada/parts/gear.stl", folder: "/home/ada/parts", name: "gear.stl" },
            { tag: "a file at the root", path: "/gear.stl", folder: "/", name: "gear.stl" },
            { tag: "a bare name", path: "gear.stl", folder: "", name: "gear.stl" },
        ]
    }
    function test_folder_and_name_of_a_path(data) {
        compare(FileDialogFolders.folderOf(data.path), data.folder)
        compare(FileDialogFolders.fileNameOf(data.path), data.name)
    }

    // Each segment is escaped, the slashes between them are kept.
    function test_the_url_of_a_folder() {
        compare(FileDialogFolders.urlOf("/home/ada/my parts#2"), "file:///home/ada/my%20parts%232")
    }

    function test_the_project_argument_data() {
        return [
            { tag: "none", args: ["/usr/bin/TrevBuilder"], found: "" },
            { tag: "a part file", args: ["/usr/bin/TrevBuilder", "/home/ada/gear.stl"], found: "" },
            { tag: "a project", args: ["/usr/bin/TrevBuilder", "/home/ada/shelf.builder"], found: "/home/ada/shelf.builder" },
            { tag: "in capitals", args: ["/usr/bin/TrevBuilder", "/home/ada/SHELF.BUILDER"], found: "/home/ada/SHELF.BUILDER" },
            { tag: "the last of two", args: ["/usr/bin/TrevBuilder", "/a/one.builder", "/a/two.builder"], found: "/a/two.builder" },
            { tag: "not the program itself", args: ["/opt/x.builder"], found: "" },
            { tag: "the extension inside the name", args: ["/usr/bin/TrevBuilder", "/a/x.builder.stl"], found: "" },
        ]
    }
    function test_the_project_argument(data) {
        compare(FileDialogFolders.projectArgument(data.args, "builder"), data.found)
    }

    function test_no_extension_known_names_no_project() {
        compare(FileDialogFolders.projectArgument(["/usr/bin/TrevBuilder", "/a/."], ""), "")
    }

    // The path field is the text field that accepts the typed path, found at any depth.
    function test_the_path_field_is_found_below() {
        var field = { text: "", doAccept: function() {} }
        var other = { text: "", children: [] }
        var tree = { children: [other, { children: [field] }] }
        compare(FileDialogFolders.pathField(tree), field)
        compare(FileDialogFolders.pathField({ children: [other] }), null)
        compare(FileDialogFolders.pathField(null), null)
    }
}
