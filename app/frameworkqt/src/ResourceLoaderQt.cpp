#include "app/frameworkqt/IResourceLoader.h"
#include "app/frameworkqt/VectorStream.h"

#include <QFile>

namespace
{
template <typename C>
bool ReadResource(std::string const& path, std::vector<C>& data)
{
    QString const name = QStringLiteral(":/") + QString::fromStdString(path);
    if (!QFile::exists(name))
        return false;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    qint64 const size = file.size();
    if (!file.isReadable() || size <= 0)
        return false;
    data.resize(static_cast<std::size_t>(size));
    bool const whole = file.read(reinterpret_cast<char*>(data.data()), size) == size;
    if (!whole)
        data.clear();
    return whole;
}

class ResourceLoaderQt final : public IResourceLoader
{
public:
    std::unique_ptr<std::istream> Load(std::string const& path) override
    {
        std::vector<char> data;
        if (!ReadResource(path, data))
            return nullptr;
        return std::make_unique<VectorStream<char>>(data);
    }

    bool Load(std::string const& path, std::vector<unsigned char>& data) override
    {
        data.clear();
        return ReadResource(path, data);
    }
};
}

std::unique_ptr<IResourceLoader> CreateResourceLoader()
{
    return std::make_unique<ResourceLoaderQt>();
}
