/*
 * Builds the channel windows: topic, modes, key, limit, bans, kicks, insights and ChanServ
 * commands. The helpers at the top give them the same labels, buttons and rows. Dialogs that talk
 * to the server pass the typed text to ChannelActions, ChannelModeration or IRCService, then
 * either close and leave a toast over the parent window or stay open. The mode and ban lists never
 * edit their own picture of the channel: they send a request and redraw from the service's
 * ChatChannel when a channel listener fires. The small prompts send nothing; they store an
 * optional result that the caller reads after exec().
 */
#include "screens/channel/channel_dialogs.h"

#include "services/irc/irc_service.h"
#include "state/channel/channel_tools.h"
#include "state/moderation/channel_moderation.h"
#include "ui/accessibility.h"
#include "ui/enter_submits.h"
#include "ui/toast_notice.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The size is in pixels and is set on a copy of the label's own font, so family and weight stay
// those of the application. Word wrap lets long help text grow downwards instead of widening the
// dialog.
QLabel *smallLabel(const QString &text, QWidget *parent, int px = 12, bool italic = false)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setItalic(italic);
    l->setFont(f);
    l->setWordWrap(true);
    return l;
}

QLabel *titleLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPixelSize(16);
    l->setFont(f);
    return l;
}

QPushButton *button(const QString &text, QWidget *parent, bool bold = false)
{
    auto *b = new QPushButton(text, parent);
    b->setAccessibleName(text);
    b->setCursor(Qt::PointingHandCursor);
    // QDialog makes its push buttons auto-default, so Enter in a field would also click one of
    // them, possibly Cancelar. Turning that off leaves Enter to the returnPressed connections and
    // to EnterSubmits.
    b->setAutoDefault(false);
    if (bold) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }
    return b;
}

// The label serves as both accessible name and placeholder. A dialog that later calls
// setPlaceholderText() changes only the visible hint; screen readers still get this label.
QLineEdit *lineField(const QString &label, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setAccessibleName(label);
    e->setPlaceholderText(label);
    return e;
}

// Cancel on the left, the action on the right.
QHBoxLayout *actionRow(QPushButton *cancel, QPushButton *action)
{
    // Created without a parent: the row belongs to nobody until the caller hands it to
    // addLayout(), which takes ownership.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cancel);
    // A null action gives a row with a single button, as in the windows that only offer Cerrar and
    // in RoomKeyDialog when there is no key to copy.
    if (action)
        row->addWidget(action);
    return row;
}

// A one-word field with its red hint and the Cancelar / confirm row under `v`; Enter acts as
// the button. Blanks inside the word send nothing and keep the dialog open.
void tokenPrompt(QDialog *dialog, QVBoxLayout *v, QLineEdit *field, QLabel *hint,
                 QPushButton *confirm, const QString &wrongText, std::function<void()> onEmpty,
                 std::function<void(const QString &)> take)
{
    // Only the field, hint and buttons are laid out here, so whatever the caller put in `v` before
    // stays above them.
    v->addWidget(field);
    hint->setStyleSheet(QStringLiteral("color: #F44336;"));
    hint->hide();
    v->addWidget(hint);
    auto *cancel = button(QStringLiteral("Cancelar"), dialog);
    v->addLayout(actionRow(cancel, confirm));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The lambda outlives this function, so it copies the pointers, the text and both callbacks.
    // The widgets are expected to belong to `dialog`, which is also the context object of the
    // connections below.
    auto act = [field, hint, wrongText, onEmpty, take] {
        // Blank input is sorted out before the token check, because the callers treat it
        // differently: the key prompt cancels on it, the ban prompt ignores it. With "   "
        // onEmpty() runs and the red hint is not touched; text that singleTokenInput() refuses
        // shows the hint instead.
        if (field->text().trimmed().isEmpty()) {
            onEmpty();
            return;
        }
        const std::optional<QString> token = singleTokenInput(field->text());
        if (!token) {
            hint->setText(wrongText);
            hint->show();
            return;
        }
        // `take` receives the value singleTokenInput() returned, not the raw field text. Closing
        // the dialog is left to that callback.
        take(*token);
    };
    QObject::connect(confirm, &QPushButton::clicked, dialog, act);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, act);
    field->setFocus();
}

// The dialog's title, also as its accessible name and its heading; the column below it.
QVBoxLayout *titledColumn(QDialog *dialog, const QString &title)
{
    dialog->setWindowTitle(title);
    dialog->setAccessibleName(title);
    dialog->setMinimumWidth(360);
    // Passing the dialog to the constructor installs this as its top-level layout. A widget can
    // have only one, so call titledColumn() once per dialog and don't create another root layout
    // beside it.
    auto *v = new QVBoxLayout(dialog);
    v->addWidget(titleLabel(title, dialog));
    return v;
}

