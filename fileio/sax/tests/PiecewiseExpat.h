#pragma once

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MXMLExpat.h"

#include <algorithm>
#include <exception>
#include <string>

/// An expat reader that test readers derive from to feed a document in pieces of a given size.
class PiecewiseExpat : public MXMLExpat
{
protected:
    /// Feeds `text` in pieces of `piece` bytes: "ok", "parse error", "stop TAG" or an exception's text.
    std::string FeedInPieces(std::string const& text, std::size_t piece)
    {
        _CreateParser(&MXMLExpat::_BeginHandler, &MXMLExpat::_EndHandler, &MXMLExpat::_CharHandler);
        std::string outcome = "ok";
        try
        {
            bool ok = true;
            for (std::size_t at = 0; ok && at < text.size(); at += piece)
                ok = _Feed(text.data() + at, std::min(piece, text.size() - at), false);
            if (!ok || !_Feed(nullptr, 0, true))
                outcome = "parse error";
        }
        catch (TrevSDK::FileIO::MSAXError::MStopParsing const& stop)
        {
            outcome = "stop " + stop.m_tag;
        }
        catch (std::exception const& error)
        {
            outcome = error.what();
        }
        _Close();
        return outcome;
    }
};
