#include "views/TabSizeAdjustedToActiveTab.h"

TabSizeAdjustedToActiveTab::TabSizeAdjustedToActiveTab(QWidget* parent) : QTabWidget(parent) {}
