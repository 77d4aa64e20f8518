/*
 * Checks the named positions kept for a mesh and how they are saved and loaded. A position object
 * is tied to its mesh and moves its stored matrices against each transformation of the mesh, until
 * it is reset. Changes to the positions clear a validity bit of the mesh, while setting an equal
 * value does not. For persistence, the writer's elements are recorded together with their names
 * and played back one by one into a second position object.
 */
#include "MeshBuilding.h"

#include "triangles/data/attributes/MStlBasePosition.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MStlBasePositionSax.h"

#include "SaxFakes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
MMTransformMatrix Translation(double x, double y, double z)
{
    MMTransformMatrix m;
    m.MakeIdentity();
    double const t[3] = {x, y, z};
    m.AddTranslation(t);
    return m;
}

// Returns an array because arrays compare by value, so one check covers all three numbers.
std::array<double, 3> TranslationOf(MMTransformMatrix const& m)
{
    std::array<double, 3> t{};
    m.GetTranslation(t.data());
    return t;
}
} // namespace

TEST(MeshPosition, FreshPositionHoldsOnlyTheIdentityDesignPosition)
{
    MStlBase mesh;
    MStlBasePosition position(&mesh);
    ASSERT_EQ(position.GetUserPositions().size(), 1u);
    EXPECT_TRUE(position.HasUserPosition("DesignPosition"));
    EXPECT_TRUE(position.GetDesignPosition().IsIdentity());
    EXPECT_TRUE(position.GetTransformationToWorld().IsIdentity());
    EXPECT_TRUE(position.GetPreferredPosition().IsIdentity());
    // An unknown name gives the identity rather than an error; HasUserPosition is the way to tell
    // it from a stored identity.
    EXPECT_TRUE(position.GetUserPosition("missing").IsIdentity());
}

TEST(MeshPosition, TransformingTheMeshMovesPositionsBack)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    MStlBasePosition position(&mesh);
    position.SetPreferredPosition(Translation(0, 5, 0));
    position.SetUserPosition("Z", Translation(1, 0, 0));
    position.SetUserPosition("A", Translation(2, 0, 0));
    // The mesh moves by +10 in x, so each stored position moves by -10: the preferred one from (0,
    // 5, 0) to (-10, 5, 0), and A from 2 to -8. The transformation to world is left as it was.
    mesh.Transform(Translation(10, 0, 0));
    EXPECT_EQ(TranslationOf(position.GetPreferredPosition()), (std::array<double, 3>{-10, 5, 0}));
    EXPECT_EQ(TranslationOf(position.GetDesignPosition()), (std::array<double, 3>{-10, 0, 0}));
    EXPECT_EQ(TranslationOf(position.GetUserPosition("A")), (std::array<double, 3>{-8, 0, 0}));
    EXPECT_TRUE(position.GetTransformationToWorld().IsIdentity());
    // Names in ascending order.
    std::vector<std::string> names;
    for (auto const& entry : position.GetUserPositions())
        names.push_back(entry.first);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "DesignPosition", "Z"}));
    // An inverse transformation moves them forward again.
    mesh.InverseTransform(Translation(10, 0, 0));
    EXPECT_EQ(TranslationOf(position.GetDesignPosition()), (std::array<double, 3>{0, 0, 0}));

    // After Reset the positions no longer follow the mesh: A keeps its 2 instead of going to -8. A
    // itself survives the reset, while the preferred position falls back to the identity.
    position.Reset();
    mesh.Transform(Translation(10, 0, 0));
    EXPECT_EQ(TranslationOf(position.GetUserPosition("A")), (std::array<double, 3>{2, 0, 0}));
    EXPECT_TRUE(position.GetPreferredPosition().IsIdentity());
}

TEST(MeshPosition, OnlyChangesMarkThePositionField)
{
    MStlBase mesh;
    MStlBasePosition position(&mesh);
    MValidityBit bit(mesh.GetValidity()._IndexToPtr(9));
    bit.SetValidated();
    // These three calls store the identity that is already there, so the bit stays set. The one
    // after them does change the transformation to world, which does not touch this bit either.
    position.SetUserPosition("DesignPosition", Translation(0, 0, 0));
    position.SetPreferredPosition(Translation(0, 0, 0));
    position._SetTransformationToWorld(Translation(0, 0, 0));
    position.AddTransformationToWorld(Translation(3, 0, 0));
    EXPECT_TRUE(bit.IsValid());
    EXPECT_EQ(TranslationOf(position.GetTransformationToWorld())[0], 3);
    // The matrix is the identity again, but the name is new, and adding an entry counts as a
    // change.
    position.SetUserPosition("Other", Translation(0, 0, 0));
    EXPECT_FALSE(bit.IsValid());
    // Set once more, so that the next failure can only come from Reset.
    bit.SetValidated();
    position.Reset();
    EXPECT_FALSE(bit.IsValid());
    EXPECT_TRUE(position.GetTransformationToWorld().IsIdentity());
    bit.Unregister();
}

