import QtQuick 2.12
import "OperationPageAction.js" as OperationPageAction

// Which page group of the side panel is open ("operations", "print", "printer", "explore" or none)
// and which operation page, and the activation of the operation pages' objects that goes with it:
// a page is deactivated before any other page or group opens, and activated once it is open.
QtObject {
    id: actions

    // The page factory (the application context's "operationPageFactory"); null without one.
    property var operationPageFactory: null
    // The print preview's switch; opening an operation page leaves the preview.
    property var previewActive: typeof m_preview_active !== "undefined" ? m_preview_active : null

    property string activePageGroup: ""
    // The open operation page ("" for none); always "" outside the operations group.
    property string activePage: ""
    // The operation page that the position action opens again.
    property string lastOperationPage: ""

    function _deactivateActivePage() {
        if (activePageGroup === "operations" && activePage !== "")
            OperationPageAction.call(operationPageFactory, "DeactivatePage", [activePage])
    }

    // Opens an operation page, or closes it when it is the open one.
    function setOperationPage(pageName) {
        if (previewActive && previewActive.m_value)
            previewActive.m_value = false
        var wasOpen = activePageGroup === "operations" && activePage === pageName
        _deactivateActivePage()
        if (wasOpen) {
            activePage = ""
            return
        }
        // The page first, then the group: the page's container creates the page when it opens.
        activePage = pageName
        lastOperationPage = pageName
        activePageGroup = "operations"
        OperationPageAction.call(operationPageFactory, "ActivatePage", [pageName])
    }

    // The position action: closes the operations group, or opens it again at the last page.
    function togglePosition() {
        if (activePageGroup === "operations") {
            _deactivateActivePage()
            activePage = ""
            activePageGroup = ""
            return
        }
        activePageGroup = "operations"
        if (lastOperationPage !== "") {
            activePage = lastOperationPage
            OperationPageAction.call(operationPageFactory, "ActivatePage", [lastOperationPage])
        }
    }

    // Opens another group: "print" (the print pages), "printer" (the printer selection) or
    // "explore" (the online model browser).
    function openPageGroup(group) {
        _deactivateActivePage()
        activePage = ""
        activePageGroup = group
    }
}