// The notice over the window that opened a dialog, once that dialog has closed.
void noticeOver(QWidget *anchor, const QString &text)
{
    // A dialog opened without a parent has nothing to show the notice over, so the text is
    // dropped; an empty text means there is nothing to say.
    if (anchor && !text.isEmpty())
        ToastNotice::show(anchor, text, ChannelDialog::kConfirmMs);
}

} // namespace

// ---- ChannelDialog ----

ChannelDialog::ChannelDialog(IRCService &service, const QString &channel, QWidget *parent)
    : QDialog(parent)
    , m_service(service)
    , m_channel(channel)
{
    // Closing only hides the dialog. The object stays alive, so its caller can still read values
    // such as confirmation() afterwards, and whoever created it must delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Parented to the dialog, so the watch ends with it and refusals are shown here only as long
    // as the dialog exists.
    auto *watch = new ChannelRefusalWatch(service, channel, this);
    connect(watch, &ChannelRefusalWatch::refused, this,
            [this](const QString &text) { showShort(text, kRefusalMs); });
}

void ChannelDialog::showShort(const QString &text, int ms)
{
    ToastNotice::show(this, text, ms);
}

// ---- TopicDialog ----

TopicDialog::TopicDialog(IRCService &service, const QString &channel, QWidget *parent)
    : ChannelDialog(service, channel, parent)
    , m_field(new QPlainTextEdit(this))
    , m_change(button(QStringLiteral("Cambiar"), this, true))
{
    auto *v = titledColumn(this, QStringLiteral("Cambiar Topic"));
    v->addWidget(smallLabel(QStringLiteral("Canal: ") + channel, this));
    v->addSpacing(16);
    v->addWidget(smallLabel(QStringLiteral("Nuevo topic"), this));
    m_field->setAccessibleName(QStringLiteral("Nuevo topic"));
    // Tab moves to the next control instead of inserting a tab character, which keeps the buttons
    // reachable from the keyboard.
    m_field->setTabChangesFocus(true);
    m_field->setPlaceholderText(QStringLiteral("Escribe el nuevo topic del canal"));
    // Room for three text lines plus 16 px for frame and margins: with a line spacing of 18 px the
    // field is 18 * 3 + 16 = 70 px high.
    m_field->setFixedHeight(m_field->fontMetrics().lineSpacing() * 3 + 16);
    // The lookup uses the normalized name, while m_channel keeps the spelling it was given. Both
    // an unknown channel (null) and a channel with no topic leave the field empty.
    const ChatChannel *c = service.chat(IRCService::normalizeChannel(channel));
    m_field->setPlainText(c && c->topic ? *c->topic : QString());
    v->addWidget(m_field);
    // A topic is one line: Enter changes it, as in the composer.
    EnterSubmits::install(m_field, m_change, false);
    auto *cancel = button(QStringLiteral("Cancelar"), this);
    v->addLayout(actionRow(cancel, m_change));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_change, &QPushButton::clicked, this, [this] {
        // No notice means the topic was not changed, so the dialog stays open with the typed text
        // intact.
        const auto notice = ChannelActions::changeTopic(m_service, m_channel,
                                                        m_field->toPlainText());
        if (!notice)
            return;
        // Stored before accept(), because accept() emits accepted() and finished() at once and a
        // slot on those may already read confirmation().
        m_confirmation = *notice;
        // The parent is fetched before closing, and the toast goes over it because one placed over
        // this dialog would disappear along with it.
        QWidget *anchor = parentWidget();
        accept();
        noticeOver(anchor, *notice);
    });
    m_field->setFocus();
}

// ---- ChannelModeTextDialog ----

ChannelModeTextDialog::ChannelModeTextDialog(IRCService &service, const QString &channel,
                                             QWidget *parent)
    : ChannelDialog(service, channel, parent)
    , m_field(lineField(QStringLiteral("Modos (ej: +n, +t, +s, -i)"), this))
    , m_apply(button(QStringLiteral("Aplicar"), this, true))
{
    auto *v = titledColumn(this, QStringLiteral("Modos del Canal"));
    v->addWidget(smallLabel(QStringLiteral("Canal: ") + channel, this));
    v->addSpacing(16);
    v->addWidget(smallLabel(QStringLiteral("Modos (ej: +n, +t, +s, -i)"), this));
    // Replaces the placeholder lineField() set with a shorter sample; the accessible name keeps
    // the long wording.
    m_field->setPlaceholderText(QStringLiteral("+n +t"));
    v->addWidget(m_field);
    v->addSpacing(8);
    v->addWidget(smallLabel(QStringLiteral("Ejemplos:\n+n (no mensajes externos)\n+t (topic solo "
                                           "para ops)\n+s (canal secreto)\n+i (invite only)"),
                            this, 11, true));
    auto *cancel = button(QStringLiteral("Cancelar"), this);
    v->addLayout(actionRow(cancel, m_apply));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Shared by the button and Enter so that both take the same path. An empty result from
    // applyModeText() keeps the dialog open; otherwise the steps run in the same order as in
    // TopicDialog: store, find the parent, close, show the notice.
    auto apply = [this] {
        const auto notice = ChannelActions::applyModeText(m_service, m_channel, m_field->text());
        if (!notice)
            return;
        m_confirmation = *notice;
        QWidget *anchor = parentWidget();
        accept();
        noticeOver(anchor, *notice);
    };
    connect(m_apply, &QPushButton::clicked, this, apply);
    connect(m_field, &QLineEdit::returnPressed, this, apply);
    m_field->setFocus();
}