namespace
{
// Keeps the "id" attribute of each element beside its text.
class AttributeWriter : public TestSax::RecordingWriter
{
public:
    std::vector<std::string> ids;
    bool WriteAttribute(char const*, std::string value) override
    {
        // Pads with empty strings for elements that had no attribute, so that ids[i] belongs to
        // m_elements[i]. An element must have been recorded before this call, since back() needs a
        // non-empty list. The attribute's name is ignored; a second attribute on one element would
        // overwrite the first.
        ids.resize(m_elements.size());
        ids.back() = value;
        return true;
    }
};

class AttributeReader : public TestSax::PlaybackReader
{
public:
    std::string id;
    std::string _GetAttribute(std::string const& name) override { return name == "id" ? id : std::string(); }
    // The view points into id, so it holds only until id is next assigned.
    std::string_view _AttributeView(std::string_view name) override
    {
        return name == "id" ? std::string_view(id) : std::string_view();
    }
};
} // namespace

TEST(MeshPosition, PersistenceRoundTrip)
{
    MStlBase mesh;
    MStlBasePosition position(&mesh);
    {
        AttributeWriter fresh;
        ASSERT_TRUE(MStlBasePositionSaxWrite(&position).Write(fresh));
        // A transformation to world and a preferred position that are still the identity are not
        // written; the design position is.
        ASSERT_EQ(fresh.m_elements.size(), 1u);
        EXPECT_EQ(fresh.m_elements[0].first, "UserPosition");
        EXPECT_EQ(fresh.ids[0], "DesignPosition");
        EXPECT_EQ(fresh.m_elements[0].second, "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1");
    }
    position.AddTransformationToWorld(Translation(0.1, 0, 0));
    position.SetPreferredPosition(Translation(0, 2, 0));
    position.SetUserPosition("A", Translation(0, 0, 3));
    AttributeWriter writer;
    ASSERT_TRUE(MStlBasePositionSaxWrite(&position).Write(writer));
    ASSERT_EQ(writer.m_elements.size(), 4u);
    EXPECT_EQ(writer.m_elements[0].first, "TransformationToWorld");
    EXPECT_EQ(writer.m_elements[1].first, "PreferredPosition");
    // ids grows only when an attribute is written, so it could be shorter than the element list;
    // this makes all four indexes valid.
    writer.ids.resize(4);
    EXPECT_EQ(writer.ids[2], "A");
    EXPECT_EQ(writer.ids[3], "DesignPosition");

    MStlBase other;
    MStlBasePosition restored(&other);
    MStlBasePositionSaxRead read(&restored);
    AttributeReader reader;
    for (std::size_t i = 0; i < writer.m_elements.size(); ++i)
    {
        // The reader answers with one id at a time, so each element is played on its own after its
        // name is set. Play returns 1 for an accepted element and 0 for a refused one.
        reader.id = writer.ids[i];
        EXPECT_EQ(reader.Play({writer.m_elements[i]}, read), 1) << writer.m_elements[i].first;
    }
    // 0.1 has no exact binary form, so plain equality holds only if the written text keeps enough
    // digits.
    EXPECT_EQ(TranslationOf(restored.GetTransformationToWorld())[0], 0.1);
    EXPECT_EQ(TranslationOf(restored.GetPreferredPosition())[1], 2);
    EXPECT_EQ(TranslationOf(restored.GetUserPosition("A"))[2], 3);

    // Seventeen significant digits carry every double: a third comes back bit for bit.
    {
        MStlBase mesh3;
        MStlBasePosition third(&mesh3);
        third.SetUserPosition("Third", Translation(1.0 / 3.0, 0, 0));
        AttributeWriter w3;
        ASSERT_TRUE(MStlBasePositionSaxWrite(&third).Write(w3));
        bool played = false;
        for (std::size_t i = 0; i < std::min(w3.ids.size(), w3.m_elements.size()); ++i)
            if (w3.ids[i] == "Third")
            {
                reader.id = "Third";
                EXPECT_EQ(reader.Play({w3.m_elements[i]}, read), 1);
                played = true;
            }
        // Without this check the test would pass even if no element named Third had been written.
        ASSERT_TRUE(played);
        EXPECT_EQ(TranslationOf(restored.GetUserPosition("Third"))[0], 1.0 / 3.0);
    }

    // Refused: no name, unreadable matrix, unknown element; unreadable world matrix becomes identity.
    reader.id = "";
    EXPECT_EQ(reader.Play({{"UserPosition", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"}}, read), 0);
    reader.id = "B";
    EXPECT_EQ(reader.Play({{"UserPosition", "1 0 0"}}, read), 0);
    // A refused matrix, here with 3 numbers instead of 16, must not leave an entry behind.
    EXPECT_FALSE(restored.HasUserPosition("B"));
    EXPECT_EQ(reader.Play({{"Other", "1"}}, read), 0);
    // Accepted, unlike a bad user position: the 0.1 loaded earlier is replaced by the identity and
    // not kept.
    EXPECT_EQ(reader.Play({{"TransformationToWorld", "garbage"}}, read), 1);
    EXPECT_TRUE(restored.GetTransformationToWorld().IsIdentity());
}
