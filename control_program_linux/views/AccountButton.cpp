#include "views/AccountButton.h"

#include "foundation/widgets/SomeGuiUtils.h"

#include <QEvent>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

// The most the whole account takes of the header, in pixels.
constexpr int kWidestAccountText = 160;
// What an account keeps however narrow the header, in average characters:
// a short account shows whole, a long one keeps its beginning and end.
constexpr int kLeastAccountCharacters = 10;

const QString kEllipsis = QString(QChar(0x2026));

}  // namespace

AccountButton::AccountButton(QWidget* parent) : QPushButton(parent) {}

void AccountButton::setAccount(const QString& account) {
    account_ = SomeGuiUtils::oneLine(account);
    elide();
    updateGeometry();
}

QSize AccountButton::sizeForText(int textWidth) const {
    QStyleOptionButton option;
    initStyleOption(&option);
    // A style may widen any button with a text to a width of its own; this
    // one is to be as narrow as its text.
    option.text.clear();
    QSize contents(textWidth, fontMetrics().height());
    if (!icon().isNull()) {
        contents.rwidth() += iconSize().width() + 4;
        contents.setHeight(std::max(contents.height(), iconSize().height()));
    }
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, this);
}

QSize AccountButton::sizeHint() const {
    return sizeForText(std::min(fontMetrics().horizontalAdvance(account_), kWidestAccountText));
}

QSize AccountButton::minimumSizeHint() const {
    const int least = std::max(fontMetrics().averageCharWidth() * kLeastAccountCharacters,
                               fontMetrics().horizontalAdvance(kEllipsis));
    return sizeForText(least).boundedTo(sizeHint());
}

void AccountButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    elide();
}

void AccountButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        elide();
        updateGeometry();
    }
}

// The room for the text is what the button's frame and picture leave of its
// width.
void AccountButton::elide() {
    QStyleOptionButton option;
    initStyleOption(&option);
    int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
    if (!icon().isNull())
        room -= iconSize().width() + 4;
    room = std::max(0, std::min(room, kWidestAccountText));
    const QString shown = fontMetrics().elidedText(account_, Qt::ElideMiddle, room);
    if (text() != shown)
        setText(shown);
}
