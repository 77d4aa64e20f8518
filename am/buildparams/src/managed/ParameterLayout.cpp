/*
 * Builds the fixed top of the layout tree: a version, the Quillmark branch and the two
 * configurators, whose nodes are kept in members for later use. The category level hangs below the
 * Quillmark node, so _InitCategoryLevel can run only after _Init has set that pointer.
 */
#include "am/buildparams/managed/ParameterLayout.h"

namespace ManagedBPParameters
{

ParameterLayout::ParameterLayout() : LayoutNode("SomeRootname", eGroup)
{
    _Init();
}

void ParameterLayout::_Init()
{
    _SetOwningLayout(this);
    m_pVersion = AddNode("Version");
    m_pVersion->AddNode<int>("Major", eInteger, 1);
    m_pVersion->AddNode<int>("Minor", eInteger, 0);
    m_pQuillmark = AddNode("Quillmark");
    m_pPlatformConfigurator = AddNode("PlatformConfigurator");
    m_pPlatformOptions = m_pPlatformConfigurator->AddNode("PlatformOptions");
    m_pPartOptions = m_pPlatformConfigurator->AddNode("PartOptions");
    m_pPartConfigurator = AddNode("PartConfigurator");
}

void ParameterLayout::_InitCategoryLevel(bool withGenericParameters)
{
    if (withGenericParameters)
        m_pGenericParameters = m_pQuillmark->AddNode("GenericParameters");
    m_pCategories = m_pQuillmark->AddNode("Categories");
    m_pCategories->SetCategoryList(true, "Category");
}

std::string ParameterLayout::_GenerateNewSourceIdentifier()
{
    // The suffix is the count before the push plus one, so an empty list yields SourceID_1.
    m_sourceIdentifiers.push_back("SourceID_" + std::to_string(m_sourceIdentifiers.size() + 1));
    return m_sourceIdentifiers.back();
}

} // namespace ManagedBPParameters
