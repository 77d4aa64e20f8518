#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MStlBase;
namespace TrevSDK::Common
{
class IProgressDelegate;
}

namespace format3mf::import
{

/// Reads the meshes of a 3MF package into a list of meshes in one call.
class Importer
{
public:
    class Canceled
    {
    };
    class ErrorStatus
    {
    public:
        explicit ErrorStatus(std::uint32_t status) : status(status) {}
        std::uint32_t status;
    };

    /// The list the meshes are appended to (not owned); must be set before Operate.
    void SetOutputParts(std::vector<std::unique_ptr<MStlBase>>& parts) { _parts = &parts; }
    void SetFileName(std::string name) { _file = std::move(name); }
    /// With this flag every mesh read is added into the list's last mesh (the first read one when the
    /// list is empty).
    void SetImportAsOnePart(bool onePart) { _onePart = onePart; }
    /// Kept with the importer: textures are always read with the meshes.
    void SetImportTextures(bool textures) { _textures = textures; }
    bool GetImportTextures() const { return _textures; }
    /// Reads the package: 0 when read, 2 when the file is no readable package (nothing is added),
    /// 3 when cancelled through `progress` (nothing is added).
    std::uint32_t Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);
    /// After Operate: why the package was refused (empty when it was read), and what the reader left out
    /// or repaired while reading it ("build item 3 names object 7, which the model does not define:
    /// skipped"), in the order met; for the user.
    std::vector<std::string> const& GetErrors() const { return _errors; }
    std::vector<std::string> const& GetWarnings() const { return _warnings; }

private:
    std::vector<std::unique_ptr<MStlBase>>* _parts = nullptr;
    std::string _file;
    bool _onePart = false;
    bool _textures = true;
    std::vector<std::string> _errors;
    std::vector<std::string> _warnings;
};

} // namespace format3mf::import
