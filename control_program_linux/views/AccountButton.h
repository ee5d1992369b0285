#pragma once

#include <QPushButton>

// The account button of a workplace view's header: it shows the whole
// account when there is room, and gives way before the workplace's name
// button does, eliding the account in its middle (a domain account keeps its
// domain and its name's end) down to about ten characters.
class AccountButton : public QPushButton {
    Q_OBJECT
public:
    explicit AccountButton(QWidget* parent);

    void setAccount(const QString& account);
    const QString& account() const { return account_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The button's size around a text of this width.
    QSize sizeForText(int textWidth) const;
    void elide();

    QString account_;
};
