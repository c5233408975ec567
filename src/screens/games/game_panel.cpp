/*
 * Shows the open channel's trivia, hangman or dice throw as a card whose controls are built on
 * first need. Service changes, a one-second tick, an expiry timer, the collapse button and a
 * channel change lead to refresh(), which reads the record afresh, then hides the card or fills
 * the header and hands the record to one of three show methods. Clicks on answers and letters go
 * the other way: they send an action for m_channel to the service, and the widgets change on a
 * later refresh. The build and show methods share the stack's page order and the "fullText"
 * property of the option buttons.
 */
#include "screens/games/game_panel.h"

#include "state/games/game_service.h"
#include "state/games/game_view.h"
#include "ui/fitting_scroll_area.h"
#include "ui/theme.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace {

// Holds for a dice card and for the line about a throw made during another game. Both count as
// expired once their age reaches this value, not just past it.
constexpr qint64 kDiceShownMs = 10'000;
constexpr int kMinBodyHeight = 160;
// In a window this short the card keeps less, so the composer under the messages keeps its
// height; the game scrolls inside the card.
constexpr int kShortWindowHeight = 600;
constexpr int kShortWindowBodyHeight = 64;
const QString kOffline = QStringLiteral("Sin conexión con el canal: espera a volver a entrar");
const QColor kRight(0x2e, 0x7d, 0x32);

// PlainText matters because a QLabel otherwise guesses the format, and text from a game that looks
// like markup would be rendered as such.
QLabel *plainLabel(QWidget *parent, const QString &name, const QString &accessible)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setAccessibleName(accessible);
    return l;
}

// A stack asks every page for its height, so a finished trivia's one line would get the letter
// pad's height and sit out of sight in the card: here only the page shown counts.
class ShownPageStack : public QStackedWidget
{
public:
    using QStackedWidget::QStackedWidget;
    // A page that wraps is asked with the real width, so its extra rows count; a page without
    // height-for-width gives the height of its size hint.
    int heightForWidth(int width) const override
    {
        QWidget *page = currentWidget();
        if (!page)
            return QStackedWidget::heightForWidth(width);
        return page->hasHeightForWidth() ? page->heightForWidth(width) : page->sizeHint().height();
    }
    QSize sizeHint() const override
    {
        QWidget *page = currentWidget();
        return page ? page->sizeHint() : QStackedWidget::sizeHint();
    }
};

} // namespace

// The gallows, with as many parts of the figure as wrong guesses.
class GallowsView : public QWidget
{
public:
    explicit GallowsView(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(90, 110);
        setAccessibleName(QStringLiteral("Horca"));
    }
    // Called on each refresh of a hangman game, so an unchanged count returns early and costs no
    // repaint.
    void setWrong(int wrong)
    {
        if (wrong == m_wrong)
            return;
        m_wrong = wrong;
        setAccessibleDescription(QStringLiteral("%1 fallos de 6").arg(wrong));
        update();
    }
    int wrong() const { return m_wrong; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::WindowText), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(10, 104, 60, 104); // base
        p.drawLine(22, 104, 22, 8);   // pole
        p.drawLine(22, 8, 64, 8);     // beam
        p.drawLine(64, 8, 64, 22);    // rope
        // The tests are cumulative: with 3 wrong guesses the first three draw head, body and one
        // arm, and the rest are skipped. Counts above 6 add nothing more.
        if (m_wrong >= 1)
            p.drawEllipse(QPointF(64, 31), 9, 9);
        if (m_wrong >= 2)
            p.drawLine(64, 40, 64, 70);
        if (m_wrong >= 3)
            p.drawLine(64, 48, 50, 60);
        if (m_wrong >= 4)
            p.drawLine(64, 48, 78, 60);
        if (m_wrong >= 5)
            p.drawLine(64, 70, 52, 90);
        if (m_wrong >= 6)
            p.drawLine(64, 70, 76, 90);
    }

private:
    // Starts at -1, a count no game begins with, so a first setWrong(0) still gets past the
    // equality test and sets the accessible description.
    int m_wrong = -1;
};

// The faces of a throw; each spins one full turn back to rest when a new throw shows.
// Square letter keys that wrap onto as many rows as the width needs.
class LetterKeyPad : public QWidget
{
public:
    static constexpr int kKey = 28;
    static constexpr int kGap = 2;

