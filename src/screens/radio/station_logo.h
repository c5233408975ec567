#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QNetworkAccessManager;
class QNetworkReply;
class SpinnerWidget;

// The station's logo from its configured address: a turning ring while it loads, the picture
// fitted whole into the space and centred once it has come, a grey broken-picture sign when it
// cannot be had.
class StationLogo : public QWidget
{
    Q_OBJECT
public:
    enum class Shown { nothing, loading, picture, failed };

    StationLogo(QNetworkAccessManager &network, QWidget *parent = nullptr);
    ~StationLogo() override;

    // Loads once per address; a new address replaces the old picture.
    void load(const QUrl &address);
    Shown shown() const { return m_shown; }
    // The decoded picture (at most 1920 pixels wide), null unless shown.
    QImage picture() const { return m_picture; }
    // Where the picture is drawn inside the widget.
    QRect pictureRect() const;

    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
    static constexpr int kMaxWidth = 1920;
    // Bytes to a picture no wider than kMaxWidth; null when they are none.
    static QImage decode(const QByteArray &bytes);

Q_SIGNALS:
    void shownChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setShown(Shown shown);
    void finish(QNetworkReply *reply);
    void dropReply();

    QNetworkAccessManager &m_network;
    QUrl m_address;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    QImage m_picture;
    QPixmap m_scaled; // the picture at the widget's size, made again on resize
    Shown m_shown = Shown::nothing;
    SpinnerWidget *m_spinner;
};
