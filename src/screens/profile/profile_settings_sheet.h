#pragma once

#include <QDialog>
#include <QList>

class NotificationSettingsNotifier;
class QCheckBox;

// "Configuración del perfil": five switches over what the chat shows and offers. Each switch
// stores the whole settings record; the switches follow the record when it changes elsewhere.
class ProfileSettingsSheet : public QDialog
{
    Q_OBJECT
public:
    explicit ProfileSettingsSheet(NotificationSettingsNotifier &settings,
                                  QWidget *parent = nullptr);

    // In table order: join/part, nick changes, sounds, song requests, horoscope.
    QCheckBox *rowSwitch(int index) const { return m_switches.value(index); }

private:
    void refresh();

    NotificationSettingsNotifier &m_settings;
    QList<QCheckBox *> m_switches;
};