    explicit LetterKeyPad(QWidget *parent)
        : QWidget(parent)
    {
        // Layouts consult heightForWidth() only when the size policy carries this flag, so
        // overriding the two virtuals alone would not be enough.
        QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
        p.setHeightForWidth(true);
        setSizePolicy(p);
    }

    // Takes the key as a child but gives it no position; that happens in resizeEvent(), so keys
    // are to be added before the pad is laid out.
    void add(QToolButton *key)
    {
        key->setParent(this);
        key->setFixedSize(kKey, kKey);
        m_keys << key;
        updateGeometry();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Rounds the division up, so a part-filled last row counts: 27 keys in 14 columns give (27
        // + 13) / 14 = 2 rows, and 2 * 30 - 2 = 58 pixels of height.
        const int rows = (int(m_keys.size()) + columns(width) - 1) / columns(width);
        return rows * (kKey + kGap) - kGap;
    }
    QSize sizeHint() const override
    {
        // The preferred width holds 14 keys in a row: 14 * 30 - 2 = 418 pixels.
        const int w = 14 * (kKey + kGap) - kGap;
        return {w, heightForWidth(w)};
    }
    QSize minimumSizeHint() const override { return {kKey, kKey}; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int cols = columns(width());
        for (int i = 0; i < m_keys.size(); ++i)
            m_keys.at(i)->move((i % cols) * (kKey + kGap), (i / cols) * (kKey + kGap));
    }

private:
    // The last key in a row needs no gap after it, hence the added kGap: width 118 gives 120 / 30
    // = 4 columns, width 117 gives 3. At least 1 is returned, because callers divide by the
    // result.
    static int columns(int width) { return std::max(1, (width + kGap) / (kKey + kGap)); }

    QList<QToolButton *> m_keys;
};

// Draws a row of dice faces as text and turns each about its own centre while m_spin runs from 360
// degrees down to 0. The owner decides through setFaces() whether a set of faces is worth a spin.
class DiceFacesView : public QWidget
{
public:
    explicit DiceFacesView(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("diceFaces"));
        setAccessibleName(QStringLiteral("Dados"));
        QFont big = font();
        big.setPointSizeF(big.pointSizeF() * 2.6);
        setFont(big);
        m_spin.setStartValue(360.0);
        m_spin.setEndValue(0.0);
        m_spin.setDuration(600);
        m_spin.setEasingCurve(QEasingCurve::OutCubic);
        // The animation holds only the angle; each new value just asks for a repaint, and
        // paintEvent() reads the angle back.
        connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    void setFaces(const QStringList &faces, bool spin)
    {
        m_faces = faces;
        setAccessibleDescription(faces.join(u' '));
        updateGeometry();
        if (spin) {
            // start() does nothing on a running animation, so without the stop() a throw arriving
            // during a spin would not begin its own full turn.
            m_spin.stop();
            m_spin.start();
        }
        update();
    }
    QString text() const { return m_faces.join(u' '); }
    bool spinning() const { return m_spin.state() == QAbstractAnimation::Running; }
    QSize sizeHint() const override
    {
        const int cell = fontMetrics().height() + 6;
        // Keeps room for one cell even with no faces, so the view does not shrink to zero width.
        return {cell * int(std::max<qsizetype>(1, m_faces.size())), cell};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(palette().color(QPalette::WindowText));
        // The layout may make the view taller than one face: faces keep their own size, in
        // a row centred in the view.
        const int cell = fontMetrics().height() + 6;
        // With a width of 300, cells of 40 and two faces, left is (300 - 80) / 2 = 110, which puts
        // the face centres at 130 and 170.
        const double left = (width() - cell * double(m_faces.size())) / 2.0;
        const double angle =
            m_spin.state() == QAbstractAnimation::Running ? m_spin.currentValue().toDouble() : 0.0;
        for (int i = 0; i < m_faces.size(); ++i) {
            p.save();
            // The origin moves to the face's centre before the rotation, so the face turns in
            // place; save() and restore() keep one face's transform from adding to the next.
            p.translate(left + i * cell + cell / 2.0, height() / 2.0);
            p.rotate(angle);
            p.drawText(QRectF(-cell / 2.0, -cell / 2.0, cell, cell), Qt::AlignCenter,
                       m_faces.at(i));
            p.restore();
        }
    }

private:
    QStringList m_faces;
    QVariantAnimation m_spin;
};

// Joins the characters with single spaces, and showDice() splits on that same space, so the
// separator must change in both places. Values outside 1 to 6 are clamped before indexing: 0 gives
// the face for 1 and 9 the face for 6.
QString diceFaces(const QList<int> &values)
{
    static const QStringList faces{QStringLiteral("⚀"), QStringLiteral("⚁"), QStringLiteral("⚂"),
                                   QStringLiteral("⚃"), QStringLiteral("⚄"), QStringLiteral("⚅")};
    QStringList out;
    for (int v : values)
        out << faces.at(std::clamp(v, 1, 6) - 1);
    return out.join(u' ');
}

// Sets up only the frame, the timers and the connections; the card's controls stay null until
// refresh() calls build(). Methods that can run earlier have to check for that.
GamePanel::GamePanel(GameService &games, QWidget *parent)
    : QFrame(parent)
    , m_games(games)
{
    setObjectName(QStringLiteral("gamePanel"));
    setAccessibleName(QStringLiteral("Partida del canal"));
    setStyleSheet(QStringLiteral("#gamePanel { border: 1px solid %1; border-radius: 12px; }")
                      .arg(UiTheme::css(UiTheme::divider())));
    m_expiry.setSingleShot(true);
    connect(&m_expiry, &QTimer::timeout, this, &GamePanel::refresh);
    // The trivia countdown moves without any message arriving.
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &GamePanel::refresh);
    connect(&m_games, &GameService::changed, this, &GamePanel::refresh);
    hide();
}

