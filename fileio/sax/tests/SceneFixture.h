#pragma once

// A small object tree for round trips: parts with text, numbers, flags,
// references between them and a blob of points each.

#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/MSAXBlob.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"
#include "fileio/sax/SAXReferences.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace SAXTest
{

struct Part : ISAXPersist
{
    std::string name;
    double weight = 0;
    bool visible = false;
    int priority = 0;
    Part* buddy = nullptr;
    std::vector<std::int32_t> points;

    ISAXReference* buddy_ref = nullptr;
    unsigned read_id = 0;

    bool Write(MSAXWriter& writer) const override
    {
        MSAXTagWriter element(writer, "Part");
        bool ok = writer.WriteAttribute("priority", priority);
        ok = writer.RegisterReference(this) && ok;
        ok = writer.WriteValue("Name", name) && ok;
        {
            MSAXTagWriter w(writer, "Weight");
            ok = w.WriteValue(weight) && ok;
        }
        {
            MSAXTagWriter v(writer, "Visible");
            ok = v.WriteValue(visible) && ok;
        }
        ok = writer.WriteReference("Buddy", buddy) && ok;
        ISAXBlobWrite* blob = writer.GetBlob();
        MSAXStreamBinaryOut& out = *blob->GetOutputStream();
        out << static_cast<std::uint32_t>(points.size());
        for (std::int32_t p : points)
            out << serInt32_t(p);
        return writer.WriteValue("Points", blob) && ok;
    }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "Name")
            reader.ReadValue(name);
        else if (tag == "Weight")
            reader.ReadValue(weight);
        else if (tag == "Visible")
            reader.ReadValue(visible);
        else if (tag == "Buddy")
        {
            unsigned id = 0;
            reader.ReadValue(id);
            buddy_ref = TrevSAX::MReadReferences::PointerFromId(id);
            reader.AddToReferenceResolver(this);
        }
        else if (tag == "Points")
        {
            ISAXBlobRead* blob = nullptr;
            if (!reader.ReadValue(blob))
                throw TrevSDK::FileIO::MSAXError::MParse();
            MSAXStreamBinaryIn& in = *blob->GetInputStream();
            std::uint32_t count = 0;
            in >> count;
            // The count comes from the file: check it against the blob's size.
            if (count > static_cast<std::uint32_t>(in.GetBlobSize()) / 4)
                throw TrevSDK::FileIO::MSAXError::MParse();
            points.resize(count);
            for (auto& p : points)
                in >> serInt32_t(p);
        }
        return false;
    }

    void ResolveReferences(MSAXReader& reader) override
    {
        reader._ResolveReference(buddy_ref);
        buddy = dynamic_cast<Part*>(buddy_ref);
    }

    void SetObjectId(unsigned id) override { read_id = id; }
};

struct Scene : ISAXPersist
{
    std::string title;
    std::vector<std::unique_ptr<Part>> parts;

    bool Write(MSAXWriter& writer) const override
    {
        MSAXTagWriter element(writer, "Scene");
        bool ok = writer.WriteValue("Title", title);
        for (auto const& part : parts)
            ok = part->Write(writer) && ok;
        return ok;
    }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "Scene")
            return true;
        if (tag == "Title")
            reader.ReadValue(title);
        if (tag == "Part")
        {
            parts.push_back(std::make_unique<Part>());
            reader.ReadAttribute(parts.back()->priority, "priority");
            reader.PushTagHandler(parts.back().get());
            return true;
        }
        return false;
    }
};

inline Scene MakeScene()
{
    Scene scene;
    scene.title = "Plate <1> & \"co\" \xC3\xA9\xE2\x82\xAC";
    for (int i = 0; i < 3; ++i)
    {
        auto part = std::make_unique<Part>();
        part->name = "part " + std::to_string(i) + " 'quoted'";
        part->weight = 0.1 * (i + 1) + 1e-9;
        part->visible = i != 1;
        part->priority = 10 - i;
        part->points = {i, -i, 1 << 30, -(1 << 30)};
        scene.parts.push_back(std::move(part));
    }
    scene.parts[0]->buddy = scene.parts[2].get();
    scene.parts[2]->buddy = scene.parts[0].get();
    return scene;
}

inline void ExpectSameScene(Scene const& read, Scene const& written)
{
    EXPECT_EQ(read.title, written.title);
    ASSERT_EQ(read.parts.size(), written.parts.size());
    for (std::size_t i = 0; i < read.parts.size(); ++i)
    {
        Part const& r = *read.parts[i];
        Part const& w = *written.parts[i];
        EXPECT_EQ(r.name, w.name);
        EXPECT_EQ(r.weight, w.weight);
        EXPECT_EQ(r.visible, w.visible);
        EXPECT_EQ(r.priority, w.priority);
        EXPECT_EQ(r.points, w.points);
        auto index_of = [](Scene const& s, Part const* p) -> int {
            for (std::size_t k = 0; k < s.parts.size(); ++k)
                if (s.parts[k].get() == p)
                    return static_cast<int>(k);
            return -1;
        };
        EXPECT_EQ(index_of(read, r.buddy), index_of(written, w.buddy)) << "buddy of part " << i;
    }
}

} // namespace SAXTest
