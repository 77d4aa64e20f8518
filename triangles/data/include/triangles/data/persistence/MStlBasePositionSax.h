#pragma once

#include "fileio/sax/ISAXPersist.h"

class MStlBasePosition;

// Writes the content of a mesh's "PositionInfo" element: "TransformationToWorld" and "PreferredPosition"
// when they are not the identity, then one "UserPosition" (attribute "id") per named position in name
// order. A matrix is its 16 numbers (ConvertToDouble16 order) with 17 significant digits, blank-separated.
class MStlBasePositionSaxWrite : public ISAXPersistHelper
{
public:
    // `position` is not owned and outlives the writer.
    explicit MStlBasePositionSaxWrite(MStlBasePosition const* position) : _position(position) {}
    // False when a write failed.
    bool Write(MSAXWriter& writer) const override;

private:
    MStlBasePosition const* _position;
};

// Reads the content of "PositionInfo" into a position. A "UserPosition" without a name or with an
// unreadable matrix is refused; unreadable world or preferred matrices are taken as the identity.
class MStlBasePositionSaxRead : public ISAXPersistHelper
{
public:
    // `position` is not owned and outlives the reader.
    explicit MStlBasePositionSaxRead(MStlBasePosition* position) : _position(position) {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    MStlBasePosition* _position;
};