// Most channels never see a game: the card's controls are made when the first one shows.
void GamePanel::build()
{
    // refresh() takes a non-null m_title as the sign that the whole card is built, so build() must
    // run once and create everything in one go.
    m_title = plainLabel(this, QStringLiteral("gameTitle"), QStringLiteral("Juego"));
    m_host = plainLabel(this, QStringLiteral("gameHost"), QStringLiteral("Quién lo dirige"));
    m_stop = new QPushButton(QStringLiteral("Terminar"), this);
    m_collapse = new QToolButton(this);
    m_close = new QToolButton(this);
    m_body = new ShownPageStack(this);
    m_throwLine = plainLabel(this, QStringLiteral("gameThrow"), QStringLiteral("Última tirada"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    QFont small = m_host->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_host->setFont(small);
    // An ignored width lets a long host line be squeezed by the layout instead of widening the
    // card; the stretch in the header then gives it the room left over.
    m_host->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_stop->setObjectName(QStringLiteral("gameStop"));
    m_stop->setFlat(true);
    m_stop->setAccessibleName(QStringLiteral("Terminar mi partida"));
    // m_channel is read when the button is clicked, not when it is connected, so the same button
    // serves whichever channel is open.
    connect(m_stop, &QPushButton::clicked, this, [this] { m_games.stopGame(m_channel); });
    m_collapse->setObjectName(QStringLiteral("gameCollapse"));
    m_collapse->setAutoRaise(true);
    // The collapsed state belongs to the panel, not to a channel or game, so it stays as it is
    // when either changes.
    connect(m_collapse, &QToolButton::clicked, this, [this] {
        m_collapsed = !m_collapsed;
        refresh();
    });
    m_close->setObjectName(QStringLiteral("gameClose"));
    m_close->setText(QStringLiteral("✕"));
    m_close->setToolTip(QStringLiteral("Cerrar"));
    m_close->setAccessibleName(QStringLiteral("Cerrar partida"));
    m_close->setAutoRaise(true);
    connect(m_close, &QToolButton::clicked, this, [this] { m_games.dismiss(m_channel); });

    auto *header = new QHBoxLayout;
    header->addWidget(m_title);
    header->addWidget(m_host, 1);
    header->addWidget(m_stop);
    header->addWidget(m_collapse);
    header->addWidget(m_close);

    auto *trivia = new QWidget(m_body);
    buildTrivia(trivia);
    auto *hangman = new QWidget(m_body);
    buildHangman(hangman);
    auto *dice = new QWidget(m_body);
    m_faces = new DiceFacesView(dice);
    m_sum = plainLabel(dice, QStringLiteral("diceSum"), QStringLiteral("Suma de los dados"));
    QFont sumFont = m_sum->font();
    sumFont.setBold(true);
    sumFont.setPointSizeF(sumFont.pointSizeF() * 1.6);
    m_sum->setFont(sumFont);
    auto *diceRow = new QHBoxLayout(dice);
    diceRow->setContentsMargins(0, 0, 0, 0);
    diceRow->addStretch(1);
    diceRow->addWidget(m_faces);
    diceRow->addWidget(m_sum);
    diceRow->addStretch(1);
    // The order fixes the page indices: trivia 0, hangman 1, dice 2. The show methods and
    // facesText() use these numbers directly, so a new page belongs at the end.
    m_body->addWidget(trivia);
    m_body->addWidget(hangman);
    m_body->addWidget(dice);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 8, 8);
    column->addLayout(header);
    // Short of room the game scrolls inside the card rather than squashing its controls; it
    // asks for the shown page's height (the letter keys wrap).
    auto *scroll = new FittingScrollArea(kMinBodyHeight, this);
    scroll->setObjectName(QStringLiteral("gameScroll"));
    // The page is looked up at each call, so the scroll area measures the one shown now rather
    // than the one current at build time.
    scroll->setMeasured([body = m_body] { return body->currentWidget(); });
    scroll->setContent(m_body);
    m_scroll = scroll;
    column->addWidget(scroll);
    // Sits outside the scroll area so a throw stays in sight while the game scrolls; for that
    // reason refresh() has to hide it separately when the card is collapsed.
    column->addWidget(m_throwLine);
}

// Creates four option buttons whatever the question holds; showTrivia() hides those without an
// option. Their texts are set there too, so here they have only names, positions and click
// handlers.
void GamePanel::buildTrivia(QWidget *page)
{
    m_question = plainLabel(page, QStringLiteral("triviaHeading"), QStringLiteral("Pregunta"));
    m_question->setWordWrap(true);
    QFont bold = m_question->font();
    bold.setBold(true);
    m_question->setFont(bold);
    m_countdown =
        plainLabel(page, QStringLiteral("triviaCountdown"), QStringLiteral("Tiempo restante"));
    auto *top = new QHBoxLayout;
    top->addWidget(m_question, 1);
    top->addWidget(m_countdown, 0, Qt::AlignTop);
    auto *options = new QGridLayout;
    static const QStringList letters{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                     QStringLiteral("D")};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QPushButton(page);
        b->setObjectName(QStringLiteral("triviaOption%1").arg(i));
        b->setAccessibleName(QStringLiteral("Respuesta ") + letters.at(i));
        // Sends the zero-based position, not the letter: option C goes out as 2. The handler makes
        // no check of its own, since showTrivia() disables the button when an answer is not
        // accepted.
        connect(b, &QPushButton::clicked, this, [this, i] {
            m_games.sendAction(m_channel, {{QStringLiteral("a"), QStringLiteral("ans")},
                                           {QStringLiteral("i"), i}});
        });
        // The width comes from the card, never from the text, which is cut to fit it.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The filter lets eventFilter() cut the text again whenever the layout changes the
        // button's width.
        b->installEventFilter(this);
        // Fills two columns row by row: options 0 and 1 on top, 2 and 3 below.
        options->addWidget(b, i / 2, i % 2);
        m_options << b;
    }
    m_triviaStatus = plainLabel(page, QStringLiteral("triviaStatus"), QStringLiteral("Estado"));
    m_scores = plainLabel(page, QStringLiteral("triviaScores"), QStringLiteral("Puntuaciones"));
    m_scores->setWordWrap(true);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(top);
    column->addLayout(options);
    column->addWidget(m_triviaStatus);
    column->addWidget(m_scores);
}

