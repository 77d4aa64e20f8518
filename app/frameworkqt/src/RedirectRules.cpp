#include "RedirectRules.h"

namespace
{

int _Port(QUrl const& url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

bool _SameOrigin(QUrl const& a, QUrl const& b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && _Port(a) == _Port(b);
}

} // namespace

RedirectDecision DecideRedirect(QUrl const& current, QUrl const& location, int followed)
{
    RedirectDecision decision;
    decision.target = current.resolved(location);
    auto const scheme = decision.target.scheme();
    if (followed >= kMaxRedirects || decision.target == current || !decision.target.isValid() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        (current.scheme() == QLatin1String("https") && scheme == QLatin1String("http")))
        return decision;
    decision.kind = _SameOrigin(current, decision.target) ? RedirectDecision::FollowSameOrigin
                                                          : RedirectDecision::FollowOtherOrigin;
    return decision;
}
