#pragma once

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class SongSocialNotifier;

// "Votar la siguiente canción": two to four options and a duration; launching closes it, a
// refusal shows in it.
class SongPollDialog : public QDialog
{
    Q_OBJECT
public:
    SongPollDialog(SongSocialNotifier &social, const QString &firstOption,
                   QWidget *parent = nullptr);

    QList<QLineEdit *> fields() const { return m_fields; }
    QList<QPushButton *> durationButtons() const { return m_durations; }
    int minutes() const { return m_minutes; }
    QLabel *errorLabel() const { return m_error; }
    QPushButton *launchButton() const { return m_launch; }
    QPushButton *cancelButton() const { return m_cancel; }

    void launch();

private:
    void chooseMinutes(int minutes);

    SongSocialNotifier &m_social;
    QList<QLineEdit *> m_fields;
    QList<QPushButton *> m_durations;
    int m_minutes = 2;
    QLabel *m_error;
    QPushButton *m_launch;
    QPushButton *m_cancel;
};