// ---- Key and limit ----

ChannelKeyDialog::ChannelKeyDialog(QWidget *parent)
    : QDialog(parent)
    , m_field(lineField(QStringLiteral("Escribe la clave (dejar vacío para cancelar)"), this))
    , m_accept(button(QStringLiteral("Aceptar"), this, true))
    , m_hint(smallLabel(QString(), this))
{
    auto *v = titledColumn(this, QStringLiteral("Establecer clave del canal"));
    // The key is masked while it is typed, so the hint about blanks is the only sign that a space
    // slipped in.
    m_field->setEchoMode(QLineEdit::Password);
    // An empty key cancels.
    tokenPrompt(this, v, m_field, m_hint, m_accept,
                QStringLiteral("La clave debe ser una sola palabra, sin espacios"),
                [this] { reject(); },
                [this](const QString &key) {
                    // The result is set only on this path. Cancelar, Escape and an empty field
                    // leave it without a value, which callers read as "no key chosen".
                    m_result = key;
                    accept();
                });
}

ChannelLimitDialog::ChannelLimitDialog(QWidget *parent)
    : QDialog(parent)
    , m_field(lineField(QStringLiteral("Máximo de usuarios simultáneos"), this))
    , m_accept(button(QStringLiteral("Aceptar"), this, true))
{
    auto *v = titledColumn(this, QStringLiteral("Establecer límite de usuarios"));
    // Accepts at most six digits with optional blanks around them, so letters and signs can't be
    // typed: " 50 " passes, "-5" and "1234567" don't. The empty text matches too, so Enter in an
    // empty field still emits returnPressed and reaches `take`.
    m_field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\s*\\d{0,6}\\s*")),
                                        m_field));
    v->addWidget(m_field);
    auto *cancel = button(QStringLiteral("Cancelar"), this);
    v->addLayout(actionRow(cancel, m_accept));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto take = [this] {
        // Whether there is a limit is decided by parseChannelLimit() alone. If it returns nothing
        // the dialog closes as rejected, just like Cancelar, and result() stays empty.
        m_result = parseChannelLimit(m_field->text());
        if (m_result)
            accept();
        else
            reject();
    };
    connect(m_accept, &QPushButton::clicked, this, take);
    connect(m_field, &QLineEdit::returnPressed, this, take);
    m_field->setFocus();
}

// ---- ChannelModeSwitchesDialog ----

ChannelModeSwitchesDialog::ChannelModeSwitchesDialog(IRCService &service,
                                                     const QString &channel, QWidget *parent)
    : ChannelDialog(service, channel, parent)
    , m_summary(smallLabel(QString(), this))
    , m_refresh(button(QStringLiteral("⟳"), this))
{
    setWindowTitle(QStringLiteral("Modos del canal"));
    setAccessibleName(QStringLiteral("Modos del canal"));
    setMinimumWidth(340);
    setMaximumWidth(420);
    auto *v = new QVBoxLayout(this);
    v->addWidget(titleLabel(QStringLiteral("🛡 Modos del canal"), this));
    auto *header = new QHBoxLayout;
    auto *name = smallLabel(channel, this);
    QFont bf = name->font();
    bf.setBold(true);
    name->setFont(bf);
    header->addWidget(name);
    header->addWidget(m_summary, 1);
    m_refresh->setToolTip(QStringLiteral("Recargar modos"));
    m_refresh->setAccessibleName(QStringLiteral("Recargar modos"));
    header->addWidget(m_refresh);
    v->addLayout(header);
    // The catalog decides which switches exist and in what order. The letter and its checkbox are
    // kept as a pair so that refresh() and switchFor() can match them to the channel's modes.
    for (const ChannelModeInfo &m : channelModeCatalog()) {
        auto *sw = new QCheckBox(QStringLiteral("+%1  %2").arg(m.letter).arg(m.label), this);
        sw->setAccessibleName(m.label);
        sw->setAccessibleDescription(m.description);
        sw->setToolTip(m.description);
        v->addWidget(sw);
        m_switches.append({m.letter, sw});
        // The letter is copied because `m` is a reference that ends with each pass of the loop,
        // while the connection lives as long as the switch.
        const QChar letter = m.letter;
        // clicked, not toggled: only the user's change acts, never the server's.
        connect(sw, &QCheckBox::clicked, this, [this, letter](bool on) { onToggle(letter, on); });
    }
    v->addWidget(smallLabel(QStringLiteral("Los cambios se aplican de inmediato."), this, 11, true));
    auto *close = button(QStringLiteral("Cerrar"), this);
    v->addLayout(actionRow(close, nullptr));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_refresh, &QPushButton::clicked, this,
            [this] { m_service.requestChannelModes(m_channel); });
    // The result() called here is the dialog's own optional, which hides the integer
    // QDialog::result(). exec()'s return code can be ignored, since a cancelled prompt leaves that
    // optional empty.
    m_askKey = [](QWidget *parent) {
        ChannelKeyDialog d(parent);
        d.exec();
        return d.result();
    };
    m_askLimit = [](QWidget *parent) {
        ChannelLimitDialog d(parent);
        d.exec();
        return d.result();
    };
    // Listeners are compared against the normalized name, computed once and captured, so news
    // about other channels doesn't redraw this dialog.
    const QString key = IRCService::normalizeChannel(channel);
    service.channelListeners.add(this, [this, key](const QString &ch) {
        if (ch == key)
            refresh();
    });
    // First draws what the service already knows, then asks for the current modes. The answer
    // reaches the switches through the listener, so the listener has to be registered before the
    // request goes out.
    refresh();
    service.requestChannelModes(channel);
}

