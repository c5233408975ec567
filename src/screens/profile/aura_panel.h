#pragma once

#include "models/app_enums.h"
#include "state/profile/nick_format.h"

#include <QColor>
#include <QHash>
#include <QWidget>

class NotificationSettingsNotifier;
class QPushButton;
class QToolButton;

// The nick aura page: one tile per aura, the held one highlighted. A tile, "Quitar aura" and
// "Color por defecto" store and publish the own style at once.
class AuraPanel : public QWidget
{
    Q_OBJECT
public:
    AuraPanel(NotificationSettingsNotifier &settings, NickFormat::Publish publish,
              const QColor &text, const QColor &surface, QWidget *parent = nullptr);

    QToolButton *tile(NickAura aura) const { return m_tiles.value(aura); }
    QToolButton *backButton() const { return m_back; }
    QToolButton *closeButton() const { return m_close; }
    QPushButton *removeButton() const { return m_remove; }
    QPushButton *defaultColourButton() const { return m_defaultColour; }

Q_SIGNALS:
    void backRequested();
    void closeRequested();

private:
    void refresh();

    NotificationSettingsNotifier &m_settings;
    NickFormat::Publish m_publish;
    QColor m_text;
    QColor m_surface;
    QHash<NickAura, QToolButton *> m_tiles;
    QToolButton *m_back;
    QToolButton *m_close;
    QPushButton *m_remove;
    QPushButton *m_defaultColour;
};
