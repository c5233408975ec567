#pragma once

#include "screens/chat/chat_colours.h"

#include <QDialog>
#include <optional>

class CustomIconNotifier;
class QLabel;
class QPushButton;

// "Seleccionar Icono para <nick>": a preview, the app's avatars and a grid of emoji; "Guardar"
// stores the chosen icon for the nick, "Eliminar icono personalizado" removes the stored one.
class CustomIconPicker : public QDialog
{
    Q_OBJECT
public:
    CustomIconPicker(const QString &nick, CustomIconNotifier &icons, const ChatColours &colours,
                     QWidget *parent = nullptr);

    // The avatar choices (path, label) and the emoji choices, in grid order.
    static const QList<std::pair<QString, QString>> &avatars();
    static const QStringList &emojis();

    std::optional<QString> selection() const { return m_selection; }
    void select(const QString &icon);
    QPushButton *saveButton() const { return m_save; }
    QPushButton *removeButton() const { return m_remove; }
    QPushButton *cellFor(const QString &icon) const;
    QString previewText() const;

Q_SIGNALS:
    // What to tell the user once the picker acted.
    void notice(const QString &text);

private:
    void refresh();

    QString m_nick;
    CustomIconNotifier &m_icons;
    ChatColours m_colours;
    std::optional<QString> m_selection;
    QLabel *m_preview;
    QPushButton *m_remove;
    QPushButton *m_save;
    QList<std::pair<QString, QPushButton *>> m_cells;
};
