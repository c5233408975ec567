#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>

class AppState;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class SettingsSwitchRow;
class SettingsCard;
class SettingsWindow;

// "Sonidos y Notificaciones": each control calls one setter, stored at once.
QWidget *makeSoundsPage(AppState &app, QWidget *parent);
// "Accesibilidad": reduced motion and the chat text scale.
QWidget *makeAccessibilityPage(AppState &app, QWidget *parent);
// "Historial de Mensajes": keep history, erase every private conversation.
QWidget *makeHistoryPage(AppState &app, QWidget *parent);
// "Privacidad": the switches and the block and allow lists.
QWidget *makePrivacyPage(AppState &app, QWidget *parent);

// "Bloquear Usuario" / "Agregar Usuario Permitido": one nick field; the confirming button does
// nothing while the field is empty.
class NickEntryDialog : public QDialog
{
    Q_OBJECT
public:
    NickEntryDialog(const QString &title, const QString &confirm, QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }

Q_SIGNALS:
    void nickEntered(const QString &nick);

private:
    QLineEdit *m_field;
};

// "Cache": the cache folder's size and its clearing.
QWidget *makeCachePage(AppState &app, QWidget *parent);
// "Backup y Restauración"; the picker returns the chosen path, empty when cancelled.
QWidget *makeBackupPage(AppState &app, std::function<QString(QWidget *)> picker, QWidget *parent);
