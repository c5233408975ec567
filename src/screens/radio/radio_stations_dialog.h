#pragma once

#include <QDialog>

class AppState;
class QVBoxLayout;
class QWidget;

// "Estaciones de Radio": one card per station (name and description, the song, its page, its
// channel, a favourite star and a play button), or a loading view while there are none.
class RadioStationsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RadioStationsDialog(AppState &app, QWidget *parent = nullptr);

    // The card of the station named so, for tests; null when none.
    QWidget *cardOf(const QString &stationName) const;

Q_SIGNALS:
    // A station's "Canal: ..." line: the chat screen joins and opens it.
    void channelRequested(const QString &channel);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();

    AppState &m_app;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_list = nullptr;
};