// Makes one key per letter of hangmanKeyboard() and keeps them in m_letters, where showHangman()
// recolours and disables them. The word, status and keys stack to the right of the gallows.
void GamePanel::buildHangman(QWidget *page)
{
    m_gallows = new GallowsView(page);
    m_word = plainLabel(page, QStringLiteral("hangmanWord"), QStringLiteral("Palabra"));
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSizeF(m_word->font().pointSizeF() * 1.8);
    mono.setBold(true);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    m_word->setFont(mono);
    m_hangStatus = plainLabel(page, QStringLiteral("hangmanStatus"), QStringLiteral("Estado"));
    m_hangStatus->setWordWrap(true);
    // A long word wraps between its letters rather than running out of a narrow panel.
    m_word->setWordWrap(true);
    auto *keys = new LetterKeyPad(page);
    const QStringList &letters = hangmanKeyboard();
    for (int i = 0; i < letters.size(); ++i) {
        const QString letter = letters.at(i);
        auto *b = new QToolButton(page);
        b->setObjectName(QStringLiteral("letter_") + letter);
        b->setText(letter);
        b->setAccessibleName(QStringLiteral("Letra ") + letter);
        // Only the letter sent is lowercased. The key keeps its text as given, because
        // showHangman() looks that text up among the hits and misses.
        connect(b, &QToolButton::clicked, this, [this, letter] {
            m_games.sendAction(m_channel, {{QStringLiteral("a"), QStringLiteral("g")},
                                           {QStringLiteral("c"), letter.toLower()}});
        });
        keys->add(b);
        m_letters << b;
    }
    auto *right = new QVBoxLayout;
    right->addWidget(m_word);
    right->addWidget(m_hangStatus);
    right->addWidget(keys);
    right->addStretch(1);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_gallows, 0, Qt::AlignTop);
    row->addLayout(right, 1);
}

