/*
 * Builds the form for the own profile and saves what it holds. The constructor fills the fields
 * from a UserProfile; if the IRC service supports metadata it also adds the public fields and
 * listens to the MetadataNotifier, whose values go only into fields that are still blank. save()
 * sends the public values over IRC first, and only when each line was accepted does it replace the
 * held profile and pass it to the onSaved callback. m_metadataSupported is read once at
 * construction and ties layout and saving together, since the public field pointers stay null
 * without it.
 */
#include "profile_editor.h"

#include "services/irc/irc_service.h"
#include "state/avatars/metadata_notifier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// A value that is missing and one made only of spaces both come back as an empty string, so
// callers need a single isEmpty() test for "nothing published".
QString ownValue(const MetadataNotifier &m, const QString &nick, const char *key)
{
    return m.valueOf(nick, QString::fromLatin1(key)).value_or(QString()).trimmed();
}

} // namespace

// The given profile goes into the fields before any metadata does, so a profile age of 30 is not
// replaced by a published 25. The IRC service and the notifier are held by reference and must
// outlive the editor.
ProfileEditor::ProfileEditor(UserProfile profile, IRCService &irc, MetadataNotifier &metadata,
                             OnSaved onSaved, Notify notify, QWidget *parent)
    : QWidget(parent)
    , m_profile(std::move(profile))
    , m_irc(irc)
    , m_metadata(metadata)
    , m_onSaved(std::move(onSaved))
    , m_notify(std::move(notify))
    , m_metadataSupported(irc.supportsMetadata())
    , m_gender(m_profile.gender)
    , m_age(new QLineEdit(this))
    , m_interests(new QPlainTextEdit(this))
    , m_save(new QPushButton(QStringLiteral("💾  Guardar Perfil"), this))
{
    setAccessibleName(QStringLiteral("Editor del perfil"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);

    layout->addWidget(heading(QStringLiteral("Sexo"), this));
    auto *genders = new QHBoxLayout;
    const std::pair<const char *, const char *> options[] = {
        {"M", "Masculino"}, {"F", "Femenino"}, {"O", "Otro"}};
    for (const auto &[code, title] : options) {
        auto *b = new QPushButton(QString::fromUtf8(title), this);
        b->setCheckable(true);
        b->setProperty("code", QString::fromLatin1(code));
        b->setAccessibleName(QString::fromUtf8(title));
        // Qt has already flipped the clicked button by now, so setGender() sets them all again
        // from m_gender. With "F" chosen, a click on "M" leaves only "M" checked, and a second
        // click on "M" leaves none, which an exclusive button group would not allow.
        connect(b, &QPushButton::clicked, this, [this, code = QString::fromLatin1(code)] {
            m_genderTouched = true;
            // Choosing the chosen option again clears the choice.
            setGender(m_gender == code ? std::nullopt : std::optional<QString>(code));
        });
        m_genderButtons.append(b);
        genders->addWidget(b);
    }
    genders->addStretch();
    layout->addLayout(genders);

    layout->addSpacing(8);
    layout->addWidget(heading(QStringLiteral("Edad"), this));
    m_age->setAccessibleName(QStringLiteral("Edad"));
    m_age->setPlaceholderText(QStringLiteral("Ej: 25"));
    // This is only a hint to on-screen keyboards and does not filter typed or pasted text, so the
    // field can hold more than digits until save() passes it through parseAge().
    m_age->setInputMethodHints(Qt::ImhDigitsOnly);
    if (m_profile.age)
        m_age->setText(QString::number(*m_profile.age));
    layout->addWidget(m_age);

    layout->addSpacing(8);
    layout->addWidget(heading(QStringLiteral("Intereses"), this));
    m_interests->setAccessibleName(QStringLiteral("Intereses"));
    m_interests->setPlaceholderText(
        QStringLiteral("Ej: Música, Deportes, Tecnología (separados por comas)"));
    m_interests->setPlainText(m_profile.interests.join(QStringLiteral(", ")));
    m_interests->setFixedHeight(m_interests->fontMetrics().lineSpacing() * 3 + 14);
    layout->addWidget(m_interests);

    if (m_metadataSupported) {
        layout->addSpacing(8);
        layout->addWidget(heading(QStringLiteral("Ficha pública (se guarda en el IRC)"), this));
        auto *note = new QLabel(
            QStringLiteral("Estos datos los ven todos con /whois o al abrir tu perfil."), this);
        note->setWordWrap(true);
        layout->addWidget(note);
        auto *pair = new QHBoxLayout;
        pair->setSpacing(12);
        // The column layout has no parent when it is returned; it gets one when the caller adds it
        // to the row, while the line edit already belongs to the editor.
        auto field = [this](const QString &label, const QString &hint) {
            auto *col = new QVBoxLayout;
            col->addWidget(heading(label, this));
            auto *e = new QLineEdit(this);
            e->setAccessibleName(label);
            e->setPlaceholderText(hint);
            col->addWidget(e);
            return std::pair{col, e};
        };
        auto [cityCol, city] = field(QStringLiteral("Ciudad"), QStringLiteral("Ej: A Coruña"));
        auto [countryCol, country] = field(QStringLiteral("País"), QStringLiteral("Ej: España"));
        m_city = city;
        m_country = country;
        pair->addLayout(cityCol, 1);
        pair->addLayout(countryCol, 1);
        layout->addLayout(pair);
        layout->addWidget(heading(QStringLiteral("Sobre mí"), this));
        m_about = new QPlainTextEdit(this);
        m_about->setAccessibleName(QStringLiteral("Sobre mí"));
        m_about->setPlaceholderText(
            QStringLiteral("Cuéntale algo a los demás (aparece en tu ficha)"));
        m_about->setFixedHeight(m_about->fontMetrics().lineSpacing() * 3 + 14);
        layout->addWidget(m_about);
        layout->addWidget(heading(QStringLiteral("Enlace de perfil"), this));
        m_link = new QLineEdit(this);
        m_link->setAccessibleName(QStringLiteral("Enlace de perfil"));
        m_link->setPlaceholderText(QStringLiteral("Ej: https://mi-pagina.example/perfil"));
        m_link->setInputMethodHints(Qt::ImhUrlCharactersOnly);
        layout->addWidget(m_link);
        // Connect, then run once by hand: values the notifier already holds fill the fields now,
        // and later ones arrive through the signal. Both need the fields above to exist.
        connect(&m_metadata, &StateNotifier::changed, this, &ProfileEditor::onMetadataChanged);
        onMetadataChanged();
    }

    m_save->setObjectName(QStringLiteral("saveProfileButton"));
    m_save->setAccessibleName(QStringLiteral("Guardar Perfil"));
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    layout->addSpacing(8);
    layout->addWidget(m_save);
    // Runs last so the buttons show the final m_gender, whether it came from the profile or from
    // metadata; until here a gender taken from the profile has not been marked on any button.
    setGender(m_gender);
}

QPushButton *ProfileEditor::genderButton(const QString &code) const
{
    for (QPushButton *b : m_genderButtons) {
        if (b->property("code").toString() == code)
            return b;
    }
    return nullptr;
}

void ProfileEditor::setGender(const std::optional<QString> &code)
{
    m_gender = code;
    // setChecked() does not emit clicked(), so this neither re-enters the click handler nor marks
    // the gender as touched by the user.
    for (QPushButton *b : m_genderButtons)
        b->setChecked(code && b->property("code").toString() == *code);
}

// Runs on every metadata change, so it must never overwrite text: a typed "Vigo" stays when "Lugo"
// arrives, while a blank field takes "Lugo". The null tests in the two helpers cover public fields
// that were not created.
void ProfileEditor::onMetadataChanged()
{
    const QString nick = m_profile.nick.toLower();
    auto fillLine = [](QLineEdit *field, const QString &value) {
        if (field && !value.isEmpty() && field->text().trimmed().isEmpty())
            field->setText(value);
    };
    auto fillText = [](QPlainTextEdit *field, const QString &value) {
        if (field && !value.isEmpty() && field->toPlainText().trimmed().isEmpty())
            field->setPlainText(value);
    };
    fillLine(m_city, ownValue(m_metadata, nick, "viriri.city"));
    fillLine(m_country, ownValue(m_metadata, nick, "viriri.country"));
    fillText(m_about, ownValue(m_metadata, nick, "viriri.about"));
    // The first key wins; the second is read only when the first is missing or blank.
    QString link = ownValue(m_metadata, nick, "viriri.profile");
    if (link.isEmpty())
        link = ownValue(m_metadata, nick, "viriri.url");
    fillLine(m_link, link);
    // Nothing is kept locally: the own card's gender and age stand in for the record, so a
    // save never removes what the user did not touch.
    const QString g = ownValue(m_metadata, nick, "viriri.gender");
    // m_genderTouched is needed besides the empty m_gender: a user who has just cleared the choice
    // also has no gender, and the published one must not come back. Any code other than the three
    // offered is ignored, as no button stands for it.
    if (!m_genderTouched && !m_gender &&
        (g == QLatin1String("M") || g == QLatin1String("F") || g == QLatin1String("O")))
        setGender(g);
    fillLine(m_age, ownValue(m_metadata, nick, "viriri.age"));
}

// Stops at the first line that cannot be sent. Lines before it have already gone out, but
// m_profile stays as it was and onSaved is not called, so a later save sends the whole list again.
// Without metadata support nothing is sent and the result is true.
bool ProfileEditor::save()
{
    ProfileEdit::Fields f;
    f.gender = m_gender;
    f.age = m_age->text();
    if (m_metadataSupported) {
        f.city = m_city->text();
        f.country = m_country->text();
        f.about = m_about->toPlainText();
        f.link = m_link->text();
    }
    // Prepared here but stored only after the sending loop. City, country, text and link are not
    // part of this copy; they travel only in the published list.
    const UserProfile updated =
        m_profile.copyWith({.interests = ProfileEdit::parseInterests(m_interests->toPlainText()),
                            .age = ProfileEdit::parseAge(f.age),
                            .gender = m_gender});
    if (m_metadataSupported) {
        // The target "*" stands for the client's own entry in the METADATA command, so no nick is
        // needed here.
        for (const auto &[key, value] : ProfileEdit::publishList(f)) {
            if (!m_irc.setMetadata(QStringLiteral("*"), key, value)) {
                if (m_notify)
                    m_notify(QStringLiteral("No estás conectado al servidor"), 3000);
                return false;
            }
        }
    }
    m_profile = updated;
    // The callback comes before the notice, so the owner has handled the new profile by the time
    // the message appears.
    if (m_onSaved)
        m_onSaved(updated);
    if (m_notify)
        m_notify(QStringLiteral("Perfil guardado correctamente"), 2000);
    return true;
}
