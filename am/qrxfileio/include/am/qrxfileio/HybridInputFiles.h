#pragma once

#include <string>
#include <vector>

namespace TrevAM
{

/// The input files of a data-preparation import, collected from single paths or folder trees and
/// sorted by kind: part files (".pelorinpart", ".ppart"), platform files (".pelorinplatform"), project
/// files (".pelorin"), QRX and ORVK files (".trevqrx", ".orvk") and external property files (".xml"
/// files that hold property sets). Extensions are compared without regard to case.
class HybridInputFiles
{
public:
    enum Kind : int
    {
        ePart = 0,
        ePlatform = 1,
        eProject = 2,
        eQRX = 3,
        eProperties = 5
    };

    struct DataFile
    {
        std::string path;
        int kind;
    };

    HybridInputFiles() = default;
    virtual ~HybridInputFiles() = default;

    /// Collects every file of the folder tree, depth first in the order the file system lists the
    /// entries; links to folders are not followed. Returns IsValid().
    bool SetInputFolder(std::string const& folder);
    /// Classifies one file; false, nothing added, when it is of none of the kinds.
    bool AddFile(std::string const& path) { return _OnAddFile(path); }
    /// True when a project, QRX/ORVK or platform file was collected (part and property files alone do
    /// not make an input).
    bool IsValid() const { return _IsValid(); }

    std::vector<DataFile> const& GetPartFiles() const { return m_partFiles; }
    std::vector<DataFile> const& GetPlatformFiles() const { return m_platformFiles; }
    std::vector<DataFile> const& GetProjectFiles() const { return m_projectFiles; }
    std::vector<DataFile> const& GetQRXFiles() const { return m_qrxFiles; }
    std::vector<DataFile> const& GetPropertyFiles() const { return m_propertyFiles; }
    /// Every accepted file in the order of adding.
    std::vector<DataFile> const& GetAllFiles() const { return m_allFiles; }

protected:
    virtual bool _OnAddFile(std::string const& path);
    virtual bool _IsValid() const;

private:
    std::vector<DataFile> m_partFiles;
    std::vector<DataFile> m_platformFiles;
    std::vector<DataFile> m_projectFiles;
    std::vector<DataFile> m_qrxFiles;
    std::vector<DataFile> m_propertyFiles;
    std::vector<DataFile> m_allFiles;
};

} // namespace TrevAM