void GamePanel::setChannel(const QString &channel)
{
    m_channel = channel;
    refresh();
}

// Returns text only when the dice page is really on show: empty if the card is hidden or
// collapsed, another game is up, or build() has not run.
QString GamePanel::facesText() const
{
    return isVisible() && m_body && m_body->currentIndex() == 2 && m_body->isVisible()
               ? m_faces->text()
               : QString();
}

bool GamePanel::diceSpinning() const
{
    return m_faces && m_faces->spinning();
}

QString GamePanel::sumText() const
{
    // facesText() goes first on purpose: a non-empty result means the card is built, so m_sum can
    // then be read without a null check.
    return facesText().isEmpty() || !m_sum->isVisible() ? QString() : m_sum->text();
}

// Safe to call at any time and as often as needed, since it works everything out again from the
// service's record. It hides the card for a missing record or an old throw; otherwise it builds on
// first use, fills the header, shows one page and arms the expiry timer.
void GamePanel::refresh()
{
    // Cancels the deadline of the previous record; it is armed again below only if something on
    // the card still has to expire.
    m_expiry.stop();
    // Only names starting with '#' are looked up, so the card stays hidden for an empty name or
    // any other kind of conversation.
    const std::optional<GameRecord> record =
        m_channel.startsWith(u'#') ? m_games.visibleGame(m_channel) : std::nullopt;
    // Any kind other than these two is treated as a dice throw, here and in the choice of page
    // below.
    const bool dice =
        record && record->kind != QLatin1String("trivia") && record->kind != QLatin1String("hang");
    const qint64 age = record ? record->receivedAt.msecsTo(m_games.now()) : 0;
    if (!record || (dice && age >= kDiceShownMs)) {
        m_tick.stop();
        hide();
        return;
    }
    if (!m_title)
        build();
    // Starting a running QTimer restarts its interval, so without this test frequent service
    // changes could keep putting the tick off.
    if (!m_tick.isActive())
        m_tick.start();
    const bool ended = GameService::isEnded(*record);
    m_title->setText(gameTitle(record->kind));
    m_host->setText(gameHostLine(*record));
    // Stop and close exclude each other: the first needs a running game hosted here, the second an
    // ended one.
    m_stop->setVisible(m_games.isHosting(m_channel) && !ended);
    m_collapse->setText(m_collapsed ? QStringLiteral("▾") : QStringLiteral("▴"));
    m_collapse->setToolTip(m_collapsed ? QStringLiteral("Mostrar") : QStringLiteral("Minimizar"));
    m_collapse->setAccessibleName(m_collapse->toolTip());
    m_close->setVisible(ended);
    m_scroll->setVisible(!m_collapsed);
    if (record->kind == QLatin1String("trivia"))
        showTrivia(*record);
    else if (record->kind == QLatin1String("hang"))
        showHangman(*record);
    else
        showDice(*record);
    // A throw during a game shows below it for a while; the game keeps the card.
    const std::optional<GameRecord> toss = dice ? std::nullopt : m_games.lastThrow(m_channel);
    // Having no throw counts as age kDiceShownMs, that is, just expired, so the tests below need
    // no separate case for it and *toss is read only when a throw exists.
    const qint64 tossAge = toss ? toss->receivedAt.msecsTo(m_games.now()) : kDiceShownMs;
    m_throwLine->setVisible(!m_collapsed && tossAge < kDiceShownMs);
    if (tossAge < kDiceShownMs)
        m_throwLine->setText(throwLine(*toss));
    // Takes the nearer deadline. A dice card 3000 ms old gives 7000; a trivia game with a throw
    // 4000 ms old gives 6000. With neither, the timer is not started.
    const qint64 left = std::min(dice ? kDiceShownMs - age : kDiceShownMs,
                                 tossAge < kDiceShownMs ? kDiceShownMs - tossAge : kDiceShownMs);
    if (dice || tossAge < kDiceShownMs)
        m_expiry.start(int(left));
    // Only the page shown counts for the card's size; short of room it keeps enough height
    // for the question and its options, and scrolls the rest.
    for (int i = 0; i < m_body->count(); ++i) {
        QWidget *page = m_body->widget(i);
        const QSizePolicy::Policy p =
            i == m_body->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        page->setSizePolicy(p, p);
    }
    m_scroll->updateGeometry();
    show();
    // Repeated on every refresh because the panel may since have moved to another top-level
    // window.
    fitToWindow();
}

