/*
 * Shows the wait for a WHOIS lookup and then its answer, in two dialogs that delete themselves
 * when closed. The answer dialog has a fixed footer and a replaceable page above it: setContent()
 * has buildPage() make a whole new page from the content, then puts it in the old one's place.
 * While it builds, buildPage() also records texts in m_texts, which shownTexts() returns. Local
 * helpers make the labels and tinted cards so that both dialogs treat text alike.
 */
#include "whois_dialog.h"

#include "screens/chat/chat_widgets.h"
#include "screens/people/flow_layout.h"
#include "ui/accessibility.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kGreen(0x4C, 0xAF, 0x50);
const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kGold(0xC9, 0xA2, 0x27);

// Plain text is forced because QLabel otherwise guesses the format, and a real name or channel
// that looks like markup would be rendered as such. A pt of 0 keeps the inherited size, and the
// font is only touched when a size or bold is asked for.
QLabel *plainLabel(const QString &text, QWidget *parent, double pt = 0, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (pt > 0 || bold) {
        QFont f = l->font();
        if (pt > 0)
            f.setPointSizeF(pt);
        f.setBold(bold);
        l->setFont(f);
    }
    return l;
}

// Keeps the alpha channel as #AARRGGBB. QColor::name() without a format drops it, and the light
// tints would turn into solid colours.
QString css(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

// A tinted card with a large symbol, a title and an optional line.
QWidget *card(const QString &symbol, const QString &title, const std::optional<QString> &text,
              const QColor &colour, QWidget *parent)
{
    auto *w = new QFrame(parent);
    w->setObjectName(QStringLiteral("whoisCard"));
    // The rule is tied to the object name so that the border and background stay on the card and
    // are not repeated on the labels inside it.
    w->setStyleSheet(QStringLiteral("#whoisCard { background: %1; border: 1px solid %2;"
                                    " border-radius: 10px; }")
                         .arg(css(ChatColours::withAlpha(colour, 0.12)), css(colour)));
    auto *h = new QHBoxLayout(w);
    QLabel *icon = plainLabel(symbol, w, 20);
    h->addWidget(icon, 0, Qt::AlignTop);
    auto *v = new QVBoxLayout;
    QLabel *t = plainLabel(title, w, 12, true);
    t->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    v->addWidget(t);
    // Without a value the card is just symbol and title. An empty string still counts as a value
    // and adds an empty line.
    if (text) {
        QLabel *body = plainLabel(*text, w, 10.5);
        body->setWordWrap(true);
        v->addWidget(body);
    }
    h->addLayout(v, 1);
    w->setAccessibleName(title);
    return w;
}

} // namespace

