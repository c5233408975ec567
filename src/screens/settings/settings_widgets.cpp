/*
 * Builds the rows, cards and scrolling page from which the settings screens are put together. The
 * rows share two helpers for the icon and the text column, and their texts ignore the mouse so
 * that a press reaches the row beneath. A page is filled through add() and addGap() and then
 * closed with finish(), which also puts the page's own event filter on the lists and sliders
 * inside it. From then on the filter decides whether a wheel turn changes such a control or
 * scrolls the page.
 */
#include "screens/settings/settings_widgets.h"

#include "ui/theme.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QWheelEvent>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QWidget *textColumn(const QString &title, const QString &subtitle, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto *t = new QLabel(title, box);
    t->setFont(UiTheme::fontPx(15, QFont::DemiBold));
    t->setWordWrap(true);
    v->addWidget(t);
    if (!subtitle.isEmpty()) {
        auto *s = new QLabel(subtitle, box);
        s->setWordWrap(true);
        // Set before the height cap below, which is measured from this font: with a line spacing
        // of 15 px the cap is 60 px, and text beyond it is cut off.
        s->setFont(UiTheme::fontPx(12));
        UiTheme::setSecondaryText(s);
        // At most four lines.
        s->setMaximumHeight(s->fontMetrics().lineSpacing() * 4);
        v->addWidget(s);
    }
    return box;
}

QLabel *iconLabel(const QString &icon, QWidget *parent)
{
    auto *l = new QLabel(icon, parent);
    l->setFixedWidth(32);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(UiTheme::fontPx(20));
    l->setAccessibleName(QString());
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

} // namespace

SettingsSwitchRow::SettingsSwitchRow(const QString &icon, const QString &title,
                                     const QString &subtitle, QWidget *parent)
    : QFrame(parent)
    , m_toggle(new QCheckBox(this))
{
    setObjectName(QStringLiteral("settingsSwitchRow"));
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(12, 8, 12, 8);
    h->addWidget(iconLabel(icon, this));
    h->addWidget(textColumn(title, subtitle, this), 1);
    m_toggle->setAccessibleName(title);
    m_toggle->setAccessibleDescription(subtitle);
    m_toggle->setToolTip(subtitle);
    h->addWidget(m_toggle);
    // The row only passes the check box's signal on, so blocking the check box silences the row as
    // well.
    connect(m_toggle, &QCheckBox::toggled, this, &SettingsSwitchRow::toggled);
}

void SettingsSwitchRow::setChecked(bool on)
{
    // Without the block, showing a value that changed elsewhere would look like a click by the
    // user and run the handlers that write the setting.
    const QSignalBlocker block(m_toggle);
    m_toggle->setChecked(on);
}

bool SettingsSwitchRow::isChecked() const
{
    return m_toggle->isChecked();
}

SettingsNavRow::SettingsNavRow(const QString &icon, const QString &title, const QString &subtitle,
                               QWidget *parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("settingsNavRow"));
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(12, 10, 12, 10);
    h->addWidget(iconLabel(icon, this));
    h->addWidget(textColumn(title, subtitle, this), 1);
    auto *chevron = new QLabel(QStringLiteral("›"), this);
    chevron->setFont(UiTheme::fontPx(22));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    h->addWidget(chevron);
    setMinimumHeight(h->sizeHint().height());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

void SettingsNavRow::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    // A button does not ask its layout for height; the wrapped subtitle needs this much at
    // this width, no more (the height taken when built was for a narrower row).
    const int needed = layout()->totalHeightForWidth(width());
    // The height depends on the width alone, so this settles after one extra pass: when a narrower
    // row needs 75 px instead of 60, the new minimum causes another resize, which finds 75 already
    // set and stops.
    if (needed > 0 && needed != minimumHeight())
        setMinimumHeight(needed);
}

SettingsCard::SettingsCard(const QString &title, QWidget *parent)
    : QFrame(parent)
    , m_title(new QLabel(title, this))
{
    setObjectName(QStringLiteral("settingsCard"));
    setFrameShape(QFrame::StyledPanel);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 10, 12, 10);
    m_title->setFont(UiTheme::fontPx(16, QFont::Bold));
    // A hidden label takes no room, so the rows of an untitled card start at the top. Setting a
    // text later through titleLabel() does not show it; the caller must do that too.
    m_title->setVisible(!title.isEmpty());
    v->addWidget(m_title);
    m_body = new QVBoxLayout;
    m_body->setSpacing(4);
    v->addLayout(m_body);
}

SettingsPage::SettingsPage(QWidget *parent)
    : QScrollArea(parent)
{
    // The inner widget follows the width of the view, so long subtitles wrap instead of making the
    // page scroll sideways.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(this);
    m_column = new QVBoxLayout(inner);
    m_column->setContentsMargins(16, 12, 16, 24);
    m_column->setSpacing(8);
    setWidget(inner);
}

void SettingsPage::add(QWidget *w)
{
    m_column->addWidget(w);
}

void SettingsPage::addGap(int px)
{
    m_column->addSpacing(px);
}

// Call it once, after the last add(): a widget added later would land below the stretch, and its
// lists and sliders would miss the filter. The search goes through nested widgets, so controls
// inside cards are found too.
void SettingsPage::finish()
{
    m_column->addStretch(1);
    // The wheel scrolls the page: a list or slider it passes over changes only once the user
    // has chosen it (clicked or tabbed to it).
    for (QWidget *w : widget()->findChildren<QWidget *>()) {
        // Scroll bars are sliders by class but are left out, so the wheel still works on them.
        if (qobject_cast<QComboBox *>(w) ||
            (qobject_cast<QAbstractSlider *>(w) && !qobject_cast<QScrollBar *>(w))) {
            // Leaves out focus by wheel. A control that accepts it would gain focus from the turn
            // itself and pass the focus test in eventFilter.
            w->setFocusPolicy(Qt::StrongFocus);
            w->installEventFilter(this);
        }
    }
}

bool SettingsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *control = qobject_cast<QWidget *>(watched);
        if (control && !control->hasFocus()) {
            // Moved here, not handed on: the desktop would send the event back to the control.
            const auto *wheel = static_cast<QWheelEvent *>(event);
            QScrollBar *bar = verticalScrollBar();
            // One notch is 120 units, so with 3 lines per notch and a step of 20 the page moves
            // 120 * 3 * 20 / 120 = 60 px. Dividing last keeps the small turns of a touchpad, and
            // turning up is positive, hence the minus. The bar itself stops at its ends.
            bar->setValue(bar->value() - wheel->angleDelta().y() *
                                             QApplication::wheelScrollLines() *
                                             bar->singleStep() / 120);
            return true;
        }
    }
    // QScrollArea watches its inner widget for resizes through this same function, so other events
    // must reach it or the scroll range would go stale.
    return QScrollArea::eventFilter(watched, event);
}

QLabel *settingsCaption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setFont(UiTheme::fontPx(12));
    UiTheme::setSecondaryText(l);
    return l;
}
