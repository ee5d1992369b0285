#pragma once

#include <QTabWidget>

// The main window's tab widget: its size follows the page that is shown.
class TabSizeAdjustedToActiveTab : public QTabWidget {
    Q_OBJECT
public:
    explicit TabSizeAdjustedToActiveTab(QWidget* parent);
};
