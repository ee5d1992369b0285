#pragma once

#include <QSize>

class DevContainer;
class QAbstractButton;
class QRect;
class QScrollArea;
class QWidget;

// What the System block and the workplace views share: two arrow buttons
// that scroll the container, and the sizes the workplace-views layout reads.
// Until it is set up, an item reports itself hidden, sized (-1, -1).
class TerminalsViewItem {
public:
    // Pixels one arrow press scrolls, in picture cells at the picture zoom.
    static constexpr int kScrollCells = 6;

    // The arrow and menu pictures of a view's buttons. They are given here
    // rather than in the forms: a form reads its pictures anew for every
    // view.
    static void setButtonIcons(QAbstractButton* upButton, QAbstractButton* downButton, QAbstractButton* menuButton);
    void setupScrolling(DevContainer* container, QScrollArea* scrollArea, QWidget* view, QAbstractButton* upButton,
                        QAbstractButton* downButton);
    void updateScrollButtons();
    void scrollUp();
    void scrollDown();

    bool isHidden() const;
    // The view's outer sizes for its content's minimum and maximum sizes.
    QSize minimumSize() const;
    QSize maximumSize() const;
    QSize preferredSize() const;
    void setGeometry(const QRect& rect);
    // Extra room on both sides of the pictures.
    void setExtraMargin(int margin);

    DevContainer* itemContainer() const { return container; }

private:
    bool isSetUp() const;
    QSize viewSizeFor(const QSize& containerSize) const;
    QSize chrome() const;
    void scrollBy(int pixels);

    DevContainer* container = nullptr;
    QWidget* view = nullptr;
    QScrollArea* scrollArea = nullptr;
    QAbstractButton* upButton = nullptr;
    QAbstractButton* downButton = nullptr;
    int savedLeftMargin = 0;
    int savedRightMargin = 0;
    int extraMargin = 0;
};
