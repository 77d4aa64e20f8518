#pragma once

#include "fileio/sax/PreferenceTree.h"

#include "common/shared/Color.h"

#include <string>

/// One preference value stored as the text of one XML element named after
/// the key. Instances: std::string, TrevSDK::Common::Color, bool, int, double.
template <class T> class CPreferenceElementSimple : public CPreferenceElementSimpleBase
{
public:
    CPreferenceElementSimple(std::string name, T value)
        : CPreferenceElementSimpleBase(std::move(name)), value(std::move(value))
    {
    }

    /// Writes the value; false (nothing of it written) when the writer refuses
    /// its text, for instance a control character.
    bool Save(TrevSAX::MXMLWriterBase& writer) override;
    bool Save(MSAXWriter& writer) override;
    /// Parses the text. A bool keeps its value when the text is neither
    /// "true", "false" nor an integer.
    bool Load(char const* text) override;
    void Dump(int& depth) override;

    /// The stored text form of the value.
    std::string GetText() const;

    T value;
};

extern template class CPreferenceElementSimple<std::string>;
extern template class CPreferenceElementSimple<TrevSDK::Common::Color>;
extern template class CPreferenceElementSimple<bool>;
extern template class CPreferenceElementSimple<int>;
extern template class CPreferenceElementSimple<double>;
