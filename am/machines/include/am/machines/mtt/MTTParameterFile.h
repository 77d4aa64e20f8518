#pragma once

#include "am/machines/mtt/MTTParameters.h"

// The element form of the MTT parameter model and the MTT parameter file. Every value is the text of
// its own element: numbers with 17 significant digits, flags and integers in their text form. Reading
// takes the elements in any order; an empty number, flag or integer leaves its field unchanged, an
// empty text empties its field, and a structure element resets its structure before it is read.

/// The base of the handlers: it refers to (does not own) the structure it reads and writes, and its
/// SetDefaults resets that structure.
template <class T> class MTTSaxPersistHelper : public ISAXPersistHelper
{
public:
    explicit MTTSaxPersistHelper(T* target) : m_target(target) {}
    void SetDefaults() override { m_target->SetDefaults(); }

protected:
    T* m_target;
};

/// One parameter set: "Name", "ID", "SupportFileMask", "IsEnabled", the three regions, "SliceThickness".
class MTTSaxParameters : public MTTSaxPersistHelper<MTTParameters>
{
public:
    explicit MTTSaxParameters(MTTParameters* target) : MTTSaxPersistHelper(target) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

/// One region: "Enabled", "ProcessParameters", "ContourParameters", "StripeParameters",
/// "OverlapWithVolume", "MinimalWidth".
class MTTSaxRegionParameters : public MTTSaxPersistHelper<MTTRegionParameters>
{
public:
    explicit MTTSaxRegionParameters(MTTRegionParameters* target) : MTTSaxPersistHelper(target) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

class MTTSaxProcessParameters : public MTTSaxPersistHelper<MTTProcessParameters>
{
public:
    explicit MTTSaxProcessParameters(MTTProcessParameters* target) : MTTSaxPersistHelper(target) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

class MTTSaxContourParameters : public MTTSaxPersistHelper<MTTContourParameters>
{
public:
    explicit MTTSaxContourParameters(MTTContourParameters* target) : MTTSaxPersistHelper(target) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

/// The stripe's six values and "HatchParameters".
class MTTSaxStripeParameters : public MTTSaxPersistHelper<MTTStripeParameters>
{
public:
    explicit MTTSaxStripeParameters(MTTStripeParameters* target) : MTTSaxPersistHelper(target) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

class MTTSaxHatchParameters : public MTTSaxPersistHelper<MTTHatchParameters>
{
public:
    explicit MTTSaxHatchParameters(MTTHatchParameters* target) : MTTSaxPersistHelper(target) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

/// Writes `parameters` as an MTT parameter file (the zip container of the structured file persistence,
/// one "MTTParameters" element in the project element). The file is replaced only by a complete one:
/// false, an existing file untouched, when it cannot be created, writing fails or closing fails.
bool SaveMMTParameterFile(char const* path, MTTParameters& parameters);

/// Reads an MTT parameter file into `parameters` without resetting it first (only the regions present
/// are reset). False on any error of the structured-file persistence; what was read before stays.
bool LoadMMTParameterFile(char const* path, MTTParameters& parameters);
