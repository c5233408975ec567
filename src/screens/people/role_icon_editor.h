#pragma once

#include "screens/chat/chat_colours.h"
#include "state/people/role_icons.h"

#include <QDialog>
#include <QHash>

class QLineEdit;
class QNetworkAccessManager;
class QPushButton;

// "Configurar Emoticonos": the six editable role icons with their previews; a preview opens
// the choice sheet, and a choice applies at once to every screen. Nothing is stored.
class RoleIconEditor : public QDialog
{
    Q_OBJECT
public:
    RoleIconEditor(RoleIconNotifier &icons, QString imageBase, const ChatColours &colours,
                   QWidget *parent = nullptr);

    QPushButton *preview(RoleIcons::Role role) const { return m_previews.value(int(role)); }
    QPushButton *saveButton() const { return m_save; }
    // Applies a chosen icon (the choice sheet's answer).
    void choose(RoleIcons::Role role, const QString &icon);
    class RoleChoiceSheet *openChoices(RoleIcons::Role role);

Q_SIGNALS:
    void notice(const QString &text);

private:
    void showIcon(QPushButton *button, const QString &icon, int textPx);

    RoleIconNotifier &m_icons;
    QString m_imageBase;
    ChatColours m_colours;
    QHash<int, QString> m_pending;
    QHash<int, QPushButton *> m_previews;
    QPushButton *m_save;
    QNetworkAccessManager *m_network;
};

// "Seleccionar Emoji para <role>": the twelve image choices (picture and name; the pending one
// tinted in the accent colour) and a field for a typed code. Pictures load over `network`.
class RoleChoiceSheet : public QDialog
{
    Q_OBJECT
public:
    RoleChoiceSheet(const QString &shortName, const QString &pending, const QString &imageBase,
                    QNetworkAccessManager *network, const QColor &accent,
                    QWidget *parent = nullptr);
    QLineEdit *codeField() const { return m_code; }
    QList<QPushButton *> choiceButtons() const { return m_choices; }
    // A cell's picture: "loaded" or "failed" once its load ended, "" before.
    static QString pictureState(QPushButton *cell);

Q_SIGNALS:
    void chosen(const QString &address);

private:
    QLineEdit *m_code;
    QList<QPushButton *> m_choices;
};
