// The profile-to-strategy converter and the G-code conversion: their time per part, and, with
// --row=H,W,D,SPEED, the perimeter extrusion per length (mm of filament per mm) and feed rate
// (mm/min) that the G-code settings give for a layer height H, a nozzle (line width) W, a filament
// diameter D (all mm) and a print speed SPEED (mm/s), printed as "eL=... F=..." for
// extrusion-vs-prusa.sh.

#include "am/buildparams/fabrivo/ParametersConverter.h"
#include "am/buildparams/fdm/StrategyConversions.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

using namespace FabrivoBuildParameters;
using namespace FabrivoDuzedIzirovora;

struct Job
{
    ParameterDatabase database;
    NozzleSettings settings;
    TotalBuildProfile profile;

    Job(double h, double w, double d, double speed)
    {
        auto& extruders = database.GetMachineSettings().ExtruderConfiguration;
        extruders.Nozzle1Diameter = extruders.Nozzle2Diameter = w;
        auto& m = static_cast<ParametersMaterial&>(*database.GetMaterial().GetProfile("ABS", true));
        m.DiameterFilament = d;
        m.PrintSpeed = speed;
        m.CoolingStrategy.FanControl.DataPoints = {{100.0, 0.0}};
        m.BedTemperatureControl.DataPoints = {{90.0, 0.0, true}};
        database.ComposeTotalBuildProfile(TotalBuildProfileNamed(), profile);
        profile.Slicing->Thickness = std::llround(h * 10000.0);
        settings.UseBed = true;
    }

    GCodeParameters Settings()
    {
        ParametersConverter converter(database, settings);
        ParametersConverter::ProcessingParameters p;
        p.NumLayers = 100;
        auto strategy = converter.CreateGenericFDMParams(profile, p);
        GCodeParameters g;
        GenericBuildParametersFDM::CreateGCodeProfile(g, *strategy);
        return g;
    }
};

void ConvertOnePart(benchmark::State& state)
{
    Job job(0.2, 0.4, 1.75, 30.0);
    for (auto _ : state)
    {
        GCodeParameters g = job.Settings();
        benchmark::DoNotOptimize(g.speeds.contour);
    }
}
BENCHMARK(ConvertOnePart);

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        double h, w, d, speed;
        if (std::sscanf(argv[i], "--row=%lf,%lf,%lf,%lf", &h, &w, &d, &speed) == 4)
        {
            Job job(h, w, d, speed);
            GCodeParameters const g = job.Settings();
            double const area = M_PI * g.filamentWidth[0] * g.filamentWidth[0] / 4.0;
            double const eL = (g.extrusions.contour / 100.0) * g.wireWidth[0] * g.layerHeight / area;
            std::printf("eL=%.9g F=%.9g\n", eL, double(g.speeds.contour));
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
