#pragma once

#include <array>
#include <cstdint>

namespace GenericBuildParametersFDM
{

/// Bed temperature and the settings of the three nozzles. Distances are in
/// internal units; constructors compute their defaults from millimetres with
/// the process-wide internal unit at the time they run. A nested record that
/// shares its name with a field is named `struct ParametersMaterial::Hopping`
/// (and so on) where a type is meant.
struct ParametersMaterial
{
    /// Lifting the nozzle on travel moves.
    struct Hopping
    {
        Hopping();

        /// Hop on long travel moves.
        bool Enabled = false;
        /// Minimum travel length that triggers a hop, internal units (10 mm).
        std::int64_t Treshold = 0;
        /// Hop height, internal units (0.5 mm).
        std::int64_t Value = 0;
        /// Feed rate of the hop, mm/min.
        double Speed = 1000.0;

        bool operator==(Hopping const&) const = default;
    };

    /// Pulling the filament back on travel moves.
    struct Retraction
    {
        Retraction();

        /// Retract on long travel moves.
        bool Enabled = false;
        /// Minimum travel length that triggers a retraction, internal units (10 mm).
        std::int64_t Treshold = 0;
        /// Filament length pulled back, internal units (2 mm).
        std::int64_t Value = 0;
        /// Filament length pushed forward again afterwards, internal units (2 mm).
        std::int64_t PrimeValue = 0;
        /// Feed rate of the retraction, mm/min.
        double Speed = 1000.0;
        /// Feed rate of the prime, mm/min.
        double PrimeSpeed = 1000.0;

        bool operator==(Retraction const&) const = default;
    };

    /// One nozzle with its filament.
    struct Nozzle
    {
        Nozzle();

        /// Nozzle diameter in internal units (0.2 mm; 4000 holds 0.4 mm at the
        /// default scale), as every producer and consumer of a strategy treats it.
        double DiameterNozzle = 0.0;
        /// Filament diameter in millimetres.
        double DiameterFilament = 1.0;
        /// Extrusion temperature, degrees Celsius (-1 = not heated).
        double Temperature = 180.0;
        /// Hop settings.
        struct Hopping Hopping;
        /// Retraction settings.
        struct Retraction Retraction;

        bool operator==(Nozzle const&) const = default;
    };

    /// Bed temperature, degrees Celsius (-1 = not heated).
    double TemperatureBed = -1.0;
    /// The three nozzles (index 0..2 for nozzles 1..3; use at()).
    std::array<struct Nozzle, 3> Nozzle;

    bool operator==(ParametersMaterial const&) const = default;
};

} // namespace GenericBuildParametersFDM