// Replaces both askers at once; an empty function would make onToggle() throw
// std::bad_function_call when that mode is switched on.
void ChannelModeSwitchesDialog::setAskers(KeyAsker key, LimitAsker limit)
{
    m_askKey = std::move(key);
    m_askLimit = std::move(limit);
}

// Linear search over the few switches. Returns null for a letter the catalog doesn't hold, so
// check the result before using it.
QCheckBox *ChannelModeSwitchesDialog::switchFor(QChar letter) const
{
    for (const auto &[l, sw] : m_switches) {
        if (l == letter)
            return sw;
    }
    return nullptr;
}

QString ChannelModeSwitchesDialog::summary() const
{
    return m_summary->text();
}

void ChannelModeSwitchesDialog::refresh()
{
    // An unknown channel is treated as one without modes: the switches go off and the summary is
    // built from an empty set.
    const ChatChannel *c = m_service.chat(IRCService::normalizeChannel(m_channel));
    const QSet<QString> modes = c ? c->modes : QSet<QString>();
    AccessibleValues::show(m_summary, QStringLiteral("Modos activos"), channelModeSummary(modes));
    for (const auto &[letter, sw] : m_switches) {
        // setChecked() emits toggled() when the state changes. The blocker keeps redraws silent,
        // so an update from the server can't be mistaken for a click.
        const QSignalBlocker block(sw);
        // Modes are stored as strings, hence the conversion of the letter: a set holding "n" and
        // "t" checks those two switches and unchecks the others.
        sw->setChecked(modes.contains(QString(letter)));
    }
}

// Runs after Qt has already flipped the box, so `on` is what the user wants, not what the channel
// has. Clicking an unset +t gives on = true; refresh() clears the box again, the request goes out,
// and the box is checked only once the service's modes contain "t".
void ChannelModeSwitchesDialog::onToggle(QChar letter, bool on)
{
    // The switch shows the server's state until its MODE comes back.
    refresh();
    // The askers may run a nested event loop, during which this dialog can be destroyed. The
    // guarded pointer then turns null, and it must be tested before any member is used again.
    QPointer<ChannelModeSwitchesDialog> self(this);
    if (letter == u'k') {
        if (!on) {
            // Taking a key off needs no value, so nothing is asked.
            showShort(ChannelActions::removeKey(m_service, m_channel));
            return;
        }
        const std::optional<QString> key = m_askKey(this);
        // A cancelled prompt sends nothing, and the switch already shows the real state thanks to
        // the refresh() above.
        if (!self || !key)
            return;
        if (const auto notice = ChannelActions::setKey(m_service, m_channel, *key))
            showShort(*notice);
        return;
    }
    if (letter == u'l') {
        if (!on) {
            showShort(ChannelActions::removeLimit(m_service, m_channel));
            return;
        }
        const std::optional<int> limit = m_askLimit(this);
        if (!self || !limit)
            return;
        // setLimit() takes text, so the parsed number is turned back into digits: 50 becomes "50",
        // without any blanks that were typed around it.
        if (const auto notice =
                ChannelActions::setLimit(m_service, m_channel, QString::number(*limit)))
            showShort(*notice);
        return;
    }
    // The other letters need no argument, so they go out as plain on or off flags. There is no
    // toast here; the switch itself shows the outcome after the next refresh.
    m_service.setChannelModeFlag(m_channel, letter, on);
}

// ---- RoomKeyDialog ----

