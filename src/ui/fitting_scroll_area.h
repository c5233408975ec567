#pragma once

#include <QScrollArea>
#include <functional>

// A scroll area that asks for its content's whole height at its present width and, when room
// is short, keeps a useful height and scrolls the rest: a column's layout never squeezes the
// content's controls onto each other.
//
//   auto *scroll = new FittingScrollArea(160, parent);
//   scroll->setContent(content);
class FittingScrollArea : public QScrollArea
{
public:
    // `usefulHeight`: the least height kept while the content needs more.
    explicit FittingScrollArea(int usefulHeight, QWidget *parent = nullptr);

    // The scrolled widget; it keeps showing what is behind it (setWidget alone would make it
    // paint its own background).
    void setContent(QWidget *content);

    // The widget whose height is asked for; the scrolled widget itself unless set (a stack
    // names its shown page).
    void setMeasured(std::function<QWidget *()> measured) { m_measured = std::move(measured); }
    // A short window may ask for less.
    void setUsefulHeight(int usefulHeight);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_usefulHeight;
    std::function<QWidget *()> m_measured;
};
