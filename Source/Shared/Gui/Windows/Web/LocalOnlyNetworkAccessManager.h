// LocalOnlyNetworkAccessManager: the network access of a web view that must fetch
// nothing from a network: local files, Qt resources and data URLs load, every other
// request fails at once without a connection being made.
#pragma once

#include <QNetworkAccessManager>

class LocalOnlyNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    explicit LocalOnlyNetworkAccessManager(QObject* parent) : QNetworkAccessManager(parent) {}

    static bool IsAllowed(const QUrl& url);

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* outgoingData) override;
};
