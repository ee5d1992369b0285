#pragma once

#include <QPoint>
#include <QPushButton>

class DevContainer;
class QAction;
class QMenu;

// The name button in a workplace view's header: it shows the workplace's
// name, renames the workplace when clicked, offers the workplace's menu,
// and takes device drops for the workplace as its container does.
class TerminalButton : public QPushButton {
    Q_OBJECT
public:
    explicit TerminalButton(QWidget* parent);
    ~TerminalButton() override;

    // Binds the button to the container of the same view; called once.
    void setTerminal(DevContainer* container);
    DevContainer* container() const { return container_; }
    QMenu* menu() const { return menu_; }
    // The workplace's menu at a point of the screen, for the header's other
    // buttons; it does not wait for the choice.
    void popUpMenu(const QPoint& globalPos);
    // As wide as the workplace's number, and never narrower: the header's
    // account gives way first. The button takes whatever room the header has
    // left, which shows an own name.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // A change of the started workplaces that touches this workplace makes
    // the button plain unless it may be checkable.
    void updateStartedFlag(uint newMask, uint oldMask, bool checkable);

signals:
    void sigSetAffinity(int termNo);
    void sigCallUserLoginChange(int termNo);
    void sigCallChangeIpAddress(int termNo);
    void sigTermRelogonAction(int termNo);
    void sigWhaitIsThis(QPoint pos);

public slots:
    void hideTerminal();
    void slotSetName();
    void slotMenuAction(QAction* action);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int number() const;

    DevContainer* container_ = nullptr;
    QAction* editNameAction = nullptr;
    QAction* startAction = nullptr;
    QAction* userLoginAction = nullptr;
    // Entries no menu of this platform offers; the dispatch keeps them.
    QAction* hideAction = nullptr;
    QAction* ipAddressAction = nullptr;
    QAction* affinityAction = nullptr;
    QAction* whatsThisAction = nullptr;
    QMenu* menu_ = nullptr;
    QPoint menuPos;
};
