// Writes the server's benchmark inputs into a folder: torus.TrevQRX (one part, a 200,000-facet torus,
// R 30 mm, r 10 mm, on nozzle 1 of a 200 mm platform) and profiles.bpprof with profiles named "B".
//   Fabrivo.Bench.WriteTorusProject FOLDER
#include "am/buildparams/fabrivo/ParameterDatabase.h"
#include "am/buildparams/fabrivo/TotalBuildProfile.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxfileio/FileIO.h"
#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlBase.h"

#include <cmath>
#include <iostream>
#include <vector>

namespace
{

// The cast cuts the fraction off towards zero instead of rounding, so a coordinate can come out up
// to one internal unit short. The torus stays at or above zero on every axis.
long Mm(double mm)
{
    return static_cast<long>(mm * TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: Fabrivo.Bench.WriteTorusProject FOLDER\n";
        return 2;
    }
    std::string const folder = argv[1];
    TrevAM::Database database;
    auto platform = database.AddPlatform();
    MStlBase* mesh = database.AddStl();
    int const n = 500, m = 200;
    double const R = 30, r = 10, cx = 100, cy = 100;
    // One shared vertex per grid point, 500 around the ring times 200 around the tube, stored row
    // by row with i as the row.
    std::vector<MStlPoint*> points(static_cast<std::size_t>(n * m));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
        {
            double const u = 2 * M_PI * i / n, v = 2 * M_PI * j / m;
            // The added r lifts the tube so that z runs from 0 to 20 mm and the torus rests on the
            // platform; with the centre at 100, x and y run from 60 to 140 mm.
            points[static_cast<std::size_t>(i * m + j)] =
                mesh->AddPoint(Mm(cx + (R + r * std::cos(v)) * std::cos(u)), Mm(cy + (R + r * std::cos(v)) * std::sin(u)),
                               Mm(r + r * std::sin(v)), false);
        }
    // The remainders wrap the last row and column onto the first, so at(500, 200) is at(0, 0) and
    // the mesh closes without duplicate vertices.
    auto at = [&](int i, int j) { return points[static_cast<std::size_t>((i % n) * m + (j % m))]; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
        {
            // Both triangles of a grid cell share the diagonal from (i, j) to (i + 1, j + 1) and
            // run in the same sense, with normals facing out of the tube; 500 * 200 cells give
            // 200,000 facets.
            mesh->AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1), nullptr);
            mesh->AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1), nullptr);
        }
    mesh->GetProperties().SetIsSupposedSolid(true);
    TrevAM::PartInstance* instance = platform->AddPartInstance(mesh);
    instance->SetName("torus");
    instance->GetQRXProperties()->SetProperty<std::string>(FabrivoBuildParameters::Properties::SelectedNozzle,
                                                           "Nozzle 1");
    FabrivoBuildParameters::ParameterDatabase profiles;
    profiles.GetSlicing().GetProfile("B", true);
    profiles.GetStrategy().GetProfile("B", true);
    profiles.GetSupport().GetProfile("B", true)->Supports.Enabled = false;
    profiles.GetMaterial().GetProfile("B", true);
    // The profiles are saved only after the project was written, so a failure there can leave
    // torus.TrevQRX behind without profiles.bpprof.
    if (!TrevAM::FileIO::WriteTrevQRX(folder + "/torus.TrevQRX", database) ||
        !profiles.Save(folder + "/profiles.bpprof", false))
    {
        std::cerr << "cannot write into " << folder << "\n";
        return 1;
    }
    return 0;
}
