#pragma once

#include "am/buildparams/managed/LayoutNode.h"

#include <string>
#include <vector>

namespace ManagedBPParameters
{

/// A layout whose root node is the layout itself, with the fixed top-level nodes of every parameter file.
class ParameterLayout : public LayoutNode
{
public:
    /// Non-owning pointer to one of the layout's fixed nodes.
    class pNode
    {
    public:
        pNode() = default;
        pNode(LayoutNode* node) : m_node(node) {}
        operator LayoutNode*() const { return m_node; }
        LayoutNode* operator->() const { return m_node; }

    private:
        LayoutNode* m_node = nullptr;
    };

    ParameterLayout();
    ParameterLayout(ParameterLayout const&) = delete;
    ParameterLayout& operator=(ParameterLayout const&) = delete;
    ~ParameterLayout() override = default;

    std::string _GenerateNewSourceIdentifier();
    std::vector<std::string> const& GetSourceIdentifiers() const { return m_sourceIdentifiers; }

    pNode m_pVersion;
    pNode m_pQuillmark;
    pNode m_pPlatformConfigurator;
    pNode m_pPlatformOptions;
    pNode m_pPartOptions;
    pNode m_pPartConfigurator;
    pNode m_pGenericParameters;
    pNode m_pCategories;

protected:
    void _Init();
    void _InitCategoryLevel(bool withGenericParameters);

private:
    std::vector<std::string> m_sourceIdentifiers;
};

} // namespace ManagedBPParameters
