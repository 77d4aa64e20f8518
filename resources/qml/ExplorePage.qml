import QtQuick 2.12
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.12
import QtQuick.Window 2.12

// The online model service in the side panel. Signed out it shows the sign-in form (or the forms to join
// and to ask for a new password); signed in, the catalogue, the favourites and the own uploads as tiles,
// a search, and the dialog that shares a part of the project.
//
// What it binds: the property map "m_model_harbor" (m_is_logged_in, m_last_error, m_first_name,
// m_last_name, m_profile_image, m_repair_state) from the context, and the window's "_applicationContext"
// (its command manager runs the commands), "_partsDB", "_allCloudDB", "_favCloudDB", "_uploadsCloudDB" and
// "_searchCloudDB". The window's values are looked up by the page itself; a caller may set them instead.
// Everything may be missing: the page then shows the sign-in form and sends nothing.
Item {
    id: explorePage
    objectName: "explorePage"
    implicitWidth: 400
    implicitHeight: 800

    property var harbor: typeof m_model_harbor !== "undefined" ? m_model_harbor : null
    property var applicationContext: _fromWindow("_applicationContext")
    property var commandManager: applicationContext ? applicationContext.commandManager : null
    property var partsModel: _fromWindow("_partsDB")
    property var catalogueModel: _fromWindow("_allCloudDB")
    property var favoritesModel: _fromWindow("_favCloudDB")
    property var uploadsModel: _fromWindow("_uploadsCloudDB")
    property var searchModel: _fromWindow("_searchCloudDB")

    // Where the avatar addresses of the service are relative to (they are paths on its host).
    property string serviceAddress: _harborValue("m_service_address", "")

    readonly property bool signedIn: _harborValue("m_is_logged_in", false) === true
    readonly property string lastError: _harborValue("m_last_error", "")
    readonly property string firstName: _harborValue("m_first_name", "")
    readonly property string lastName: _harborValue("m_last_name", "")
    readonly property string profileImage: _harborValue("m_profile_image", "")

    // The share dialog (opened by the page's "Share…" button).
    readonly property alias shareDialog: sharePopup

    // Which signed-out form shows: 0 sign in, 1 join, 2 new password.
    property int accountForm: 0

    function _fromWindow(name) {
        var window = Window.window
        return window && window[name] !== undefined ? window[name] : null
    }

    function _harborValue(name, fallback) {
        var property = harbor ? harbor.get(name) : null
        return property && property.m_value !== undefined ? property.m_value : fallback
    }

    // Runs the command `name` with the parameters object; false when there is no command manager.
    function invoke(name, parameters) {
        if (!commandManager)
            return false
        commandManager.invokeCommand(JSON.stringify({ "name": name, "parameters": parameters }))
        return true
    }

    // Signing out is writing false into the signed-in flag; the service view model does the rest.
    function signOut() {
        var property = harbor ? harbor.get("m_is_logged_in") : null
        if (property)
            property.m_value = false
    }

    onSignedInChanged: browser.resetPaging()

    StackLayout {
        anchors.fill: parent
        currentIndex: explorePage.signedIn ? 3 : explorePage.accountForm

        ExploreSignIn {
            objectName: "exploreSignIn"
            errorText: explorePage.lastError
            onSignInRequested: explorePage.invoke("LogIn", { "userName": userName, "password": password })
            onJoinChosen: explorePage.accountForm = 1
            onPasswordChosen: explorePage.accountForm = 2
        }

        ExploreJoin {
            objectName: "exploreJoin"
            errorText: explorePage.lastError
            onJoinRequested: explorePage.invoke("Join", { "email": email, "password": password,
                                                          "firstName": firstName, "lastName": lastName })
            onBackChosen: explorePage.accountForm = 0
        }

        ExplorePassword {
            objectName: "explorePassword"
            onPasswordRequested: explorePage.invoke("ForgotPassword", { "email": email })
            onBackChosen: explorePage.accountForm = 0
        }

        ExploreBrowser {
            id: browser
            objectName: "exploreBrowser"
            catalogueModel: explorePage.catalogueModel
            favoritesModel: explorePage.favoritesModel
            uploadsModel: explorePage.uploadsModel
            searchModel: explorePage.searchModel
            partsModel: explorePage.partsModel
            userName: (explorePage.firstName + " " + explorePage.lastName).trim()
            avatarUrl: explorePage.profileImage === "" || explorePage.serviceAddress === ""
                       ? "" : explorePage.serviceAddress.replace(/\/+$/, "") + "/"
                         + explorePage.profileImage.replace(/^\/+/, "")
            errorText: explorePage.lastError
            onModelsRequested: explorePage.invoke("GetModels", parameters)
            onSearchRequested: explorePage.invoke("Search", { "searchString": text, "category": category })
            onDownloadRequested: explorePage.invoke("DownloadModel", { "modelID": modelId })
            onSignOutRequested: explorePage.signOut()
            onShareRequested: sharePopup.openFor(partId, partName)
        }
    }

    SharePopup {
        id: sharePopup
        objectName: "sharePopup"
        parent: Overlay.overlay
        harbor: explorePage.harbor
        applicationContext: explorePage.applicationContext
        onUploadRequested: explorePage.invoke("UploadModel", parameters)
        onRepairRequested: explorePage.invoke("RepairModel", parameters)
    }
}
