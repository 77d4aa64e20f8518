// The Concept Laser parameter file.
#include "am/machines/cl/MCLParameters.h"
#include "am/machines/cl/MCLSaxHelper.h"

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/SAXReader.h"
#include "fileio/sax/SAXWriter.h"

#include <filesystem>

namespace
{
// The file form writes lengths as real numbers of millimetres.
constexpr int kMillimetres = 1;
} // namespace

bool MCLParameters::Save(std::string const& path)
{
    try
    {
        TrevSAX::SAXWriter writer(nullptr);
        writer.SetProjectTag("CLParameterFile");
        writer.SetProjectNamespaceName("CL");
        writer.SetProjectNamespaceValue("urn:ConceptLaser");
        if (!writer.OpenXMLBase64(path.c_str()))
            return false;
        bool written = false;
        {
            MCLSaxHelper::ScopedUnits millimetres(kMillimetres);
            written = Write(writer);
        }
        if (!written)
        {
            // A half-written document never replaces the target.
            writer.GetBase().Abandon();
            return false;
        }
        return writer.Close();
    }
    catch (TrevSDK::FileIO::MSAXError::MMissingReference const&)
    {
        return false;
    }
}

bool MCLParameters::Load(std::string const& path)
{
    m_lastError.clear();
    try
    {
        MCLSaxHelper::ScopedUnits millimetres(kMillimetres);
        TrevSAX::SAXReader reader(nullptr);
        reader.Parse(path.c_str(), this);
        reader.InitHelpersAfterLoading();
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const& error)
    {
        m_lastError = error.GetText();
        m_currentScanning = nullptr;
        return false;
    }
    m_currentScanning = nullptr;
    m_name = std::filesystem::path(path).filename().string();
    return true;
}