RoomKeyDialog::RoomKeyDialog(const QString &channel, const std::optional<QString> &key,
                             QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Clave de ") + channel);
    setAccessibleName(QStringLiteral("Clave de ") + channel);
    setMinimumWidth(360);
    auto *v = new QVBoxLayout(this);
    v->addWidget(titleLabel(QStringLiteral("Clave de ") + channel, this));
    v->addWidget(smallLabel(QStringLiteral("Esta sala tiene contraseña. Compártela con las "
                                           "personas que quieras que puedan entrar."),
                            this, 13));
    // The presence of the optional decides, not its text. Without a key a note takes its place,
    // shown in normal weight and with no copy button.
    auto *box = new QLabel(key ? *key : QStringLiteral("(clave no guardada localmente)"), this);
    box->setAlignment(Qt::AlignCenter);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(16);
    mono.setBold(key.has_value());
    box->setFont(mono);
    box->setStyleSheet(QStringLiteral("padding: 12px; border-radius: 8px;"
                                      " background: palette(base);"));
    box->setAccessibleName(QStringLiteral("Clave"));
    v->addWidget(box);
    auto *close = button(QStringLiteral("Cerrar"), this);
    if (key) {
        m_copy = button(QStringLiteral("📋 Copiar"), this, true);
        m_copy->setAccessibleName(QStringLiteral("Copiar"));
        // The key is copied into the lambda because `key` is a reference to the caller's value,
        // which may be gone when the button is clicked.
        const QString k = *key;
        connect(m_copy, &QPushButton::clicked, this, [this, k] {
            QApplication::clipboard()->setText(k);
            QWidget *anchor = parentWidget();
            accept();
            noticeOver(anchor, QStringLiteral("Clave copiada al portapapeles"));
        });
    }
    // m_copy is still null when there is no key, and actionRow() then leaves it out. copyButton()
    // returns null in that case as well.
    v->addLayout(actionRow(close, m_copy));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- Bans ----

AddBanDialog::AddBanDialog(QWidget *parent)
    : QDialog(parent)
    , m_field(lineField(QStringLiteral("Nick o máscara (p. ej. nick!*@host)"), this))
    , m_ban(button(QStringLiteral("Banear"), this, true))
    , m_hint(smallLabel(QString(), this))
{
    auto *v = titledColumn(this, QStringLiteral("Banear usuario o máscara"));
    m_ban->setStyleSheet(QStringLiteral("color: #F44336;"));
    // An empty field does nothing here, unlike in ChannelKeyDialog where it cancels: the dialog
    // stays open and no hint appears.
    tokenPrompt(this, v, m_field, m_hint, m_ban,
                QStringLiteral("Escribe un solo nick o máscara, sin espacios"), [] {},
                [this](const QString &mask) {
                    m_result = mask;
                    accept();
                });
}

BanListDialog::BanListDialog(IRCService &service, const QString &channel, QWidget *parent)
    : ChannelDialog(service, channel, parent)
    , m_count(smallLabel(QString(), this))
    , m_search(lineField(QStringLiteral("Buscar máscara"), this))
    , m_clearSearch(button(QStringLiteral("Borrar"), this))
    , m_refresh(button(QStringLiteral("⟳"), this))
    , m_add(button(QStringLiteral("Añadir ban"), this, true))
    , m_list(new QWidget(this))
    , m_listLayout(new QVBoxLayout(m_list))
    , m_empty(new QLabel(QStringLiteral("🛡✓ No hay usuarios baneados"), this))
{
    setWindowTitle(QStringLiteral("Lista de baneados"));
    setAccessibleName(QStringLiteral("Lista de baneados"));
    setMinimumWidth(440);
    auto *v = new QVBoxLayout(this);
    v->addWidget(titleLabel(QStringLiteral("🔨 Lista de baneados"), this));
    auto *header = new QHBoxLayout;
    auto *name = smallLabel(channel, this);
    QFont bf = name->font();
    bf.setBold(true);
    name->setFont(bf);
    // The count shares the bold font made for the channel name, so both ends of the header look
    // alike.
    m_count->setFont(bf);
    header->addWidget(name);
    header->addStretch(1);
    header->addWidget(m_count);
    m_refresh->setToolTip(QStringLiteral("Recargar lista de bans"));
    m_refresh->setAccessibleName(QStringLiteral("Recargar lista de bans"));
    header->addWidget(m_refresh);
    v->addLayout(header);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_clearSearch);
    // Starts hidden because the search starts empty; the textChanged handler below shows it from
    // the first character on.
    m_clearSearch->hide();
    v->addLayout(searchRow);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_list);
    scroll->setMinimumHeight(200);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(4);
    // This stretch stays the last item and pushes the rows to the top. refresh() relies on it when
    // working out where to insert.
    m_listLayout->addStretch(1);
    v->addWidget(scroll, 1);
    m_empty->setAlignment(Qt::AlignCenter);
    v->addWidget(m_empty);
    auto *close = button(QStringLiteral("Cerrar"), this);
    auto *actions = new QHBoxLayout;
    actions->addWidget(m_add);
    actions->addStretch(1);
    actions->addWidget(close);
    v->addLayout(actions);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_refresh, &QPushButton::clicked, this,
            [this] { m_service.requestBanList(m_channel); });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_clearSearch->setVisible(!t.isEmpty());
        refresh();
    });
    // Clearing the field emits textChanged, so that handler hides this button and brings the
    // unfiltered rows back.
    connect(m_clearSearch, &QPushButton::clicked, m_search, &QLineEdit::clear);
    connect(m_add, &QPushButton::clicked, this, &BanListDialog::addBan);
    m_askMask = [](QWidget *parent) {
        AddBanDialog d(parent);
        d.exec();
        return d.result();
    };
    const QString key = IRCService::normalizeChannel(channel);
    // Registered before the list is requested, so the reply finds a listener. The refresh() at the
    // end shows the bans already known in the meantime.
    service.channelListeners.add(this, [this, key](const QString &ch) {
        if (ch == key)
            refresh();
    });
    service.requestBanList(channel);
    refresh();
}

