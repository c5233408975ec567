#pragma once

#include "services/web/voice_room_service.h"

#include <QDialog>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class QLineEdit;
class QPushButton;
class QToolButton;
class SpinnerWidget;

// "Sala protegida": the password of a protected room.
class RoomPasswordDialog : public QDialog
{
    Q_OBJECT
public:
    // refused: asked again after the password given was not accepted, which it says.
    RoomPasswordDialog(const QString &roomName, bool refused = false, QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    QString password() const;

private:
    QLineEdit *m_field;
};

namespace RoomPasswordPrompt {
// The password typed, or none when the user cancelled (or the parent went).
QCoro::Task<std::optional<QString>> ask(QPointer<QWidget> parent, QString roomName,
                                        bool refused = false);
} // namespace RoomPasswordPrompt

// "Nueva sala de voz" / "Nuevo stream": creates a room on the voice-channel service.
class CreateVoiceRoomDialog : public QDialog
{
    Q_OBJECT
public:
    CreateVoiceRoomDialog(VoiceRoomService &service, const QString &mode, const QString &ownNick,
                          QWidget *parent = nullptr);
    QString mode() const { return m_mode; }
    void setMode(const QString &mode);
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *createButton() const { return m_create; }
    QPushButton *voiceChoice() const { return m_voice; }
    QPushButton *streamChoice() const { return m_stream; }
    QToolButton *revealButton() const { return m_reveal; }
    bool creating() const { return m_creating; }
    // Not while the room is being created: its answer still has to be told.
    void reject() override;

Q_SIGNALS:
    // The dialog closed after "Crear": the room, or none; with the mode and the name asked for.
    void finishedCreating(const std::optional<VoiceRoom> &room, const QString &mode,
                          const QString &name);

private:
    QCoro::Task<> create();
    void applyMode();
    void refreshCreate();

    VoiceRoomService &m_service;
    QString m_mode;
    QString m_nick;
    bool m_creating = false;
    QPushButton *m_voice;
    QPushButton *m_stream;
    QLineEdit *m_name;
    QLineEdit *m_password;
    QToolButton *m_reveal;
    QPushButton *m_cancel;
    QPushButton *m_create;
    SpinnerWidget *m_spinner;
};
