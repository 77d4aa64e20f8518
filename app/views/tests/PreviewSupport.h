#pragma once
// The layer preview scenarios' setup: a box written as STL, the build processor given one profile of each kind,
// the published slice numbers, and the preview's red and green path pixels in a picture.

#include "PrinterScenarioSupport.h"
#include "ScenarioSupport.h"
#include "app/core/ApplicationContext.h"
#include "app/core/PartDatabase.h"
#include "app/operations/Autoplacement.h"
#include "app/frameworkqt/PlatformServices.h"
#include "app/frameworkqt/View3D.h"
#include "app/printer/BuildProcessorInterfaces.h"
#include "app/printer/PrinterSelectionModel.h"
#include "am/buildparams/fabrivo/ParameterDatabase.h"
#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

namespace ViewsTest
{

/// An ASCII STL of an axis-aligned box from `low` with the edge lengths `size` (millimetres).
inline void WriteBox(std::string const& path, std::array<double, 3> const& low,
                     std::array<double, 3> const& size)
{
    double const X[2] = {low[0], low[0] + size[0]}, Y[2] = {low[1], low[1] + size[1]},
                 Z[2] = {low[2], low[2] + size[2]};
    auto corner = [&](int i) { return std::array<double, 3>{X[i & 1], Y[(i >> 1) & 1], Z[(i >> 2) & 1]}; };
    // Two triangles per face, wound outwards.
    int const faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::ofstream out(path);
    out << "solid box\n";
    for (auto const& f : faces)
        for (auto const& t : {std::array<int, 3>{f[0], f[1], f[2]}, std::array<int, 3>{f[0], f[2], f[3]}})
        {
            out << " facet normal 0 0 0\n  outer loop\n";
            for (int const i : t)
            {
                auto const p = corner(i);
                out << "   vertex " << p[0] << " " << p[1] << " " << p[2] << "\n";
            }
            out << "  endloop\n endfacet\n";
        }
    out << "endsolid box\n";
}

/// An ASCII STL of an axis-aligned cube from (x, y, 0) with the given edge length (millimetres).
inline void WriteBox(std::string const& path, double x, double y, double size)
{
    WriteBox(path, {x, y, 0.0}, {size, size, size});
}

/// What of the preview's colours a picture shows inside `area`, leaving out the controls' own panels.
struct PathPixels
{
    int red = 0;
    int green = 0;
    int top = INT_MAX; ///< the highest row (smallest y) that shows a path
};

inline PathPixels CountPaths(QImage const& image, QRect const& area, std::vector<QRect> const& skipped)
{
    PathPixels found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
        {
            QPoint const p(x, y);
            bool inPanel = false;
            for (QRect const& r : skipped)
                inPanel = inPanel || r.contains(p);
            if (inPanel)
                continue;
            QColor const c = image.pixelColor(p);
            // Shaded tubes: one channel clearly ahead of both others.
            bool const red = c.red() > 80 && c.red() > 2 * c.green() && c.red() > 2 * c.blue();
            bool const green = c.green() > 80 && c.green() > 2 * c.red() && c.green() > 2 * c.blue();
            found.red += red;
            found.green += green;
            if (red || green)
                found.top = std::min(found.top, y);
        }
    return found;
}

inline QRect PixelRect(QQuickItem const* item)
{
    return item == nullptr ? QRect() : SceneRect(*item).toAlignedRect();
}

inline int Published(ProgramDriver& driver, char const* name)
{
    auto* map = driver.ContextProperty("m_slice_vectors").value<QObject*>();
    QObject* entry = nullptr;
    if (map != nullptr)
        QMetaObject::invokeMethod(map, "get", Q_RETURN_ARG(QObject*, entry), Q_ARG(QString, QString(name)));
    return entry != nullptr ? entry->property("m_value").toInt() : -1;
}

/// Imports the STL once a printer with a bed is selected (the part is placed on that bed) and waits until
/// the import's operations have ended. Call under ASSERT_NO_FATAL_FAILURE.
inline void ImportOnTheSelectedBed(ProgramDriver& driver, ApplicationContext& context, std::string const& stl)
{
    Printer::IDuzedIzirovora& client = context.GetPrinterClient();
    ASSERT_TRUE(driver.WaitFor(
        [&] {
            return !client.GetPrinterSelectionModel().GetSelectedPrinter().empty() &&
                   context.GetSelectedPlatform().values[1] > 0;
        },
        30000))
        << "a printer with a bed is selected";
    driver.Invoke(ImportCommand({stl}));
    ASSERT_TRUE(WaitWhileAdvancing(
        driver, [&] { return context.GetPartDatabase().GetVisibleParts().size() == 1; },
        [&] { return OperationsProgress(driver); }, 60000))
        << "the part is imported";
    ASSERT_TRUE(WaitForOperationsToEnd(driver));
}

/// Gives the build processor one profile of each kind and waits until the choosers can offer them. `material`
/// may change the material profile first.
inline void ProvideProfiles(ProgramDriver& driver, ApplicationContext& context,
                            std::function<void(FabrivoBuildParameters::ParametersMaterial&)> const& material = {})
{
    Printer::IDuzedIzirovora& client = context.GetPrinterClient();
    std::string const folder = PlatformServices::GetUserDataFolder(true) + "/Profiles/";
    std::filesystem::create_directories(folder);
    FabrivoBuildParameters::ParameterDatabase profiles;
    profiles.GetSlicing().GetProfile("Slice", true);
    profiles.GetStrategy().GetProfile("Strategy", true);
    profiles.GetSupport().GetProfile("Support", true);
    FabrivoBuildParameters::ParametersMaterial& pla = *profiles.GetMaterial().GetProfile("PLA", true);
    if (material)
        material(pla);
    // The printer's own copy too, which a later selection of the same printer loads.
    ASSERT_TRUE(profiles.Save(folder + "fdm.bpprof", false));
    ASSERT_TRUE(profiles.Save(folder + client.GetPrinterSelectionModel().GetSelectedPrinter() + ".bpprof", false));
    client.RequestBuildParameters(folder + "fdm.bpprof");
    ASSERT_TRUE(driver.WaitFor(
        [&] {
            auto const parameters = client.GetBuildParameters();
            if (parameters.empty())
                return false;
            for (auto const& parameter : parameters)
                if (parameter.options.empty())
                    return false;
            return true;
        },
        30000))
        << "every profile kind has a profile";
}

/// The way to a print: the Bench printer chosen, the STL imported onto its bed, a profile of each kind, the
/// scripted printer connected and idle, the Print tab shown; returns its print button once it can be clicked.
/// `material` may change the material profile. Call under ASSERT_NO_FATAL_FAILURE.
inline void ReadyToPrint(ProgramDriver& driver, ScriptedPrinter const& printer, std::string const& stl,
                         QQuickItem*& print,
                         std::function<void(FabrivoBuildParameters::ParametersMaterial&)> const& material = {})
{
    ApplicationContext& context = driver.Session().context;
    ASSERT_TRUE(driver.WaitFor([&] { return driver.Window().isExposed(); }, 30000));
    ASSERT_NO_FATAL_FAILURE(ChooseBenchPrinter(driver));
    ASSERT_NO_FATAL_FAILURE(ImportOnTheSelectedBed(driver, context, stl));
    ASSERT_NO_FATAL_FAILURE(ProvideProfiles(driver, context, material));
    ASSERT_NO_FATAL_FAILURE(ConnectThroughThePrinterPage(driver, printer));
    ASSERT_TRUE(driver.Click(driver.WaitForItem("tabPrint")));
    print = driver.WaitForItem("printButton", 30000);
    ASSERT_TRUE(driver.WaitFor([&] { return print != nullptr && print->isVisible() && print->isEnabled(); }, 60000))
        << "the print button is offered";
}

/// Waits until the 3D view has drawn its multisampled frame after a run of layer steps: the steps' own
/// frames have one sample per pixel.
inline void WaitForTheStillFrame(ProgramDriver& driver)
{
    auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(View3D::kInterimPause + 50);
    driver.WaitFor([&] { return std::chrono::steady_clock::now() >= until; }, View3D::kInterimPause + 1000);
    driver.WaitForFrame();
}

} // namespace ViewsTest