QString BanListDialog::countText() const
{
    return m_count->text();
}

// Asks isHidden(), not isVisible(): a child of a dialog that hasn't been shown counts as not
// visible, while isHidden() reflects only what setVisible() last asked of the label itself.
bool BanListDialog::showsEmptyText() const
{
    return !m_empty->isHidden();
}

// Rebuilds the rows from scratch, from the service's bans and the current search text. It runs on
// opening, on each change of the search and on news about this channel.
void BanListDialog::refresh()
{
    const ChatChannel *c = m_service.chat(IRCService::normalizeChannel(m_channel));
    const QList<BanEntry> all = c ? c->bans : QList<BanEntry>();
    // The count stays the total while a search narrows the rows.
    AccessibleValues::show(m_count, QStringLiteral("Número de bans"),
                           QStringLiteral("%1 ban(s)").arg(all.size()));
    // The button's parent is the row widget, so deleting that removes icon, texts and button
    // together, and Qt takes the row out of the layout. m_rows has to be emptied right after,
    // since its button pointers are now dangling; copies from rows() expire the same way.
    for (const Row &r : std::as_const(m_rows))
        delete r.remove->parentWidget();
    m_rows.clear();
    // Filtering works on the copied list and only affects the rows: with 12 bans and 3 matches the
    // header still says "12 ban(s)" over three rows.
    const QList<BanEntry> shown = filterBans(all, m_search->text());
    for (const BanEntry &b : shown) {
        auto *row = new QWidget(m_list);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(4, 2, 4, 2);
        auto *icon = new QLabel(QStringLiteral("⛔"), row);
        h->addWidget(icon);
        auto *texts = new QVBoxLayout;
        auto *mask = new QLabel(b.mask, row);
        mask->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        mask->setTextInteractionFlags(Qt::TextSelectableByMouse);
        const QString detail = banEntryDetail(b);
        texts->addWidget(mask);
        texts->addWidget(smallLabel(detail, row, 11));
        h->addLayout(texts, 1);
        auto *remove = new QPushButton(QStringLiteral("✕"), row);
        remove->setToolTip(QStringLiteral("Desbanear ") + b.mask);
        remove->setAccessibleName(QStringLiteral("Desbanear ") + b.mask);
        remove->setStyleSheet(QStringLiteral("color: #F44336;"));
        remove->setAutoDefault(false);
        // The handler needs its own copy of the mask, because `shown` is gone once refresh()
        // returns.
        const QString m = b.mask;
        connect(remove, &QPushButton::clicked, this,
                [this, m] { showShort(ChannelActions::removeBan(m_service, m_channel, m)); });
        h->addWidget(remove);
        row->setAccessibleName(b.mask);
        // count() - 1 is the place just before the stretch. With only the stretch present the
        // first row goes to index 0, the next one to index 1, so the filtered order is kept.
        m_listLayout->insertWidget(m_listLayout->count() - 1, row);
        m_rows.append({b.mask, detail, remove});
    }
    // Depends on the full list, not the filtered one: a search without matches shows no rows, but
    // doesn't claim that nobody is banned.
    m_empty->setVisible(all.isEmpty());
}

// Adds no row itself. The new ban appears when the service reports the channel and refresh() runs,
// so the list shows what the service holds and not what was asked for.
void BanListDialog::addBan()
{
    // Same guard as in ChannelModeSwitchesDialog::onToggle(): the prompt may outlive this dialog.
    QPointer<BanListDialog> self(this);
    const std::optional<QString> mask = m_askMask(this);
    if (!self || !mask)
        return;
    if (const auto notice = ChannelActions::addBan(m_service, m_channel, *mask))
        showShort(*notice);
}

// ---- ChannelSettingsSheet ----

