#pragma once

#include <QUrl>

/// What to do with a reply that names a redirection target.
struct RedirectDecision
{
    enum Kind
    {
        /// Follow to `target` with the same method, body and headers.
        FollowSameOrigin,
        /// Follow to `target` as a GET without body and without credentials.
        FollowOtherOrigin,
        /// End the request with failure.
        Refuse
    };
    Kind kind = Refuse;
    /// The target resolved against the reply's address (port kept).
    QUrl target;
};

/// The most redirects one request follows.
inline constexpr int kMaxRedirects = 5;

/// Decides a redirect from `current` (the reply's address) to `location` (as
/// the reply gave it, possibly relative) after `followed` earlier redirects.
/// Refused: a sixth redirect, a target equal to the current address, a scheme
/// other than http or https, and https to http.
RedirectDecision DecideRedirect(QUrl const& current, QUrl const& location, int followed);
