// The Concept Laser parameter file.
#include "am/machines/cl/MCLParameters.h"
#include "am/machines/cl/MCLSaxHelper.h"

#include "fileio/sax/SAXDocument.h"

#include <filesystem>

namespace
{
// The file form writes lengths as real numbers of millimetres.
constexpr int kMillimetres = 1;
} // namespace

// Lengths are written in millimetres whatever unit mode the thread had before.
bool MCLParameters::Save(std::string const& path)
{
    return TrevSAX::SaveSAXDocument(
        [&](TrevSAX::SAXWriter& writer) {
            writer.SetProjectTag("CLParameterFile");
            writer.SetProjectNamespaceName("CL");
            writer.SetProjectNamespaceValue("urn:ConceptLaser");
            return writer.OpenXMLBase64(path.c_str());
        },
        [&](TrevSAX::SAXWriter& writer) {
            MCLSaxHelper::ScopedUnits millimetres(kMillimetres);
            return Write(writer);
        });
}

// Values go straight into this object, so a failed load can leave those read before the failure.
bool MCLParameters::Load(std::string const& path)
{
    m_lastError.clear();
    bool loaded = false;
    {
        MCLSaxHelper::ScopedUnits millimetres(kMillimetres);
        loaded = TrevSAX::LoadSAXDocument(path.c_str(), this, &m_lastError);
    }
    // Cleared after a failed load too, because the parameters may have changed by then.
    m_currentScanning = nullptr;
    if (!loaded)
        return false;
    // Only a successful load renames the set: "jobs/steel.xml" gives "steel.xml", extension
    // included.
    m_name = std::filesystem::path(path).filename().string();
    return true;
}
