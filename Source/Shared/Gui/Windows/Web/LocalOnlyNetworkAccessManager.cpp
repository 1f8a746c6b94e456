/*
 * Filters requests by URL scheme: createRequest asks IsAllowed, passes a permitted request to Qt
 * unchanged and swaps a refused one for an empty request, so the caller still gets a reply object,
 * one that reports an error.
 */
#include "Gui/Windows/Web/LocalOnlyNetworkAccessManager.h"

#include <QNetworkRequest>
#include <QUrl>

namespace {

const char* const kLocalSchemes[] = {"file", "qrc", "data"};

} // namespace

bool LocalOnlyNetworkAccessManager::IsAllowed(const QUrl& url)
{
    // Schemes are compared whole, so "files" does not pass for "file"; a relative URL has an empty
    // scheme and is refused.
    for (const char* scheme : kLocalSchemes)
        if (url.scheme().compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QNetworkReply* LocalOnlyNetworkAccessManager::createRequest(Operation operation, const QNetworkRequest& request,
                                                            QIODevice* outgoingData)
{
    if (IsAllowed(request.url()))
        return QNetworkAccessManager::createRequest(operation, request, outgoingData);
    // A request without URL fails at once ("protocol unknown"), touching no network.
    return QNetworkAccessManager::createRequest(operation, QNetworkRequest(QUrl()), nullptr);
}
