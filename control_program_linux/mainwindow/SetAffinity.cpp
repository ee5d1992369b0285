/*
 * Shows a grid of check boxes, one row per possible workplace number and one column per core, and
 * turns the ticks into per-workplace core masks. The engine's AllCpusMask, read once in the
 * constructor, bounds everything: only its bits get live boxes, and effectiveMask reads stored
 * masks through it. Any click enables Save, and slotSave calls setAffinity only where the ticks
 * differ.
 */
#include "mainwindow/SetAffinity.h"

#include "ui_SetAffinity.h"

#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/log/Bypass.h"
#include "model/Terminal.h"
#include "foundation/engine/TerminalsCount.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>

namespace {

constexpr int kLongestRowName = 32;

// The workplace's cores as the engine uses them: none stored means all.
quint32 effectiveMask(quint32 affinity, quint32 allCpusMask) {
    // For example, affinity 0b0101 with allCpusMask 0b0011 gives own 0b0001. Affinity 0b0100 gives
    // own 0 and, like affinity 0, falls back to all cores 0b0011.
    const quint32 own = affinity & allCpusMask;
    return affinity != 0 && own != 0 ? own : allCpusMask;
}

}  // namespace

SetAffinity::SetAffinity(QWidget* parent) : ModalDialog(parent), ui(std::make_unique<Ui::SetAffinity>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    allCpusMask = OrvelqvLibSingleton::getInstance()->OqvStatus()->AllCpusMask;
    // With no core mask from the engine no table is built, so rowCount stays 0 and slotSave finds
    // nothing to change.
    if (allCpusMask != 0)
        createAndFillTable();
    ui->saveButton->setEnabled(false);
    connect(ui->saveButton, &QPushButton::clicked, this, &SetAffinity::slotSave);
    connect(ui->cancelButton, &QPushButton::clicked, this, &SetAffinity::reject);
}

SetAffinity::~SetAffinity() = default;

void SetAffinity::createAndFillTable() {
    if (allCpusMask == 0)
        return;
    Bypass::log(QStringLiteral("SetAffinity::createAndFillTable()"));
    rowCount = maxTerminalsCount();
    cpuCount = 0;
    // cpuCount is the highest set bit plus one, so gaps get columns too: mask 0b1011 gives 4
    // columns, with column 2 disabled.
    for (int bit = 0; bit < 32; ++bit) {
        if (allCpusMask & (quint32(1) << bit))
            cpuCount = bit + 1;
    }
    QTableWidget* table = ui->table;
    table->setRowCount(rowCount);
    table->setColumnCount(cpuCount);
    for (int c = 0; c < cpuCount; ++c)
        table->setHorizontalHeaderItem(c, new QTableWidgetItem(QStringLiteral("CPU %1").arg(c)));
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    for (int r = 0; r < rowCount; ++r) {
        const TerminalPtr terminal = Terminal::terminalByNumber(r + 1);
        // Rows of workplaces this machine does not have stay out of sight.
        if (!terminal) {
            table->setRowHidden(r, true);
            continue;
        }
        QString name = terminal->displayName();
        // Names over 32 characters are cut to 32 and marked with an ellipsis.
        if (name.size() > kLongestRowName)
            name = name.left(kLongestRowName) + QStringLiteral("...");
        table->setVerticalHeaderItem(r, new QTableWidgetItem(name));
        const quint32 mask = effectiveMask(terminal->affinity, allCpusMask);
        for (int c = 0; c < cpuCount; ++c) {
            const quint32 bit = quint32(1) << c;
            // The box sits in a cell widget of its own to stand in the middle.
            auto* cell = new QWidget(table);
            auto* layout = new QHBoxLayout(cell);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setAlignment(Qt::AlignCenter);
            auto* box = new QCheckBox(cell);
            layout->addWidget(box);
            // Only cores in allCpusMask get a live box wired to slotMaskChanged; gap columns show
            // an unchecked, disabled box that slotSave ignores.
            if (allCpusMask & bit) {
                box->setChecked((mask & bit) != 0);
                connect(box, &QCheckBox::clicked, this, &SetAffinity::slotMaskChanged);
            } else {
                box->setChecked(false);
                box->setEnabled(false);
            }
            table->setCellWidget(r, c, cell);
        }
    }
    table->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    table->verticalHeader()->resizeSections(QHeaderView::ResizeToContents);
    table->adjustSize();
    adjustSize();
}

void SetAffinity::selectTerminal(int termNo) {
    // Workplace numbers start at 1 while rows start at 0; numbers outside the table are ignored.
    if (termNo > 0 && ui->table->rowCount() >= termNo)
        ui->table->setCurrentCell(termNo - 1, 0);
}

QCheckBox* SetAffinity::coreBox(int row, int column) const {
    QWidget* cell = ui->table->cellWidget(row, column);
    // Hidden rows were given no cell widget, so this yields null for them.
    return cell ? cell->findChild<QCheckBox*>() : nullptr;
}

void SetAffinity::slotSave() {
    bool changed = false;
    for (int r = 0; r < rowCount; ++r) {
        const TerminalPtr terminal = Terminal::terminalByNumber(r + 1);
        if (!terminal)
            continue;
        const quint32 stored = terminal->affinity;
        const quint32 current = effectiveMask(stored, allCpusMask);
        // Bits of cores this machine does not have are dropped on save.
        if (stored != 0 && stored != current)
            changed = true;
        // The ticks become a mask over real cores only. A row whose ticks match its effective mask
        // is left alone, so an unset affinity of 0 stays 0 while all its boxes stay checked.
        quint32 chosen = 0;
        for (int c = 0; c < cpuCount; ++c) {
            const quint32 bit = quint32(1) << c;
            const QCheckBox* box = coreBox(r, c);
            if ((allCpusMask & bit) && box && box->isChecked())
                chosen |= bit;
        }
        if (chosen != current) {
            terminal->setAffinity(int(chosen));
            changed = true;
        }
    }
    // Accept reports that at least one workplace object changed; otherwise the dialog closes as
    // rejected.
    if (changed)
        accept();
    else
        reject();
}

void SetAffinity::slotMaskChanged() { ui->saveButton->setEnabled(true); }
