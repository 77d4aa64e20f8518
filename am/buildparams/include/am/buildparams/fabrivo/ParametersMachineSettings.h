#pragma once
// The printer's machine settings: nozzles, serial line, custom G-code, build-time estimation, travel
// speed and platform. One set per profile database, not a named profile.

#include "am/buildparams/fdm/ParametersGCode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace FabrivoBuildParameters
{

class ParametersMachineSettings
{
public:
    /// The two nozzles.
    struct ExtruderConfiguration
    {
        double Nozzle1Diameter = 0.4; ///< millimetres
        double Nozzle2Diameter = 0.4; ///< millimetres

        bool operator==(ExtruderConfiguration const&) const = default;
    };

    /// The serial line to the printer.
    struct CommunicationConfiguration
    {
        enum EParity : std::int32_t
        {
            None = 0,
            Odd = 1,
            Even = 2,
            Mark = 3,
            Space = 4
        };
        enum EEmergencyStopHandshake : std::int32_t
        {
            Disabled = 0,
            DTRHighLow = 1,
            DTRLowHighLow = 2,
            DTRToggle = 3
        };

        /// "None", "Odd", "Even", "Mark", "Space"; "None" for a value outside the table.
        static std::string ToString(EParity parity);
        /// "Disabled", "DTR high->low", "DTR low->high->low", "DTR toggle"; "Disabled" outside the table.
        static std::string ToString(EEmergencyStopHandshake handshake);

        std::int32_t BaudRate = 115200;
        EParity Parity = None;
        EEmergencyStopHandshake EmergencyStopHandshake = DTRLowHighLow;

        bool operator==(CommunicationConfiguration const&) const = default;
    };

    /// G-code of the printer: start and stop code, lines before layers and tool-switch codes. Each
    /// list holds one G-code line per string.
    struct CustomCodes
    {
        CustomCodes() = default;
        CustomCodes(CustomCodes const&) = default;
        CustomCodes& operator=(CustomCodes const&) = default;
        CustomCodes& operator=(CustomCodes&&) = default;
        ~CustomCodes() = default;

        std::vector<std::string> StartCode;
        std::vector<std::string> StopCode;
        std::vector<GenericBuildParametersFDM::ParametersGCode::PreLayerCommands> PreLayerCommandsGroup;
        std::vector<std::string> CustomToolSwitchFromNozzle1;
        std::vector<std::string> CustomToolSwitchFromNozzle2;
        std::vector<std::string> CustomToolSwitchToNozzle1;
        std::vector<std::string> CustomToolSwitchToNozzle2;

        bool operator==(CustomCodes const&) const = default;
    };

    /// Figures of the build-time estimate; their units are those of the estimator.
    struct BuildTimeEstimation
    {
        std::int64_t HomingMoveTime = 15000;
        std::int64_t BedHeatingTime = 510000;
        std::int64_t Nozzle1HeatingTime = 300000;
        std::int64_t Nozzle2HeatingTime = 300000;
        double RapidMoveSpeed = 3000.0;

        bool operator==(BuildTimeEstimation const&) const = default;
    };

    /// The build volume and where the platform starts, millimetres.
    struct PlatformSetting
    {
        struct MaximumPrintVolume
        {
            double Width = 0.0;
            double Depth = 0.0;
            double Height = 0.0;

            bool operator==(MaximumPrintVolume const&) const = default;
        };
        struct PlatformPosition
        {
            double MinimumX = 0.0;
            double MinimumY = 0.0;

            bool operator==(PlatformPosition const&) const = default;
        };

        struct MaximumPrintVolume MaximumPrintVolume;
        struct PlatformPosition PlatformPosition;

        bool operator==(PlatformSetting const&) const = default;
    };

    virtual ~ParametersMachineSettings() = default;

    /// Every field equal (doubles by exact value, lists entry by entry).
    bool operator==(ParametersMachineSettings const&) const = default;

    struct ExtruderConfiguration ExtruderConfiguration;
    struct CommunicationConfiguration CommunicationConfiguration;
    struct CustomCodes CustomCodes;
    struct BuildTimeEstimation BuildTimeEstimation;
    /// Travel speed, millimetres per second.
    double JumpSpeed = 40.0;
    struct PlatformSetting PlatformSetting;
};

} // namespace FabrivoBuildParameters
