pragma Singleton
import QtQuick 2.15

QtObject {
    // Raised on every edit of a profile name; profile rows re-read their names.
    property int profileNamesUpdate: 0
}
