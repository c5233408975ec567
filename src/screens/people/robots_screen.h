#pragma once

#include "models/robot_rules.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;
class RobotListNotifier;
class CustomIconNotifier;

// "Añadir Robot" / "Editar Robot: <nick>": nick, optional host fragment, the robot's icon.
class RobotEditDialog : public QDialog
{
    Q_OBJECT
public:
    // No entry: the add dialog.
    RobotEditDialog(const std::optional<RobotEntry> &entry, const QString &robotHostLabel,
                    QWidget *parent = nullptr);
    QLineEdit *nickField() const { return m_nick; }
    QLineEdit *hostField() const { return m_host; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *iconButton() const { return m_pick; }
    // "Seleccionar icono" asks for the per-nick icon picker of the typed nick.
    void enableIconPicker();

Q_SIGNALS:
    void saved(const RobotEntry &entry);
    void iconPickerRequested(const QString &nick);

private:
    QPushButton *m_pick = nullptr;
    QLineEdit *m_nick;
    QLineEdit *m_host;
    QPushButton *m_save;
    QString m_icon;
};

// "Gestión de Robots": the robot list, with add, edit and delete.
class RobotsScreen : public QDialog
{
    Q_OBJECT
public:
    RobotsScreen(RobotListNotifier &robots, const QString &robotHost, QWidget *parent = nullptr);

    RobotEditDialog *showAddDialog();
    RobotEditDialog *showEditDialog(const RobotEntry &entry);
    void confirmDelete(const RobotEntry &entry);
    // What the delete confirmation does with a yes; tests answer it themselves.
    void removeConfirmed(const QString &nick);
    // The per-nick icons the edit dialogs' "Seleccionar icono" opens; unset, it stays disabled.
    void setCustomIcons(CustomIconNotifier *icons) { m_customIcons = icons; }

    QString noticeText() const;
    QStringList shownNicks() const { return m_shown; }

private:
    void rebuild();
    void showNotice(const QString &text, const QColor &colour);

    RobotListNotifier &m_robots;
    CustomIconNotifier *m_customIcons = nullptr;
    void offerIconPicker(RobotEditDialog *dialog);
    QString m_hostLabel;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QWidget *m_empty;
    QWidget *m_scroll;
    QLabel *m_notice;
    QTimer *m_noticeTimer;
    QStringList m_shown;
};
