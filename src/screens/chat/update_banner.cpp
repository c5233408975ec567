/*
 * Shows an available release in two places driven by one UpdateNotifier: a banner, and a dialog
 * opened from it with the details. Both widgets listen to the notifier's changed signal and read
 * its value again each time, so neither keeps a download state of its own. Their buttons call back
 * into the notifier, and the visible result arrives through that same signal. The notifier is held
 * by reference and has to outlive both.
 */
#include "screens/chat/update_banner.h"

#include "screens/chat/chat_widgets.h"
#include "state/web/update_notifier.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shared by both widgets: the two blues form the banner's gradient, the darker one also colours
// the download buttons and the dialog's icon, and the green marks the new version.
const QColor kBlue600(0x1E, 0x88, 0xE5);
const QColor kBlue700(0x19, 0x76, 0xD2);
const QColor kGreen700(0x38, 0x8E, 0x3C);

// Empty without a release, even if there is an error. With latest version 2.1 and an error "x" it
// gives "Versión 2.1 • ", the relative date and then " — x", so a problem shows up beside the
// version it concerns.
QString versionLine(const UpdateState &s)
{
    if (!s.release)
        return {};
    QString line = QStringLiteral("Versión ") + s.release->latestVersion + QStringLiteral(" • ") +
                   relativeReleaseDate(s.release->publishedAt);
    if (s.error)
        line += QStringLiteral(" — ") + *s.error;
    return line;
}

} // namespace

// Builds all the parts once, including those that exclude each other; refresh then picks which of
// them are visible.
UpdateBanner::UpdateBanner(UpdateNotifier &updates, QWidget *parent)
    : QWidget(parent)
    , m_updates(updates)
    , m_subtitle(new QLabel(this))
    , m_details(new QPushButton(QStringLiteral("Ver detalles"), this))
    , m_update(new QPushButton(QStringLiteral("Actualizar"), this))
    , m_close(new QToolButton(this))
    , m_spinner(new SpinnerWidget(20, this))
{
    setObjectName(QStringLiteral("updateBanner"));
    setAccessibleName(QStringLiteral("¡Nueva versión disponible!"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the gradient would be missing.
    setAttribute(Qt::WA_StyledBackground);
    // The rules are tied to the object name, so the gradient stays off the child widgets while the
    // white text reaches their labels.
    setStyleSheet(QStringLiteral("#updateBanner { background: qlineargradient(x1:0, y1:0, x2:1, "
                                 "y2:0, stop:0 %1, stop:1 %2); }"
                                 " #updateBanner QLabel { color: white; }")
                      .arg(kBlue600.name(), kBlue700.name()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(12);
    auto *icon = new QLabel(QStringLiteral("⬆"), this);
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setFont(UiTheme::fontPx(26, QFont::Bold));
    icon->setStyleSheet(
        QStringLiteral("background: rgba(255,255,255,51); border-radius: 10px; color: white;"));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("¡Nueva versión disponible!"), this);
    title->setFont(UiTheme::fontPx(16, QFont::Bold));
    texts->addWidget(title);
    m_subtitle->setFont(UiTheme::fontPx(13));
    m_subtitle->setStyleSheet(QStringLiteral("color: rgba(255,255,255,230);"));
    texts->addWidget(m_subtitle);
    // The texts take the spare width, which pushes the buttons, or the spinner in their place, to
    // the right edge.
    row->addLayout(texts, 1);
    m_details->setAccessibleName(m_details->text());
    m_details->setCursor(Qt::PointingHandCursor);
    m_details->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent;"
                                            " border: 1px solid white; border-radius: 8px;"
                                            " padding: 6px 14px; }"));
    row->addWidget(m_details);
    m_update->setAccessibleName(m_update->text());
    m_update->setCursor(Qt::PointingHandCursor);
    m_update->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: white;"
                                           " border: none; border-radius: 8px; padding: 6px 14px;"
                                           " font-weight: bold; }")
                                .arg(kBlue700.name()));
    row->addWidget(m_update);
    m_close->setText(QStringLiteral("✕"));
    m_close->setAutoRaise(true);
    m_close->setToolTip(QStringLiteral("Cerrar"));
    m_close->setAccessibleName(QStringLiteral("Cerrar"));
    m_close->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 16px; }"));
    row->addWidget(m_close);
    m_spinner->setColour(Qt::white);
    row->addWidget(m_spinner);

    // The release is checked at click time, since the dialog's constructor needs a real one and
    // the state is not owned by this widget.
    connect(m_details, &QPushButton::clicked, this, [this] {
        if (!m_updates.value().release)
            return;
        // With the top-level window as parent, the dialog is not a descendant of a banner placed
        // inside that window, so the banner's white label rule does not reach it. The dialog also
        // takes its size limit from this parent.
        auto *dialog = new UpdateDialog(m_updates, *m_updates.value().release, window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Returns at once and blocks just the parent window; the dialog deletes itself when it is
        // accepted or rejected.
        dialog->open();
    });
    connect(m_update, &QPushButton::clicked, this, [this] { m_updates.downloadUpdate(); });
    connect(m_close, &QToolButton::clicked, this, [this] { m_updates.dismiss(); });
    connect(&m_updates, &StateNotifier::changed, this, &UpdateBanner::refresh);
    // The signal reports later changes, so the state that exists already has to be read once here.
    refresh();
}

