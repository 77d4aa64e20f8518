import QtQuick 2.12
import QtTest 1.12
import "../../../../resources/qml/ProjectFileName.js" as ProjectFileName

// The file a project is saved in, for the names a user may type in the save dialog.
TestCase {
    name: "ProjectFileName"

    function test_save_path_data() {
        return [
            { tag: "no extension", path: "/home/ada/myproject", file: "/home/ada/myproject.builder" },
            { tag: "the extension", path: "/home/ada/myproject.builder", file: "/home/ada/myproject.builder" },
            { tag: "the extension in capitals", path: "/home/ada/P.BUILDER", file: "/home/ada/P.BUILDER" },
            { tag: "a trailing dot", path: "/home/ada/myproject.", file: "/home/ada/myproject.builder" },
            { tag: "a dot in the folder only", path: "/home/ada/v1.2/myproject", file: "/home/ada/v1.2/myproject.builder" },
            { tag: "a hidden file's name", path: "/home/ada/.myproject", file: "/home/ada/.myproject.builder" },
            { tag: "two dots, the extension last", path: "/home/ada/my.project.builder", file: "/home/ada/my.project.builder" },
            { tag: "another extension", path: "/home/ada/myproject.qrx", file: "" },
            { tag: "the extension before another", path: "/home/ada/myproject.builder.stl", file: "" },
            { tag: "a folder", path: "/home/ada/", file: "" },
        ]
    }
    function test_save_path(data) {
        compare(ProjectFileName.savePath(data.path, "builder"), data.file)
    }

    function test_no_extension_known_saves_nothing() {
        compare(ProjectFileName.savePath("/home/ada/myproject", ""), "")
    }
}
