#pragma once

// Writing and reading mesh subtrees through the real structured-file fronts in each container, and
// descriptions of meshes that two meshes share exactly when their persisted content is the same.

#include "triangles/data/masks/MStlColorMasks.h"
#include "triangles/data/masks/MStlMaskFactory.h"
#include "triangles/data/masks/MStlNamedMask.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlFeatureItemCurve.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlGraphEdgeMasks.h"
#include "triangles/data/topology/MStlGraphIterators.h"
#include "triangles/data/topology/MStlSurface.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include "fileio/sax/SAXContexts.h"
#include "fileio/sax/SAXReader.h"
#include "fileio/sax/SAXWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>
#include "testsupport/Command.h"

namespace SaxMesh
{
enum class Container
{
    Xml,
    Zip,
    Database
};

inline char const* Name(Container c)
{
    return c == Container::Xml ? "xml" : (c == Container::Zip ? "zip" : "db");
}

// The scratch files handed out by TempPath, removed when the test process ends.
struct TempPathFiles
{
    std::mutex lock;
    std::set<std::string> paths;
    ~TempPathFiles()
    {
        for (std::string const& path : paths)
            std::remove(path.c_str());
    }
};

// A path in the temporary folder of this process only, as several test runs may share the folder; the
// file is removed when the process ends.
inline std::string TempPath(std::string const& name)
{
    static TempPathFiles files;
    std::string path = ::testing::TempDir() + "persist_mesh_" + std::to_string(::getpid()) + "_" + name;
    std::lock_guard<std::mutex> guard(files.lock);
    files.paths.insert(path);
    return path;
}

// A file root: the writer puts `write` inside one element named `tag`; the reader calls `read` for that
// element (which pushes the handler of its content).
struct Root : ISAXPersistHelper
{
    std::string tag = "Mesh";
    std::function<bool(MSAXWriter&)> write;
    std::function<void(MSAXReader&)> read;
    bool HandleTag(std::string const& t, MSAXReader& reader) override
    {
        if (t == tag)
        {
            read(reader);
            return true;
        }
        return t == "trev:ProjectFile" || t == "ProjectFile";
    }
    bool Write(MSAXWriter& writer) const override
    {
        bool ok = writer.WriteStartTag(tag.c_str());
        ok = write(writer) && ok;
        return writer.WriteEndTag(tag.c_str()) && ok;
    }
};

// Writes the root into a new file of the container; answers whether the root's Write and the close
// succeeded.
inline bool WriteFile(Container container, std::string const& path, Root const& root)
{
    std::remove(path.c_str());
    std::shared_ptr<TrevSAX::SAXContexts::ISAXContext> context;
    if (container == Container::Database)
        context = std::make_shared<TrevSAX::SAXContexts::SAXDatabaseContext>();
    TrevSAX::SAXWriter writer(context);
    bool opened = false;
    if (container == Container::Xml)
    {
        writer.SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
        opened = writer.OpenXMLBase64(path.c_str());
    }
    else
        opened = writer.Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone,
                             eSAXCompressionDefault, false);
    if (!opened)
        return false;
    bool const written = root.Write(writer);
    return writer.Close() && written;
}

// Reads a file of any container into the root and runs InitAfterLoading of the pushed helpers.
inline void ReadFile(std::string const& path, Root& root)
{
    TrevSAX::SAXReader reader(nullptr);
    reader.Parse(path.c_str(), &root);
    reader.InitHelpersAfterLoading();
}

