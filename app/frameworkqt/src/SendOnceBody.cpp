#include "SendOnceBody.h"

#include <algorithm>
#include <cstring>

SendOnceBody::SendOnceBody(std::vector<QByteArray> pieces, std::unique_ptr<QIODevice> file, std::size_t filePosition)
    : _pieces(std::move(pieces)), _file(std::move(file)), _filePosition(filePosition), _fileDone(!_file)
{
    for (QByteArray const& piece : _pieces)
        _size += piece.size();
    if (_file)
        _size += _file->size();
    open(QIODevice::ReadOnly);
}

SendOnceBody::~SendOnceBody() = default;

qint64 SendOnceBody::bytesAvailable() const
{
    return _size - _read + QIODevice::bytesAvailable();
}

void SendOnceBody::PrepareRequest(QNetworkRequest& request) const
{
    request.setHeader(QNetworkRequest::ContentLengthHeader, _size);
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
}

qint64 SendOnceBody::readData(char* data, qint64 maximum)
{
    qint64 done = 0;
    while (done < maximum)
    {
        if (!_fileDone && _piece == _filePosition)
        {
            qint64 const got = _file->read(data + done, maximum - done);
            if (got < 0)
                return done > 0 ? done : -1; // a file that cannot be read fails the request
            if (got == 0)
                _fileDone = true;
            done += got;
            continue;
        }
        if (_piece >= _pieces.size())
            break;
        QByteArray const& piece = _pieces[_piece];
        qint64 const take = std::min<qint64>(maximum - done, piece.size() - _offset);
        std::memcpy(data + done, piece.constData() + _offset, static_cast<std::size_t>(take));
        done += take;
        _offset += take;
        if (_offset == piece.size())
        {
            ++_piece;
            _offset = 0;
        }
    }
    _read += done;
    return done;
}