QString GamePanel::throwLine(const GameRecord &toss)
{
    QList<int> values;
    int sum = 0;
    // Missing or non-array "vals" reads as an empty array, so the loop is skipped. The sum clamps
    // as diceFaces() does, so it matches the faces drawn: 3 and 5 give "⚂ ⚄ = 8".
    for (const QJsonValue &v : toss.state.value(QStringLiteral("vals")).toArray()) {
        values << v.toInt();
        sum += std::clamp(v.toInt(), 1, 6);
    }
    // Both texts go into one arg() call; with chained calls a "%2" inside the host's name would be
    // taken for a placeholder.
    QString text = QStringLiteral("🎲 %1: %2").arg(toss.host, diceFaces(values));
    if (values.size() >= 2)
        text += QStringLiteral(" = %1").arg(sum);
    return text;
}

void GamePanel::showTrivia(const GameRecord &record)
{
    m_body->setCurrentIndex(0);
    // The view is computed from the service's clock on each call, which is how the one-second tick
    // moves the countdown.
    const TriviaView v =
        triviaView(record.state, m_games.now().toMSecsSinceEpoch(), m_games.hasAnswered(record));
    const bool online = m_games.canPlay(m_channel);
    m_question->setText(v.heading);
    // A negative secondsLeft means there is no countdown to show; from 5 down to 0 it takes the
    // error colour.
    m_countdown->setVisible(v.secondsLeft >= 0);
    m_countdown->setText(QStringLiteral("⏱ %1 s").arg(v.secondsLeft));
    m_countdown->setStyleSheet(v.secondsLeft >= 0 && v.secondsLeft <= 5
                                   ? QStringLiteral("color: %1;").arg(UiTheme::error().name())
                                   : QString());
    static const QStringList letters{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                     QStringLiteral("D")};
    for (int i = 0; i < m_options.size(); ++i) {
        QPushButton *b = m_options.at(i);
        b->setVisible(!v.ended && i < v.options.size());
        // The button is already hidden, and going on would index v.options past its end.
        if (i >= v.options.size())
            continue;
        // Keeps the uncut text on the button, since its visible text may be shortened and could
        // not be grown back when the card widens.
        b->setProperty("fullText", QStringLiteral("%1)  %2").arg(letters.at(i), v.options.at(i)));
        elideOption(b);
        // A spent attempt or a decided round says why the answers no longer take a click.
        QString why;
        // The first reason that applies wins: being offline hides the other two, and a decided
        // round is named before a spent answer.
        if (!online)
            why = kOffline;
        else if (v.rightIndex >= 0)
            why = QStringLiteral("La ronda ya está decidida");
        else if (!v.optionsEnabled)
            why = QStringLiteral("Ya has respondido en esta ronda");
        b->setToolTip(why.isEmpty() ? v.options.at(i) : v.options.at(i) + u'\n' + why);
        b->setAccessibleDescription(v.options.at(i));
        b->setEnabled(v.optionsEnabled && online);
        // An unmatched button gets an empty style sheet, which clears the green left from the
        // previous round.
        b->setStyleSheet(
            i == v.rightIndex
                ? QStringLiteral("QPushButton { background: %1; color: white; }").arg(kRight.name())
                : QString());
    }
    m_triviaStatus->setVisible(!v.ended);
    m_triviaStatus->setText(v.status);
    m_scores->setVisible(!v.ended);
    m_scores->setText(QStringLiteral("🏆 ") + v.scores);
}

