#pragma once
// Who a QRX project file says wrote it: the product identification of its compatibility record.

#include <string>

namespace TrevAM
{

/// The identification a writer or reader of QRX project files gives itself. This first form keeps
/// the product and version it was identified as; the record written into files comes with the file
/// writer.
class QRXFileCompatibility
{
public:
    /// The product identifier of TrevQRX files of version 2.0.
    static inline std::string const TrevQRX = "TrevQRX_V_2_0";

    /// Identified as TrevQRX with the default version numbers (-1, -1).
    QRXFileCompatibility();
    virtual ~QRXFileCompatibility() = default;

    /// Identifies this side as `product` with the version `major`.`minor`; -1 means the product's
    /// default number. No failure.
    void IdentifyAs(std::string const& product, long major, long minor);

    std::string const& GetProduct() const { return m_product; }
    long GetMajor() const { return m_major; }
    long GetMinor() const { return m_minor; }

private:
    std::string m_product;
    long m_major = -1;
    long m_minor = -1;
};

} // namespace TrevAM
