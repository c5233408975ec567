/*
 * Builds a dialog of switches from one constant table and ties them to the settings notifier in
 * both directions. When a box is toggled, its lambda sends a Change with just that row's field
 * set. When the notifier reports a change, refresh() copies the stored record back into the boxes
 * with their signals blocked, so the copy isn't sent out again. Both directions rest on table
 * order: the box at index i in m_switches belongs to kRows[i].
 */
#include "profile_settings_sheet.h"

#include "state/settings/notification_settings_notifier.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using Field = std::optional<bool> NotificationSettings::Change::*;

// The two member pointers of a row must name the same setting, or its switch would show one
// setting and store another.
struct Row
{
    const char *icon;
    // Laid out as 0xAARRGGBB: 0xFF43A047 is opaque with red 67, green 160 and blue 71.
    quint32 colour;
    const char *title;
    const char *subtitle;
    bool NotificationSettings::*value;
    // Assigning through this pointer fills the optional, so an explicit false stays distinct from
    // a field left empty.
    Field change;
};

// The position here is also the index rowSwitch() takes, so moving a row changes what callers get.
// A new row is picked up by the constructor's loop and by refresh() without further code.
const Row kRows[] = {
    {"⇄", 0xFF43A047u, "Mensajes de entrada/salida", "Mostrar cuando los usuarios entran o salen",
     &NotificationSettings::showJoinPart, &NotificationSettings::Change::showJoinPart},
    {"✎", 0xFFFB8C00u, "Avisos de cambio de nick", "Mostrar cuando alguien cambia de nombre",
     &NotificationSettings::showNickChanges, &NotificationSettings::Change::showNickChanges},
    {"🔊", 0xFF1E88E5u, "Sonidos", "Activar/desactivar todos los sonidos",
     &NotificationSettings::soundsEnabled, &NotificationSettings::Change::soundsEnabled},
    {"🎵", 0xFF8E24AAu, "Pedidos musicales", "Mostrar opción de pedir música en VexariaRadio",
     &NotificationSettings::musicRequests, &NotificationSettings::Change::musicRequests},
    {"✨", 0xFF00897Bu, "Horóscopo", "Mostrar función de horóscopo",
     &NotificationSettings::horoscope, &NotificationSettings::Change::horoscope},
};

// Plain format stops QLabel from guessing that a text is rich text and reading its characters as
// markup.
QLabel *plain(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

ProfileSettingsSheet::ProfileSettingsSheet(NotificationSettingsNotifier &settings,
                                           QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
{
    // The sheet deletes itself when closed, so it has to be created with new, and a pointer to it
    // is dead after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("profileSettingsSheet"));
    setWindowTitle(QStringLiteral("Configuración del perfil"));
    setAccessibleName(QStringLiteral("Configuración del perfil"));
    auto *layout = new QVBoxLayout(this);

    auto *header = new QHBoxLayout;
    header->addWidget(plain(QStringLiteral("⚙"), this));
    auto *title = plain(QStringLiteral("Configuración del perfil"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title, 1);
    auto *close = new QPushButton(QStringLiteral("✕"), this);
    close->setAccessibleName(QStringLiteral("Cerrar"));
    close->setToolTip(QStringLiteral("Cerrar"));
    // accept() ends in QDialog::done(), which honours WA_DeleteOnClose just as closing the window
    // does.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(close);
    layout->addLayout(header);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *list = new QVBoxLayout(body);
    for (const Row &r : kRows) {
        const QColor colour = QColor::fromRgba(r.colour);
        auto *row = new QHBoxLayout;
        auto *icon = plain(QString::fromUtf8(r.icon), body);
        icon->setFixedSize(36, 36);
        icon->setAlignment(Qt::AlignCenter);
        // The tile is the row's own colour at 15 % opacity behind a full-strength icon; the first
        // row gives rgba(67,160,71,0.15) under #43a047.
        icon->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,0.15); color: %4; "
                                           "border-radius: 8px;")
                                .arg(colour.red())
                                .arg(colour.green())
                                .arg(colour.blue())
                                .arg(colour.name()));
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        const QString titleText = QString::fromUtf8(r.title);
        const QString subtitle = QString::fromUtf8(r.subtitle);
        auto *box = new QCheckBox(titleText, body);
        box->setAccessibleName(titleText);
        box->setAccessibleDescription(subtitle);
        box->setToolTip(subtitle);
        box->setStyleSheet(QStringLiteral("QCheckBox::indicator:checked { background: %1; "
                                          "border: 1px solid %1; border-radius: 3px; }")
                               .arg(colour.name()));
        // toggled also fires when code changes the box, not just on a click, which is why
        // refresh() has to block it. The field pointer is captured by value, so the lambda doesn't
        // depend on the loop variable.
        connect(box, &QCheckBox::toggled, this, [this, field = r.change](bool on) {
            NotificationSettings::Change change;
            change.*field = on;
            m_settings.update(change);
        });
        texts->addWidget(box);
        texts->addWidget(plain(subtitle, body));
        row->addLayout(texts, 1);
        list->addLayout(row);
        m_switches.append(box);
    }
    list->addStretch(1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    connect(&m_settings, &NotificationSettingsNotifier::changed, this,
            &ProfileSettingsSheet::refresh);
    // New boxes start unchecked, so the stored values have to be copied in once before any change
    // signal comes.
    refresh();

    // At most 70 % of the screen's height.
    const QWidget *anchor = parent ? parent->window() : nullptr;
    // The sheet hasn't been shown yet, so the parent's window tells better which screen it will
    // open on.
    const QScreen *screen = anchor ? anchor->screen() : this->screen();
    // With 1000 pixels available the limit is 700, and rows that don't fit are reached by
    // scrolling. Without a screen no limit is set.
    if (screen)
        setMaximumHeight(int(screen->availableGeometry().height() * 0.7));
}

void ProfileSettingsSheet::refresh()
{
    const NotificationSettings &s = m_settings.value();
    for (int i = 0; i < m_switches.size(); ++i) {
        QCheckBox *box = m_switches.at(i);
        // The index is within kRows because the constructor appends one box per row and nothing
        // else adds to the list.
        const bool on = s.*(kRows[i].value);
        if (box->isChecked() != on) {
            // Without the blocker setChecked() would emit toggled, and the lambda from the
            // constructor would write the value just read back to the notifier.
            const QSignalBlocker quiet(box);
            box->setChecked(on);
        }
    }
}
