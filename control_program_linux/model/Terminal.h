#pragma once

#include "model/DevIfc.h"
#include "foundation/engine/TerminalsCount.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <cstdint>

class Terminal;
using TerminalPtr = QSharedPointer<Terminal>;

// One entry of the application list the workplace address is bound to.
struct AppListEntry {
    bool selected = false;
    bool isFolder = false;
    QString title;
    QString path;
};

// One workplace of the model (1..n), or one of the two pseudo-terminals that
// hold the devices no workplace owns: System (-1) and Inventory (0). All of
// them live in one list built from the engine's workplace records the first
// time it is needed.
class Terminal : public QObject {
    Q_OBJECT
public:
    explicit Terminal(int number, QObject* parent = nullptr);

    int number;
    // The devices shown on this terminal's view.
    DevIfcList devices;
    // The account the workplace logs on with by itself; the account dialog
    // writes them. No password: LightDM logs an account on without one.
    QString userName;
    QString domainName;
    QHostAddress ip4Address;
    QHostAddress ip6Address;
    // One of the workplaces to start.
    bool startFlag = true;
    // The workplace's view is shown.
    bool displayed = true;
    // Processor cores of the workplace.
    std::uint32_t affinity = 0;

    // The own name, else the number.
    QString name() const;
    const QString& ownName() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    QString displayName() const;

    void setIP4Address(const QHostAddress& address);
    void setIP6Address(const QHostAddress& address);
    // Keeps the cores of the mask that exist; none of them (or 0) means all.
    void setAffinity(int mask);

    bool hasDisplay(bool withMonitor) const;
    // Whether logind makes the workplace a seat, by the service's own rule:
    // workplace 1 has seat0; another needs a display output of a graphics
    // card that makes a seat.
    bool getsSeat() const;
    bool canHide() const;
    // Emits sigDevInserted also for a device already in the list.
    void addDevice(DevIfcPtr dev, bool flash);
    // The same for a batch, with one sigDevsInserted for all of them.
    void addDevices(const DevIfcList& devs, bool flash);
    void removeDevice(DevIfcPtr dev);

    // System, Inventory, then workplaces 1..n; loaded on first use.
    static QList<TerminalPtr>& terminals();
    // Null for a number without a terminal.
    static TerminalPtr terminalByNumber(int number);
    static int workplaceCount();
    // Forgets the list; the next use loads it again from the engine. Only
    // tests need this: the program keeps its list for the whole run.
    static void clearTerminals();

    static StationMask allStationsMask();
    static StationMask startStationsMask();
    static void readStartStations();
    // Stores the mask of the workplaces to start and hands it to the engine.
    static void writeStartStations();

    // Writes the workplaces' logins and cores and the devices' masks into the
    // engine's records, has the engine check them and, with apply, save them.
    // An error text, empty on success; *ok false when the administrator
    // refused to save a conflicting configuration.
    static QString saveTerminalsConfig(bool* needReboot, bool apply, bool* ok);
    // The workplaces' part of the support report; passwords only as set or
    // empty, logins as the start of a digest.
    static QStringList terminalReport();
    // The raw workplace records, after a 4-byte version word, with every
    // password field blank. False (and no file) when it cannot be written.
    static bool writeReplayTerminalsFile(const QString& path);

    // 1 manual start, 2 on system start-up, 3 on log-on of workplace 1.
    static int startVariant();
    static void setStartVariant(int variant);

    // To which programs the workplace address is bound: 0 all, 1 only the
    // selected ones, 2 all but the selected ones.
    static int appListMode;
    static void clearAppList();
    static void addAppListEntry(const AppListEntry& entry);
    static const QList<AppListEntry>& appList();

signals:
    void sigDevInserted(DevIfcPtr dev, bool flash);
    void sigDevsInserted(DevIfcList devs, bool flash);
    void sigDevRemoved(DevIfcPtr dev);
    void sigDisplayed(bool yesNo);
    void sigTermStateUpdated();

public slots:
    void setDisplayed(bool yesNo);

private:
    static void loadTerminals();

    QString name_;
};
