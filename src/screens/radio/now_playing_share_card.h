#pragma once

#include <QFrame>
#include <functional>

class QLabel;
class QPushButton;
class QStackedLayout;
class RadioProvider;

// The own profile's "Radio" card: "Radio apagada" while nothing plays, else the song playing
// and a button that sends it to the open conversation. Follows the radio state.
class NowPlayingShareCard : public QFrame
{
    Q_OBJECT
public:
    // `share` gets the target, the station's name and the song shown.
    using Share = std::function<void(const QString &target, const QString &station,
                                     const QString &song)>;
    NowPlayingShareCard(RadioProvider &radio, std::function<QString()> currentTarget, Share share,
                        QWidget *parent = nullptr);

    bool showsPlaying() const;
    QString songText() const;
    QPushButton *sendButton() const { return m_send; }

private:
    void refresh();

    RadioProvider &m_radio;
    std::function<QString()> m_currentTarget;
    Share m_share;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_off = nullptr;
    QWidget *m_on = nullptr;
    QLabel *m_song = nullptr;
    QLabel *m_station = nullptr;
    QPushButton *m_send = nullptr;
};
