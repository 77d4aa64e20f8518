#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QNetworkRequest>

#include <memory>
#include <vector>

/// The body of a request that changes something at the service (an upload, a sign-in): bytes and at most
/// one file, read once from start to end. It cannot go back to its start, so when a kept-alive connection
/// is dropped after the service read the request, Qt cannot send the request again: the reply fails with
/// ContentReSendError instead of the service receiving it twice.
class SendOnceBody final : public QIODevice
{
public:
    /// `pieces` in order, with `file` (opened for reading, may be null) read between pieces `filePosition`
    /// - 1 and `filePosition`.
    SendOnceBody(std::vector<QByteArray> pieces, std::unique_ptr<QIODevice> file, std::size_t filePosition);
    ~SendOnceBody() override;

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    bool seek(qint64) override { return false; }
    qint64 bytesAvailable() const override;
    /// The whole body's length: the pieces and the file.
    qint64 Size() const { return _size; }

    /// Sets `request` to send this body as it is read, with its length, never buffered by Qt.
    void PrepareRequest(QNetworkRequest& request) const;

protected:
    qint64 readData(char* data, qint64 maximum) override;
    qint64 writeData(char const*, qint64) override { return -1; }

private:
    std::vector<QByteArray> _pieces;
    std::unique_ptr<QIODevice> _file;
    std::size_t _filePosition;
    std::size_t _piece = 0;   ///< the piece being read; the file comes before piece `_filePosition`
    qint64 _offset = 0;       ///< read of the current piece
    bool _fileDone = false;
    qint64 _size = 0;
    qint64 _read = 0;
};
