#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Stands in for the desktop while it lives: records the addresses handed to
// QDesktopServices::openUrl for its schemes instead of launching anything.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    explicit UrlRecorder(const QStringList &schemes = {QStringLiteral("http"),
                                                       QStringLiteral("https"),
                                                       QStringLiteral("ftp"),
                                                       QStringLiteral("file")});
    ~UrlRecorder() override;

    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }

private:
    QStringList m_schemes;
};
