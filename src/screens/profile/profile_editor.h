#pragma once

#include "state/profile/user_profile.h"

#include <QWidget>
#include <functional>

class IRCService;
class MetadataNotifier;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The own "Perfil Personal" editor: gender, age, interests and, with METADATA, the public card
// fields. Gender and age start from the own published card, since no record is kept locally.
// Values that arrive later fill only the fields the user has not touched.
class ProfileEditor : public QWidget
{
    Q_OBJECT
public:
    using OnSaved = std::function<void(const UserProfile &)>;
    // A notice to show (text, milliseconds).
    using Notify = std::function<void(const QString &, int)>;
    ProfileEditor(UserProfile profile, IRCService &irc, MetadataNotifier &metadata, OnSaved onSaved,
                  Notify notify, QWidget *parent = nullptr);

    // "Guardar Perfil". False when a METADATA line could not be written.
    bool save();

    std::optional<QString> gender() const { return m_gender; }
    void setGender(const std::optional<QString> &code);
    QPushButton *genderButton(const QString &code) const;
    QLineEdit *ageField() const { return m_age; }
    QPlainTextEdit *interestsField() const { return m_interests; }
    QLineEdit *cityField() const { return m_city; }
    QLineEdit *countryField() const { return m_country; }
    QPlainTextEdit *aboutField() const { return m_about; }
    QLineEdit *linkField() const { return m_link; }
    QPushButton *saveButton() const { return m_save; }
    bool metadataSupported() const { return m_metadataSupported; }

private:
    void onMetadataChanged();

    UserProfile m_profile;
    IRCService &m_irc;
    MetadataNotifier &m_metadata;
    OnSaved m_onSaved;
    Notify m_notify;
    bool m_metadataSupported;
    bool m_genderTouched = false;
    std::optional<QString> m_gender;
    QList<QPushButton *> m_genderButtons;
    QLineEdit *m_age;
    QPlainTextEdit *m_interests;
    QLineEdit *m_city = nullptr;
    QLineEdit *m_country = nullptr;
    QPlainTextEdit *m_about = nullptr;
    QLineEdit *m_link = nullptr;
    QPushButton *m_save;
};