// Gives the scroll area its height allowance from the window's height: 599 gives 64, 600 gives
// 160. It also moves the event filter when the top-level window changes, so that only the current
// one is watched.
void GamePanel::fitToWindow()
{
    if (!m_scroll)
        return;
    if (QWidget *w = window(); w != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = w;
        w->installEventFilter(this);
    }
    m_scroll->setUsefulHeight(window()->height() < kShortWindowHeight ? kShortWindowBodyHeight
                                                                      : kMinBodyHeight);
}

// Watches two kinds of object, the window and the option buttons, and only for resizes. It passes
// every event on to the base class, so nothing is swallowed.
bool GamePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize) {
        fitToWindow();
        return QFrame::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Resize) {
        if (auto *b = qobject_cast<QPushButton *>(watched); b && m_options.contains(b))
            elideOption(b);
    }
    return QFrame::eventFilter(watched, event);
}

void GamePanel::elideOption(QPushButton *b)
{
    // Cut to the width the button has now, so a narrow card shows "…" instead of clipping.
    const int room = std::max(24, b->width() - 2 * b->fontMetrics().horizontalAdvance(u'M'));
    b->setText(b->fontMetrics()
                   .elidedText(b->property("fullText").toString(), Qt::ElideRight, room)
                   .replace(u'&', QStringLiteral("&&")));
}

void GamePanel::showHangman(const GameRecord &record)
{
    m_body->setCurrentIndex(1);
    const HangmanView v = hangmanView(record.state);
    const bool online = m_games.canPlay(m_channel);
    m_gallows->setWrong(v.wrong);
    m_word->setText(v.word);
    // Set on every call, so the error colour of a lost game is cleared when the next one starts.
    m_word->setStyleSheet(v.lost ? QStringLiteral("color: %1;").arg(UiTheme::error().name())
                                 : QString());
    m_hangStatus->setText(v.status);
    for (QToolButton *b : std::as_const(m_letters)) {
        const QString letter = b->text();
        const bool hit = v.hits.contains(letter);
        const bool miss = v.misses.contains(letter);
        b->setVisible(!v.ended);
        b->setEnabled(!hit && !miss && online);
        // A tried letter says so even when offline, as reconnecting would not make it available
        // again.
        b->setToolTip(hit || miss ? QStringLiteral("Esta letra ya se ha probado")
                      : online    ? QString()
                                  : kOffline);
        b->setStyleSheet(hit    ? QStringLiteral("color: %1;").arg(kRight.name())
                         : miss ? QStringLiteral("color: %1;").arg(UiTheme::error().name())
                                : QString());
    }
}

void GamePanel::showDice(const GameRecord &record)
{
    m_body->setCurrentIndex(2);
    QList<int> values;
    int sum = 0;
    for (const QJsonValue &v : record.state.value(QStringLiteral("vals")).toArray()) {
        values << v.toInt();
        sum += std::clamp(v.toInt(), 1, 6);
    }
    // refresh() comes here about once a second for the same throw; comparing ids makes only a new
    // one spin. Just the last id is kept, so an earlier throw shown again after another counts as
    // fresh.
    const bool fresh = record.id != m_shownThrow;
    m_shownThrow = record.id;
    m_faces->setFaces(diceFaces(values).split(u' '), fresh);
    if (fresh)
        ++m_spins;
    m_sum->setText(QStringLiteral("= %1").arg(sum));
    // One die needs no total, so the label is hidden, and sumText() then returns an empty string.
    m_sum->setVisible(values.size() >= 2);
}