ChannelSettingsSheet::ChannelSettingsSheet(const QString &channel, bool canModerate,
                                           bool canEditTopic, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Configuración del Canal"));
    setAccessibleName(QStringLiteral("Configuración del Canal"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(titleLabel(QStringLiteral("⚙ Configuración del Canal"), this));
    v->addWidget(smallLabel(channel, this, 14));
    // Either right is enough for the topic, while the moderation block needs canModerate. With
    // neither, entries() is just "clear" and "gift".
    if (canModerate || canEditTopic)
        addEntry(v, QStringLiteral("topic"), QStringLiteral("✏"), QStringLiteral("Cambiar Topic"),
                 QStringLiteral("Modificar el topic del canal"));
    if (canModerate) {
        auto *section = smallLabel(QStringLiteral("🛡 Opciones de Moderación"), this);
        QFont f = section->font();
        f.setBold(true);
        section->setFont(f);
        v->addWidget(section);
        addEntry(v, QStringLiteral("modes"), QStringLiteral("🎛"),
                 QStringLiteral("Modos del Canal"),
                 QStringLiteral("Cambiar modos del canal (ej: +n, +t, +s)"));
        addEntry(v, QStringLiteral("templates"), QStringLiteral("📣"),
                 QStringLiteral("Plantillas de moderación"),
                 QStringLiteral("Insertar mensajes rápidos de aviso"));
    }
    addEntry(v, QStringLiteral("clear"), QStringLiteral("🧹"),
             QStringLiteral("Borrar Historial del Canal"),
             QStringLiteral("Eliminar todos los mensajes guardados de este canal"));
    addEntry(v, QStringLiteral("gift"), QStringLiteral("🎁"),
             QStringLiteral("Enviar Regalo al Canal"),
             QStringLiteral("Enviar un regalo virtual a todos los usuarios del canal"));
    v->addSpacing(8);
}

void ChannelSettingsSheet::addEntry(QVBoxLayout *layout, const QString &value,
                                    const QString &icon, const QString &title,
                                    const QString &subtitle)
{
    // The three-argument arg() fills the markers in one pass, so a percent sign inside a title or
    // subtitle is not taken for another marker.
    auto *b = new QPushButton(QStringLiteral("%1  %2\n      %3").arg(icon, title, subtitle), this);
    b->setAccessibleName(title);
    b->setAccessibleDescription(subtitle);
    b->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, value] {
        // The value is set before accept() so that it can be read as soon as the sheet closes.
        // Dismissing the sheet leaves chosen() empty, and acting on the choice is up to the
        // caller.
        m_chosen = value;
        accept();
    });
    layout->addWidget(b);
    m_entries.append(value);
    m_buttons.append({value, b});
}

// Returns null for an entry that wasn't added, for example "modes" when canModerate was false.
QPushButton *ChannelSettingsSheet::entryButton(const QString &value) const
{
    for (const auto &[v, b] : m_buttons) {
        if (v == value)
            return b;
    }
    return nullptr;
}

// ---- ChannelInsightsDialog ----

ChannelInsightsDialog::ChannelInsightsDialog(const QString &channel,
                                             const ChannelInsights &insights, QWidget *parent)
    : QDialog(parent)
{
    const QString title = QStringLiteral("Insights de ") + channel;
    setWindowTitle(title);
    setAccessibleName(title);
    setMinimumWidth(320);
    auto *v = new QVBoxLayout(this);
    v->addWidget(titleLabel(QStringLiteral("📊 ") + title, this));
    // The order matters: the loop below finds the heading by its index. The texts are collected
    // first so that lines() returns exactly what the labels show.
    m_lines << QStringLiteral("Mensajes totales: %1").arg(insights.total)
            << QStringLiteral("Mensajes últimas 24h: %1").arg(insights.lastDay)
            << QStringLiteral("Top usuarios por mensajes:");
    // At most five users, in the order given; nothing is sorted here. Seven users give 3 + 5 = 8
    // lines, two give 5, and an empty list gives the 3 fixed lines plus the "Sin datos" one.
    for (qsizetype i = 0; i < std::min<qsizetype>(5, insights.topUsers.size()); ++i)
        m_lines << QStringLiteral("• %1 — %2 mensajes")
                       .arg(insights.topUsers[i].first)
                       .arg(insights.topUsers[i].second);
    if (insights.topUsers.isEmpty())
        m_lines << QStringLiteral("Sin datos suficientes todavía.");
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        auto *l = smallLabel(m_lines[i], this, 13);
        // Index 2 is the "Top usuarios" heading, after the two totals. Adding a line before it
        // means changing this number.
        if (i == 2) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        v->addWidget(l);
    }
    auto *close = button(QStringLiteral("Cerrar"), this);
    v->addLayout(actionRow(close, nullptr));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// ---- KickDialog ----