// The line as the last refresh left it, empty when there is no release.
QString UpdateBanner::subtitle() const
{
    return m_subtitle->text();
}

// Derives everything from the current state, so it can run at any time and any number of times. A
// release shows the banner and losing it hides it. During a download the spinner stands in for the
// three buttons; when isDownloading goes false they come back, and versionLine adds the error if
// there is one.
void UpdateBanner::refresh()
{
    const UpdateState &s = m_updates.value();
    setVisible(s.release.has_value());
    m_subtitle->setText(versionLine(s));
    m_details->setVisible(!s.isDownloading);
    m_update->setVisible(!s.isDownloading);
    m_close->setVisible(!s.isDownloading);
    m_spinner->setVisible(s.isDownloading);
}

// The release is copied into the labels and not kept, so the texts stay as they were on opening
// even if the notifier moves on to another release. Just the download button and the spinner
// follow later changes.
UpdateDialog::UpdateDialog(UpdateNotifier &updates, const ReleaseInfo &release, QWidget *parent)
    : QDialog(parent)
    , m_published(new QLabel(this))
    , m_later(new QPushButton(QStringLiteral("Más tarde"), this))
    , m_download(new QPushButton(QStringLiteral("⬇  Descargar actualización"), this))
    , m_spinner(new SpinnerWidget(20, this))
{
    setObjectName(QStringLiteral("updateDialog"));
    setWindowTitle(QStringLiteral("Nueva actualización"));
    setAccessibleName(windowTitle());
    setModal(true);
    setMinimumWidth(420);
    const QColor grey600(0x75, 0x75, 0x75);
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    // The content takes the viewport's width, so with the horizontal bar off it grows and scrolls
    // downwards.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setSpacing(0);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    auto *icon = new QLabel(QStringLiteral("⟳"), content);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setFont(UiTheme::fontPx(24, QFont::Bold));
    icon->setStyleSheet(
        QStringLiteral("background: #BBDEFB; color: %1; border-radius: 8px;").arg(kBlue700.name()));
    titleRow->addWidget(icon);
    auto *title = new QLabel(windowTitle(), content);
    title->setFont(UiTheme::fontPx(20));
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    column->addSpacing(16);

    // The versions side by side on a light grey box.
    auto *versions = new QWidget(content);
    versions->setObjectName(QStringLiteral("versionBox"));
    versions->setAttribute(Qt::WA_StyledBackground);
    // The box is light whatever the theme, so the text inside uses fixed dark colours and not the
    // palette's.
    versions->setStyleSheet(
        QStringLiteral("#versionBox { background: #F5F5F5; border-radius: 8px; }"
                       " #versionBox QLabel { color: #212121; }"));
    auto *vrow = new QHBoxLayout(versions);
    vrow->setContentsMargins(12, 12, 12, 12);
    // Builds one half of the comparison, a small caption over a large value. The value's
    // accessible name repeats the caption, as in "Nueva versión: 2.1", because the number alone
    // would not say which version it is. The returned layout has no owner until addLayout takes
    // it.
    auto side = [&](const QString &label, const QString &value, bool right, const QColor &ink) {
        auto *box = new QVBoxLayout;
        box->setSpacing(4);
        auto *l = new QLabel(label, versions);
        l->setFont(UiTheme::fontPx(12));
        l->setStyleSheet(QStringLiteral("color: %1;").arg(grey600.name()));
        auto *v = new QLabel(value, versions);
        v->setFont(UiTheme::fontPx(18, QFont::Bold));
        v->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name()));
        v->setAccessibleName(label + QStringLiteral(": ") + value);
        for (QLabel *w : {l, v})
            w->setAlignment(right ? Qt::AlignRight : Qt::AlignLeft);
        box->addWidget(l);
        box->addWidget(v);
        return box;
    };
    // Both halves get the same stretch, which shares the spare width evenly around the arrow.
    vrow->addLayout(side(QStringLiteral("Versión actual"), release.currentVersion, false,
                         QColor(0x21, 0x21, 0x21)),
                    1);
    auto *arrow = new QLabel(QStringLiteral("→"), versions);
    arrow->setStyleSheet(QStringLiteral("color: #BDBDBD;"));
    arrow->setFont(UiTheme::fontPx(20));
    vrow->addWidget(arrow);
    vrow->addLayout(side(QStringLiteral("Nueva versión"), release.latestVersion, true, kGreen700),
                    1);
    column->addWidget(versions);
    column->addSpacing(16);

    m_published->setText(QStringLiteral("📅  Publicado ") +
                         relativeReleaseDate(release.publishedAt));
    // Uses a palette role, so this muted line follows the theme, unlike the fixed colours of the
    // box above.
    m_published->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_published);
    column->addSpacing(16);
    auto *notesTitle = new QLabel(QStringLiteral("Notas de la versión:"), content);
    notesTitle->setFont(UiTheme::fontPx(16, QFont::Bold));
    column->addWidget(notesTitle);
    column->addSpacing(8);
    // A plain text view: markup in the notes appears as written and is not interpreted.
    auto *notes = new QPlainTextEdit(release.releaseNotes, content);
    notes->setObjectName(QStringLiteral("releaseNotes"));
    notes->setAccessibleName(QStringLiteral("Notas de la versión"));
    notes->setReadOnly(true);
    // Long notes scroll inside their own field beyond this height and do not stretch the dialog.
    notes->setMaximumHeight(200);
    notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    notes->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #E0E0E0; border-radius:"
                                        " 8px; padding: 8px; }"));
    column->addWidget(notes);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_later->setAccessibleName(m_later->text());
    connect(m_later, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(m_later);
    m_download->setAccessibleName(QStringLiteral("Descargar actualización"));
    m_download->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border:"
                                             " none; border-radius: 8px; padding: 8px 16px; }")
                                  .arg(kBlue700.name()));
    // The dialog closes before the download starts, so progress is seen on the banner. Closing
    // defers the deletion to the event loop, which keeps this lambda and its captures alive for
    // the second call.
    connect(m_download, &QPushButton::clicked, this, [this, &updates] {
        accept();
        updates.downloadUpdate();
    });
    actions->addWidget(m_download);
    m_spinner->setColour(kBlue700);
    actions->addSpacing(16);
    actions->addWidget(m_spinner);
    actions->addSpacing(16);
    outer->addLayout(actions);
    // Matters when a download runs while the dialog is open: the spinner then replaces the
    // download button, so a second one cannot be started from here, and "Más tarde" stays
    // available.
    auto follow = [this, &updates] {
        const bool downloading = updates.value().isDownloading;
        m_download->setVisible(!downloading);
        m_spinner->setVisible(downloading);
    };
    connect(&updates, &StateNotifier::changed, this, follow);
    // Called once by hand for the state at opening, as the signal covers just what changes
    // afterwards.
    follow();
    // The whole content when the window has room for it; it scrolls otherwise.
    const QSize want = content->sizeHint() + QSize(32, 80);
    // The space to fit in: the parent's window less 32 in each direction, or a fixed size when
    // there is no parent.
    const QSize room = parent ? parent->window()->size() - QSize(32, 32) : QSize(520, 640);
    // A 1000x700 window leaves 968x668, so content wanting 600x900 opens at 600x668 and scrolls. A
    // 400x300 window leaves 368x268, and the floors then give a width of 420 and a height of at
    // most 300. The inner max on the width also keeps clamp's upper bound from falling below its
    // lower one, which the standard does not allow.
    resize(std::clamp(want.width(), 420, std::max(420, room.width())),
           std::min(want.height(), std::max(300, room.height())));
}

// Returns the whole label, with its icon and "Publicado" in front of the relative date.
QString UpdateDialog::publishedText() const
{
    return m_published->text();
}