WhoisWaitingDialog::WhoisWaitingDialog(const QString &nick, const ChatColours &colours,
                                       QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("WHOIS"));
    setAccessibleName(QStringLiteral("Consultando WHOIS"));
    // reject() also ends in deletion, so code that keeps a pointer to this dialog must expect it
    // to vanish once the user hides it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(360);
    auto *h = new QHBoxLayout(this);
    auto *spinner = new SpinnerWidget(22, this);
    spinner->setColour(colours.primary);
    spinner->setAccessibleName(QStringLiteral("Esperando respuesta"));
    h->addWidget(spinner);
    QLabel *label = plainLabel(QStringLiteral("Consultando WHOIS de %1...").arg(nick), this);
    // text() finds the label by this name, so the two strings must stay equal.
    label->setObjectName(QStringLiteral("whoisWaitingText"));
    label->setWordWrap(true);
    h->addWidget(label, 1);
    auto *close = new QPushButton(QStringLiteral("Ocultar"), this);
    close->setAccessibleName(QStringLiteral("Ocultar la espera"));
    close->setToolTip(QStringLiteral("La consulta sigue; el resultado se abrirá al llegar"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    h->addWidget(close);
}

QString WhoisWaitingDialog::text() const
{
    const auto *l = findChild<QLabel *>(QStringLiteral("whoisWaitingText"));
    return l ? l->text() : QString();
}

WhoisDialog::WhoisDialog(const WhoisView::Content &c, const ChatColours &colours, QWidget *parent)
    : QDialog(parent)
    , m_colours(colours)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setMaximumSize(600, 700);
    resize(480, 560);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 8);
    // Needs the layout set just above, since setContent() fetches it through layout(). The footer
    // is added afterwards and so ends up under the page.
    setContent(c);

    auto *footer = new QHBoxLayout;
    footer->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Cerrar"), this);
    close->setAccessibleName(QStringLiteral("Cerrar"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(close);
    footer->addSpacing(12);
    v->addLayout(footer);
}

// Works for the first answer and for later ones. The new page is complete before the old one
// leaves, and replaceWidget() keeps the slot and its stretch, so the footer stays where it is.
void WhoisDialog::setContent(const WhoisView::Content &c)
{
    setWindowTitle(QStringLiteral("WHOIS de %1").arg(c.nick));
    setAccessibleName(QStringLiteral("Información WHOIS de %1").arg(c.nick));
    // Must come before buildPage(), which appends. Otherwise the texts of the previous answer
    // would remain in front of the new ones.
    m_texts.clear();
    QWidget *page = buildPage(c);
    // The cast holds because the constructor installs a QVBoxLayout and nothing here swaps it.
    auto *v = static_cast<QVBoxLayout *>(layout());
    if (m_page) {
        // The layout hands back the old page's item: ours to free.
        delete v->replaceWidget(m_page, page);
        // replaceWidget() only takes the page out of the layout; the widget is still a child of
        // the dialog. Deleting it frees its labels and header button too, so no pointer into an
        // old page may be kept across setContent().
        delete m_page;
    } else {
        v->insertWidget(0, page, 1);
    }
    m_page = page;
}

// Returns a page parented to the dialog but not yet in its layout; setContent() places it. A
// header stays fixed at the top and the rest scrolls.
QWidget *WhoisDialog::buildPage(const WhoisView::Content &c)
{
    const ChatColours &colours = m_colours;
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    // Header.
    auto *header = new QFrame(page);
    header->setObjectName(QStringLiteral("whoisHeader"));
    header->setStyleSheet(QStringLiteral("#whoisHeader { background: %1; }")
                              .arg(css(ChatColours::withAlpha(colours.primary, 0.10))));
    auto *hh = new QHBoxLayout(header);
    QLabel *avatar =
        plainLabel(c.isRobot ? QStringLiteral("🤖") : QStringLiteral("👤"), header, 18);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(48, 48);
    // A radius of 24 is half of the 48 pixel side, which makes the square label a circle.
    avatar->setStyleSheet(QStringLiteral("background: %1; border-radius: 24px; color: white;")
                              .arg((c.isRobot ? kOrange : colours.primary).name()));
    avatar->setAccessibleName(c.isRobot ? QStringLiteral("Robot") : QStringLiteral("Persona"));
    hh->addWidget(avatar);
    auto *names = new QVBoxLayout;
    const QString title = c.nick + (c.isRobot ? QStringLiteral(" 🤖") : QString());
    names->addWidget(plainLabel(title, header, 15, true));
    m_texts.append(title);
    // The real name is optional, and without it the header has only the nick line.
    if (c.realname) {
        names->addWidget(plainLabel(*c.realname, header, 11));
        m_texts.append(*c.realname);
    }
    hh->addLayout(names, 1);
    auto *closeIcon = new QToolButton(header);
    closeIcon->setText(QStringLiteral("✕"));
    closeIcon->setToolTip(QStringLiteral("Cerrar"));
    closeIcon->setAccessibleName(QStringLiteral("Cerrar"));
    connect(closeIcon, &QToolButton::clicked, this, &QDialog::accept);
    hh->addWidget(closeIcon, 0, Qt::AlignTop);
    v->addWidget(header);

    // Body.
    auto *scroll = new QScrollArea(page);
    // Lets the body follow the width of the scroll area, so that long values wrap and the channel
    // tags flow again when the dialog is resized.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *bv = new QVBoxLayout(body);
    bv->setContentsMargins(16, 12, 16, 12);
    for (const WhoisView::Section &s : c.sections) {
        bv->addWidget(plainLabel(s.title, body, 12, true));
        m_texts.append(s.title);
        // Each section has its own grid: icon, label, value. The shared minimum of 140 for the
        // label column helps the values line up between sections, and the value column takes the
        // spare width.
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(8);
        grid->setColumnMinimumWidth(1, 140);
        grid->setColumnStretch(2, 1);
        int r = 0;
        for (const WhoisView::Row &row : s.rows) {
            QLabel *icon = plainLabel(row.icon, body);
            icon->setForegroundRole(QPalette::PlaceholderText);
            grid->addWidget(icon, r, 0, Qt::AlignTop);
            QLabel *label = plainLabel(row.label + u':', body);
            QFont lf = label->font();
            lf.setWeight(QFont::Medium);
            label->setFont(lf);
            grid->addWidget(label, r, 1, Qt::AlignTop);
            QLabel *value = plainLabel(row.value, body);
            value->setWordWrap(true);
            // Other tones keep the default text colour.
            if (row.tone == WhoisView::Tone::good)
                value->setStyleSheet(QStringLiteral("color: %1;").arg(kGreen.name()));
            else if (row.tone == WhoisView::Tone::warning)
                value->setStyleSheet(QStringLiteral("color: %1;").arg(kOrange.name()));
            value->setAccessibleName(AccessibleValues::name(row.label, row.value));
            grid->addWidget(value, r, 2);
            m_texts.append(row.label + QStringLiteral(": ") + row.value);
            ++r;
        }
        bv->addLayout(grid);
        bv->addSpacing(12);
    }
    if (c.isOfficialRobot) {
        bv->addWidget(card(QStringLiteral("🤖"),
                           QStringLiteral("Robot Oficial del Canal Parlanet"),
                           QStringLiteral("Bot oficial de la red Parlanet que gestiona el canal "
                                          "#parlanet"),
                           kGold, body));
        m_texts.append(QStringLiteral("Robot Oficial del Canal Parlanet"));
        bv->addSpacing(12);
    }
    // Independent of the robot card above: a nick that is both gets both cards.
    if (c.isOperator) {
        bv->addWidget(card(QStringLiteral("🛡"), QStringLiteral("Staff / Operador IRC"),
                           c.operatorText, kOrange, body));
        m_texts.append(QStringLiteral("Staff / Operador IRC"));
        if (c.operatorText)
            m_texts.append(*c.operatorText);
        bv->addSpacing(12);
    }
    // No channels means no heading either. With three channels the heading reads "Canales (3)".
    if (!c.channels.isEmpty()) {
        const QString t = QStringLiteral("Canales (%1)").arg(c.channels.size());
        bv->addWidget(plainLabel(t, body, 12, true));
        m_texts.append(t);
        auto *tags = new FlowLayout(8, 8);
        for (const QString &ch : c.channels) {
            QLabel *tag = plainLabel(ch, body, 9.5);
            tag->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 8px;"
                                              " padding: 2px 8px;")
                                   .arg(colours.primary.name()));
            tags->addWidget(tag);
            m_texts.append(ch);
        }
        bv->addLayout(tags);
    }
    // Takes up the spare height, so a short answer stays at the top instead of spreading out.
    bv->addStretch(1);
    scroll->setWidget(body);
    v->addWidget(scroll, 1);

    return page;
}