KickDialog::KickDialog(IRCService &service, const QString &channel, const QString &nick,
                       bool fromMenu, QWidget *parent)
    : ChannelDialog(service, channel, parent)
    , m_field(lineField(QStringLiteral("Razón (opcional)"), this))
    , m_kick(button(QStringLiteral("Expulsar"), this, true))
{
    using namespace ChannelModeration;
    // One flag picks the wording, and that in turn selects the prompt, the notice and how long the
    // notice stays.
    const KickWording wording = fromMenu ? KickWording::menu : KickWording::section;
    auto *v = titledColumn(this, QStringLiteral("Expulsar usuario"));
    v->addWidget(smallLabel(kickPrompt(wording, nick), this, 14));
    v->addSpacing(12);
    v->addWidget(smallLabel(QStringLiteral("Razón (opcional)"), this));
    if (!fromMenu)
        m_field->setPlaceholderText(QStringLiteral("Razón de la expulsión"));
    v->addWidget(m_field);
    m_kick->setStyleSheet(QStringLiteral("QPushButton { color: #E53935; }"));
    auto *cancel = button(QStringLiteral("Cancelar"), this);
    v->addLayout(actionRow(cancel, m_kick));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto act = [this, nick, wording] {
        // kick() returns its text directly, not an optional, so this dialog closes after each
        // attempt; there is no path that keeps it open.
        m_confirmation = kick(m_service, m_channel, nick, m_field->text(), wording);
        QWidget *anchor = parentWidget();
        accept();
        // Calls the toast directly because noticeOver() uses a fixed kConfirmMs, while here the
        // duration depends on the wording.
        if (anchor)
            ToastNotice::show(anchor, m_confirmation, kickNoticeMs(wording));
    };
    connect(m_kick, &QPushButton::clicked, this, act);
    connect(m_field, &QLineEdit::returnPressed, this, act);
    m_field->setFocus();
}

// ---- BanReasonDialog ----

BanReasonDialog::BanReasonDialog(IRCService &service, const QString &channel,
                                 const QString &nick, QWidget *parent)
    : ChannelDialog(service, channel, parent)
    , m_field(lineField(QStringLiteral("Razón (opcional)"), this))
    , m_ban(button(QStringLiteral("Banear"), this, true))
{
    auto *v = titledColumn(this, QStringLiteral("Banear usuario"));
    v->addWidget(smallLabel(QStringLiteral("Banear a %1 del canal").arg(nick), this, 14));
    v->addSpacing(12);
    v->addWidget(smallLabel(QStringLiteral("Razón (opcional)"), this));
    m_field->setPlaceholderText(QStringLiteral("Razón del ban"));
    v->addWidget(m_field);
    m_ban->setStyleSheet(QStringLiteral("QPushButton { color: #E53935; }"));
    auto *cancel = button(QStringLiteral("Cancelar"), this);
    v->addLayout(actionRow(cancel, m_ban));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto act = [this, nick] {
        // The result is a plain string, so the dialog closes either way. An empty notice just
        // means no toast, which noticeOver() takes care of.
        const QString notice = ChannelActions::confirmBan(m_service, m_channel, nick,
                                                          m_field->text());
        QWidget *anchor = parentWidget();
        accept();
        noticeOver(anchor, notice);
    };
    connect(m_ban, &QPushButton::clicked, this, act);
    connect(m_field, &QLineEdit::returnPressed, this, act);
    m_field->setFocus();
}

// ---- ChanServDialog ----

ChanServDialog::ChanServDialog(IRCService &service, const QString &channel,
                               const QString &command, const QString &title,
                               const QString &help, const QString &example, QWidget *parent)
    : ChannelDialog(service, channel, parent)
    , m_field(lineField(QStringLiteral("Parámetros"), this))
    , m_send(button(QStringLiteral("Enviar"), this, true))
{
    // Title, help and example come from the caller, so one class serves different ChanServ
    // commands. `command` is not displayed here; it is only captured for sending.
    auto *v = titledColumn(this, title);
    v->addWidget(smallLabel(help, this, 11));
    v->addWidget(smallLabel(QStringLiteral("Ejemplo: ") + example, this, 11, true));
    v->addSpacing(8);
    v->addWidget(m_field);
    auto *cancel = button(QStringLiteral("Cancelar"), this);
    v->addLayout(actionRow(cancel, m_send));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto act = [this, command] {
        const auto notice =
            ChannelModeration::sendChanServ(m_service, m_channel, command, m_field->text());
        // When nothing was sent, the dialog stays open with the parameters still in the field and
        // shows the failure over itself, for as long as a server refusal.
        if (!notice) {
            showShort(QStringLiteral("No se pudo enviar el comando a ChanServ"), kRefusalMs);
            return;
        }
        QWidget *anchor = parentWidget();
        accept();
        if (anchor)
            ToastNotice::show(anchor, *notice, 3000);
    };
    connect(m_send, &QPushButton::clicked, this, act);
    connect(m_field, &QLineEdit::returnPressed, this, act);
    m_field->setFocus();
}
