#include "am/qrxfileio/QRXFileCompatibility.h"

namespace TrevAM
{

QRXFileCompatibility::QRXFileCompatibility()
{
    IdentifyAs(TrevQRX, -1, -1);
}

void QRXFileCompatibility::IdentifyAs(std::string const& product, long major, long minor)
{
    m_product = product;
    m_major = major;
    m_minor = minor;
}

} // namespace TrevAM
