#pragma once

#include <QTabWidget>

// The main window's tab widget: its size follows the page that is shown,
// and its tab titles are padded to one length.
class TabSizeAdjustedToActiveTab : public QTabWidget {
    Q_OBJECT
public:
    explicit TabSizeAdjustedToActiveTab(QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The page whose size counts: the first while the third is current.
    QWidget* decidingPage() const;
};