inline int Run(std::string const& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// The standard output of a command.
inline std::string Output(std::string const& command)
{
    return TrevTest::CommandOutput(command);
}

// The check of an independent tool for the container: xmllint, unzip -t or sqlite3's integrity check.
inline ::testing::AssertionResult ToolAccepts(Container container, std::string const& path)
{
    std::string command;
    if (container == Container::Xml)
        command = "xmllint --noout " + path;
    else if (container == Container::Zip)
        command = "unzip -t " + path;
    else
        command = "test \"$(sqlite3 " + path + " 'PRAGMA integrity_check')\" = ok";
    if (Run(command) != 0)
        return ::testing::AssertionFailure() << command << " failed";
    return ::testing::AssertionSuccess();
}

// Writes a root helper into a new XML file (UTF-8, blobs as base64), expecting the writer to succeed and
// xmllint to accept the file; the path.
inline std::string WriteXmlChecked(std::string const& path, ISAXPersistHelper const& root)
{
    TrevSAX::SAXWriter writer(nullptr);
    writer.SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
    EXPECT_TRUE(writer.OpenXMLBase64(path.c_str()));
    EXPECT_TRUE(root.Write(writer));
    EXPECT_TRUE(writer.Close());
    EXPECT_TRUE(ToolAccepts(Container::Xml, path));
    return path;
}

// Parses a file into a root helper; InitAfterLoading of the pushed helpers is not run.
inline void ParseInto(std::string const& path, ISAXPersistHelper& root)
{
    TrevSAX::SAXReader reader(nullptr);
    reader.Parse(path.c_str(), &root);
}

inline std::string Slurp(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void Coordinates(std::ostream& out, MStlPoint const* p)
{
    out << '(' << p->GetX() << ',' << p->GetY() << ',' << p->GetZ() << ')';
}

inline std::string DescribeContour(MStlSurfaceBorderContour const& contour)
{
    std::ostringstream out;
    out << "C";
    if (auto const* curve = dynamic_cast<MStlFeatureItemCurve const*>(&contour))
        out << '"' << curve->GetName() << '"';
    out << (contour.IsClosed() ? "closed" : "open") << '[';
    MStlSurfaceBorderPoint const* p = contour.GetFirstPoint();
    for (unsigned long i = 0; i < contour.GetNumPoints(); ++i, p = p->GetNext())
        Coordinates(out, p->GetStlPoint());
    out << ']';
    return out.str();
}

inline std::string DescribeBorder(MStlSurfaceBorder const& border)
{
    std::ostringstream out;
    out << "B{";
    for (auto const* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        out << DescribeContour(*c);
    out << '}';
    return out.str();
}

// A surface with its triangles as corner coordinates, in list order or (sortTriangles) in coordinate
// order.
inline std::string DescribeSurface(MStlSurface const& surface, bool sortTriangles = false)
{
    std::vector<std::string> triangles;
    for (auto const* node = surface.GetBeginTriangle(); node != nullptr; node = node->next)
    {
        std::ostringstream t;
        for (int k = 0; k < 3; ++k)
            Coordinates(t, node->element.GetPoint(k));
        triangles.push_back(t.str());
    }
    if (sortTriangles)
        std::sort(triangles.begin(), triangles.end());
    std::ostringstream out;
    out << "S\"" << surface.GetName() << '"' << surface.GetVisibility() << '[';
    for (auto const& t : triangles)
        out << t << ';';
    out << ']';
    return out.str();
}

// The feature tree in writing order: flags, surfaces, curves, curve sets, graphs and sub-features; with
// sortSurfaceTriangles each surface's triangles in coordinate order.
inline std::string DescribeFeature(MStlFeature const& f, bool sortSurfaceTriangles = false)
{
    std::ostringstream out;
    out << "F\"" << f.GetName() << '"' << f.AcceptsFeatures() << f.AcceptsSurfaces() << f.AcceptsCurves()
        << f.AcceptsGraphs() << '{';
    for (unsigned long i = 0; i < f.GetNumSurfaces(false); ++i)
        out << DescribeSurface(*f.GetSurface(i), sortSurfaceTriangles);
    for (unsigned long i = 0; i < f.GetNumCurves(false); ++i)
        out << DescribeContour(*f.GetCurve(i));
    for (unsigned long i = 0; i < f.GetNumCurveSets(false); ++i)
        out << "CS\"" << f.GetCurveSet(i)->GetName() << '"' << DescribeBorder(*f.GetCurveSet(i));
    for (unsigned long i = 0; i < f.GetNumGraphs(false); ++i)
    {
        MStlGraph const* graph = f.GetGraph(i);
        out << "G\"" << graph->GetName() << "\"[";
        for (auto const* edge = graph->GetFirstEdge(); edge != nullptr; edge = edge->next)
        {
            Coordinates(out, edge->element.GetPoint(0));
            Coordinates(out, edge->element.GetPoint(1));
            out << ';';
        }
        out << ']';
    }
    for (unsigned long i = 0; i < f.GetNumFeatures(false); ++i)
        out << DescribeFeature(*f.GetFeature(i), sortSurfaceTriangles);
    out << '}';
    return out.str();
}

// The points of the mesh in list order.
inline std::string DescribePoints(MStlBase const& mesh)
{
    std::ostringstream out;
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        Coordinates(out, &*it);
    return out.str();
}
// Calls the visitor of the mask's element kind with a getter of the stored value (points(get),
// triangles(get), surfaces(get) or edges(get)); nothing for kinds that are not persisted.
template <class Points, class Triangles, class Surfaces, class Edges>
void VisitMaskValues(IAmANamedStlMask* mask, Points&& points, Triangles&& triangles, Surfaces&& surfaces,
                     Edges&& edges)
{
    if (auto* m = dynamic_cast<MStlColorMaskTriangles*>(mask))
        triangles([&](MStlTriangle& t) { return m->GetInfo(t).GetValue(); });
    else if (auto* m = dynamic_cast<MStlColorMaskPoints*>(mask))
        points([&](MStlPoint& p) { return m->GetInfo(p).GetValue(); });
    else if (auto* m = dynamic_cast<MStlColorMaskTrianglePoints*>(mask))
        triangles([&](MStlTriangle& t) {
            auto const& c = m->GetInfo(t).m_colors;
            return std::to_string(c[0].GetValue()) + "/" + std::to_string(c[1].GetValue()) + "/" +
                   std::to_string(c[2].GetValue());
        });
    else if (auto* m = dynamic_cast<MStlColorMaskSurfaces*>(mask))
        surfaces([&](MStlSurface& s) { return m->GetInfo(s).GetValue(); });
    else if (auto* m = dynamic_cast<MStlScalarMaskTriangles*>(mask))
        triangles([&](MStlTriangle& t) { return m->GetInfo(t); });
    else if (auto* m = dynamic_cast<MStlScalarMaskPoints*>(mask))
        points([&](MStlPoint& p) { return m->GetInfo(p); });
    else if (auto* m = dynamic_cast<MStlVectorMaskPoints*>(mask))
        points([&](MStlPoint& p) {
            auto const& v = m->GetInfo(p);
            return std::to_string(v.x) + "/" + std::to_string(v.y) + "/" + std::to_string(v.z);
        });
    else if (auto* m = dynamic_cast<MStlIndexMaskPoints*>(mask))
        points([&](MStlPoint& p) { return m->GetInfo(p) & 0xFFFFFFFFul; });
    else if (auto* m = dynamic_cast<MStlIndexMaskTriangles*>(mask))
        triangles([&](MStlTriangle& t) { return m->GetInfo(t) & 0xFFFFFFFFul; });
    else if (auto* m = dynamic_cast<MStlScalarMaskGraphEdges*>(mask))
        edges([&](MStlGraphEdge& e) { return m->GetInfo(e); });
    else if (auto* m = dynamic_cast<MStlIndexMaskGraphEdges*>(mask))
        edges([&](MStlGraphEdge& e) { return m->GetInfo(e) & 0xFFFFFFFFul; });
}

// Every persisted mask with identifier, label, unit dimensions and values in element order.
inline std::string DescribeMasks(MStlBase& mesh)
{
    std::vector<std::string> entries;
    for (IAmANamedStlMask* mask : mesh.GetMaskFactory().GetAllMasks())
    {
        if (!mask->MustBeSaved() || dynamic_cast<MStlVectorMaskTriangles*>(mask) != nullptr)
            continue;
        std::ostringstream out;
        out << mask->GetMaskID() << '|' << mask->GetLabel() << '|';
        if (auto* s = dynamic_cast<IScalarMask*>(mask))
            out << "mm" << s->GetUnitDimensions().GetDimensionMm() << '|';
        auto points = [&](auto get) {
            for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
                out << get(*it) << ',';
        };
        auto triangles = [&](auto get) {
            mesh.ForEachTriangle(
                [&](DLIST_ELEMENT<MStlTriangle>* node) { out << get(node->element) << ','; });
        };
        auto surfaces = [&](auto get) {
            for (unsigned long i = 0; i < mesh.GetNumSurfaces(); ++i)
                out << get(*mesh.GetSurface(i)) << ',';
        };
        VisitMaskValues(mask, points, triangles, surfaces, [](auto) {});
        entries.push_back(out.str());
    }
    std::sort(entries.begin(), entries.end());
    std::string all;
    for (auto const& e : entries)
        all += e + "\n";
    return all;
}

// The feature tree as DescribeFeature gives it, but each surface's triangles in coordinate order: a
// compressed stream without structure block rebuilds a surface's triangles in stream order.
inline std::string DescribeFeatureUnordered(MStlFeature const& f)
{
    return DescribeFeature(f, true);
}

// Every persisted mask, graph-edge masks included, with each value keyed by its element (point and
// triangle corner coordinates, surfaces and edges in tree order), so that two meshes whose elements
// stand in other list orders describe alike exactly when every element kept its value.
inline std::string DescribeMasksByElement(MStlBase& mesh)
{
    std::vector<std::string> entries;
    for (IAmANamedStlMask* mask : mesh.GetMaskFactory().GetAllMasks())
    {
        if (!mask->MustBeSaved() || dynamic_cast<MStlVectorMaskTriangles*>(mask) != nullptr)
            continue;
        std::vector<std::string> values;
        auto points = [&](auto get) {
            for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
            {
                std::ostringstream v;
                Coordinates(v, &*it);
                v << '=' << get(*it);
                values.push_back(v.str());
            }
            std::sort(values.begin(), values.end());
        };
        auto triangles = [&](auto get) {
            mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
                std::ostringstream v;
                for (int k = 0; k < 3; ++k)
                    Coordinates(v, node->element.GetPoint(k));
                v << '=' << get(node->element);
                values.push_back(v.str());
            });
            std::sort(values.begin(), values.end());
        };
        auto edges = [&](auto get) {
            for (auto it = MStlIteratorStlEdge::Begin(&mesh); it; ++it)
            {
                std::ostringstream v;
                Coordinates(v, (*it).GetFirstPoint());
                Coordinates(v, (*it).GetSecondPoint());
                v << '=' << get(*it);
                values.push_back(v.str());
            }
        };
        std::ostringstream out;
        out << mask->GetMaskID() << '|' << mask->GetLabel() << '|';
        if (auto* s = dynamic_cast<IScalarMask*>(mask))
            out << "mm" << s->GetUnitDimensions().GetDimensionMm() << '|';
        auto surfaces = [&](auto get) {
            for (unsigned long i = 0; i < mesh.GetNumSurfaces(); ++i)
                values.push_back(std::to_string(get(*mesh.GetSurface(i))));
        };
        VisitMaskValues(mask, points, triangles, surfaces, edges);
        for (auto const& v : values)
            out << v << ',';
        entries.push_back(out.str());
    }
    std::sort(entries.begin(), entries.end());
    std::string all;
    for (auto const& e : entries)
        all += e + "\n";
    return all;
}

// The points' coordinates in coordinate order.
inline std::string DescribePointSet(MStlBase const& mesh)
{
    std::vector<std::string> points;
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
    {
        std::ostringstream p;
        Coordinates(p, &*it);
        points.push_back(p.str());
    }
    std::sort(points.begin(), points.end());
    std::string all;
    for (auto const& p : points)
        all += p;
    return all;
}

} // namespace SaxMesh
