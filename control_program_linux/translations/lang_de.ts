<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AudioIfc</name>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Audio render device</source>
        <translation>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Audiowiedergabegerät</translation>
    </message>
    <message>
        <source>Sound of the graphics card %1</source>
        <translation>Ton der Grafikkarte %1</translation>
    </message>
    <message>
        <source>Kept on another workplace than its graphics card, which is on workplace %1: drag it there for sound on that card&apos;s monitors</source>
        <translation>Einem anderen Arbeitsplatz zugeordnet als seine Grafikkarte, die auf Arbeitsplatz %1 liegt: Ziehen Sie es dorthin, damit die Monitore dieser Karte Ton haben</translation>
    </message>
</context>
<context>
    <name>ControlForm</name>
    <message>
        <source>$(BRAND_PROG_NAME)</source>
        <translation>$(BRAND_PROG_NAME)</translation>
    </message>
    <message>
        <source>Start $(BRANDUP) workplaces.</source>
        <translation>$(BRANDUP)-Arbeitsplätze starten.</translation>
    </message>
    <message>
        <source> Run $(BRANDUP) workplaces</source>
        <translation> $(BRANDUP)-Arbeitsplätze starten</translation>
    </message>
    <message>
        <source>Manually by the &apos;%1&apos; button</source>
        <translation>Manuell mit der Schaltfläche „%1“</translation>
    </message>
    <message>
        <source>When a system starts up</source>
        <translation>Beim Systemstart</translation>
    </message>
    <message>
        <source>When user logs in on workplace 1</source>
        <translation>Bei der Anmeldung an Arbeitsplatz 1</translation>
    </message>
    <message>
        <source>Hide system tray icon</source>
        <translation>Symbol im Infobereich ausblenden</translation>
    </message>
    <message>
        <source>Show $(BRANDUP) logo on startup</source>
        <translation>$(BRANDUP)-Logo beim Start anzeigen</translation>
    </message>
    <message>
        <source>Run $(BRANDUP) VuzorAdoru screen saver on system idle</source>
        <translation>Bei Leerlauf den $(BRANDUP)-Bildschirmschoner VuzorAdoru starten</translation>
    </message>
    <message>
        <source> Proxy Settings</source>
        <translation> Proxy-Einstellungen</translation>
    </message>
    <message>
        <source> Device Manager</source>
        <translation> Geräte-Manager</translation>
    </message>
    <message>
        <source> Network Connections</source>
        <translation> Netzwerkverbindungen</translation>
    </message>
    <message>
        <source>Workplaces control tab.</source>
        <translation>Registerkarte zur Verwaltung der Arbeitsplätze.</translation>
    </message>
    <message>
        <source>   Workplaces   </source>
        <translation>   Arbeitsplätze   </translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Open the $(BRANDUP) site</source>
        <translation>Website von $(BRANDUP) öffnen</translation>
    </message>
    <message>
        <source>Read the manual</source>
        <translation>Handbuch lesen</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Nach Aktualisierungen suchen</translation>
    </message>
    <message>
        <source>Interface style:</source>
        <translation>Oberflächenstil:</translation>
    </message>
    <message>
        <source>Select User Interface style</source>
        <translation>Stil der Benutzeroberfläche auswählen</translation>
    </message>
    <message>
        <source>Color scheme:</source>
        <translation>Farbschema:</translation>
    </message>
    <message>
        <source>Select user interface color scheme.</source>
        <translation>Farbschema der Benutzeroberfläche auswählen.</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Sprache:</translation>
    </message>
    <message>
        <source>Select User Interface Language</source>
        <translation>Sprache der Benutzeroberfläche auswählen</translation>
    </message>
    <message>
        <source>Select the Language of the User Interface from this combobox.</source>
        <translation>Wählen Sie in dieser Liste die Sprache der Benutzeroberfläche aus.</translation>
    </message>
    <message>
        <source>Reboot system to apply setting changes</source>
        <translation>System neu starten, um die geänderten Einstellungen zu übernehmen</translation>
    </message>
    <message>
        <source>You have changed some settings which are require system reboot to take the changes into the account. Press this button when you will ready to reboot system.</source>
        <translation>Sie haben Einstellungen geändert, die erst nach einem Neustart des Systems wirksam werden. Klicken Sie auf diese Schaltfläche, sobald Sie das System neu starten können.</translation>
    </message>
    <message>
        <source> Reboot system</source>
        <translation> System neu starten</translation>
    </message>
    <message>
        <source>Restart PC with $(BRANDUP) enabled or disabled</source>
        <translation>PC mit aktiviertem oder deaktiviertem $(BRANDUP) neu starten</translation>
    </message>
    <message>
        <source>This button enables or disables $(BRANDUP) services and restarts computer. The name of the button and action (enable or disable $(BRANDUP)) depends on the current state of $(BRANDUP) services (disabled or enabled)</source>
        <translation>Diese Schaltfläche aktiviert oder deaktiviert die Dienste von $(BRANDUP) und startet den Computer neu. Beschriftung und Aktion (Aktivieren oder Deaktivieren von $(BRANDUP)) hängen vom aktuellen Zustand der Dienste von $(BRANDUP) ab (deaktiviert oder aktiviert).</translation>
    </message>
    <message>
        <source> Enable $(BRANDUP) and restart PC</source>
        <translation> $(BRANDUP) aktivieren und PC neu starten</translation>
    </message>
    <message>
        <source>Save all your setting changes</source>
        <translation>Alle geänderten Einstellungen speichern</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Enabled if you have setting they are not stored on the disk.&lt;/p&gt;&lt;p&gt;Press this button to save changes permanently, otherwise the changes will be lost when you restart $(BRAND_PROG_NAME).&lt;/p&gt;&lt;p&gt;Storing some settings requires Administrative privileges!&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Aktiv, wenn es Einstellungen gibt, die noch nicht gespeichert sind.&lt;/p&gt;&lt;p&gt;Klicken Sie auf diese Schaltfläche, um die Änderungen dauerhaft zu speichern; andernfalls gehen sie beim Neustart von $(BRAND_PROG_NAME) verloren.&lt;/p&gt;&lt;p&gt;Für das Speichern mancher Einstellungen sind Administratorrechte erforderlich!&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source> Apply</source>
        <translation> Übernehmen</translation>
    </message>
    <message>
        <source>Create $(BRANDUP) report and send request to $(BRANDUP) support team</source>
        <translation>Einen $(BRANDUP)-Bericht erstellen und eine Anfrage an das Support-Team von $(BRANDUP) senden</translation>
    </message>
    <message>
        <source>Press if you need $(BRANDUP) support team help</source>
        <translation>Klicken Sie hier, wenn Sie Hilfe vom Support-Team von $(BRANDUP) benötigen</translation>
    </message>
    <message>
        <source> Support Request</source>
        <translation> Support-Anfrage</translation>
    </message>
    <message>
        <source>Quit $(BRAND_PROG_NAME)</source>
        <translation>$(BRAND_PROG_NAME) beenden</translation>
    </message>
    <message>
        <source>Really quit $(BRAND_PROG_NAME).
(Don&apos;t move to the system tray)</source>
        <translation>$(BRAND_PROG_NAME) wirklich beenden.
(Nicht in den Infobereich verschieben)</translation>
    </message>
    <message>
        <source> Exit</source>
        <translation> Beenden</translation>
    </message>
    <message>
        <source>Wait</source>
        <translation>Bitte warten</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>System default</source>
        <translation>Systemstandard</translation>
    </message>
    <message>
        <source>To enable $(BRANDUP) VuzorAdoru screensaver run $(BRANDUP) Setup Wizard and enable $(BRANDUP) VuzorAdoru screensaver.</source>
        <translation>Um den $(BRANDUP)-Bildschirmschoner VuzorAdoru zu verwenden, starten Sie den Einrichtungsassistenten von $(BRANDUP) und aktivieren Sie dort den Bildschirmschoner VuzorAdoru.</translation>
    </message>
    <message>
        <source>Configuration save impossible</source>
        <translation>Konfiguration kann nicht gespeichert werden</translation>
    </message>
    <message>
        <source>Invalid configuration.

Please assign a display to the first workplace.
It is strictly REQUIRED!</source>
        <translation>Ungültige Konfiguration.

Bitte weisen Sie dem ersten Arbeitsplatz einen Bildschirmausgang zu.
Das ist UNBEDINGT ERFORDERLICH!</translation>
    </message>
    <message>
        <source>Reminder</source>
        <translation>Erinnerung</translation>
    </message>
    <message>
        <source>Configuration save error</source>
        <translation>Fehler beim Speichern der Konfiguration</translation>
    </message>
    <message>
        <source>Can&apos;t save workplaces&apos; configuration!</source>
        <translation>Die Konfiguration der Arbeitsplätze kann nicht gespeichert werden!</translation>
    </message>
    <message>
        <source>
The following error occured:
%1</source>
        <translation>
Folgender Fehler ist aufgetreten:
%1</translation>
    </message>
    <message>
        <source>How to perform operation?</source>
        <translation>Wie soll der Vorgang ausgeführt werden?</translation>
    </message>
    <message>
        <source>$(BRANDUP) enabling/disabling requires system reboot
You have a choice to reboot the system right now
or to do it later in the more appropriate time.
Would you like to reboot system right now?</source>
        <translation>Zum Aktivieren oder Deaktivieren von $(BRANDUP)
muss das System neu gestartet werden.
Sie können das System sofort neu starten
oder später zu einem besser geeigneten Zeitpunkt.
Möchten Sie das System jetzt neu starten?</translation>
    </message>
    <message>
        <source>$(BRANDUP) service error</source>
        <translation>Fehler des $(BRANDUP)-Dienstes</translation>
    </message>
    <message>
        <source>Can&apos;t %1 $(BRANDUP) Service</source>
        <translation>Der $(BRANDUP)-Dienst kann nicht %1 werden</translation>
    </message>
    <message>
        <source>start</source>
        <translation>gestartet</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>beendet</translation>
    </message>
    <message>
        <source>
Error code=%1</source>
        <translation>
Fehlercode=%1</translation>
    </message>
    <message>
        <source>Confirm PC rebooting</source>
        <translation>Neustart des PCs bestätigen</translation>
    </message>
    <message>
        <source>Please confirm the system reboot.
Reboot now?</source>
        <translation>Bitte bestätigen Sie den Neustart des Systems.
Jetzt neu starten?</translation>
    </message>
    <message>
        <source>System reboot is required</source>
        <translation>Neustart des Systems erforderlich</translation>
    </message>
    <message>
        <source>You have made changes which are will be
taken into the account after the system reboot only.
You have a choice to reboot the system right now
or to do it later in the more appropriate time.
Would you like to reboot system right now?</source>
        <translation>Sie haben Änderungen vorgenommen, die erst
nach einem Neustart des Systems wirksam werden.
Sie können das System sofort neu starten
oder später zu einem besser geeigneten Zeitpunkt.
Möchten Sie das System jetzt neu starten?</translation>
    </message>
    <message>
        <source>Reboot fault</source>
        <translation>Neustart fehlgeschlagen</translation>
    </message>
    <message>
        <source>Automatic reboot is failed.
Please reboot the system manually.</source>
        <translation>Der automatische Neustart ist fehlgeschlagen.
Bitte starten Sie das System von Hand neu.</translation>
    </message>
    <message>
        <source>Reset Settings</source>
        <translation>Einstellungen zurücksetzen</translation>
    </message>
    <message>
        <source>Are you really sure that you want to reset $(BRANDUP) settings to defaults???
If you choose Yes, settings will be reset to defaults and $(BRAND_PROG_NAME) will be restarted.</source>
        <translation>Möchten Sie die Einstellungen von $(BRANDUP) wirklich auf die Standardwerte zurücksetzen?
Wenn Sie „Ja“ wählen, werden die Einstellungen zurückgesetzt und $(BRAND_PROG_NAME) wird neu gestartet.</translation>
    </message>
    <message>
        <source>Reset Settings Error.Can&apos;t start morvsv.Error code=%1</source>
        <translation>Fehler beim Zurücksetzen der Einstellungen. morvsv kann nicht gestartet werden. Fehlercode=%1</translation>
    </message>
    <message>
        <source>Reset Settings Error.Morvsv finished error=%1</source>
        <translation>Fehler beim Zurücksetzen der Einstellungen. morvsv wurde mit Fehler %1 beendet</translation>
    </message>
    <message>
        <source>Reset Settings Error.Morvsv exit code=%1</source>
        <translation>Fehler beim Zurücksetzen der Einstellungen. Exit-Code von morvsv=%1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Run workstations</source>
        <translation>Arbeitsplätze starten</translation>
    </message>
    <message>
        <source>Incorrect PC state detected</source>
        <translation>Unstimmiger Zustand des PCs erkannt</translation>
    </message>
    <message>
        <source>$(BRANDUP) is on but workplaces are off.
You can tun workplaces manually.</source>
        <translation>$(BRANDUP) ist eingeschaltet, aber die Arbeitsplätze laufen nicht.
Sie können die Arbeitsplätze von Hand starten.</translation>
    </message>
    <message>
        <source>Workplaces start when the system starts up.
These workplaces have not started yet: %1
Reboot the system to start them.</source>
        <translation>Arbeitsplätze werden beim Systemstart gestartet.
Diese Arbeitsplätze laufen noch nicht: %1
Starten Sie das System neu, um sie zu starten.</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>Restart failed</source>
        <translation>Neustart fehlgeschlagen</translation>
    </message>
    <message>
        <source>$(BRAND_PROG_NAME) could not be started again:
%1
The new language takes effect at the next start.</source>
        <translation>$(BRAND_PROG_NAME) konnte nicht erneut gestartet werden:
%1
Die neue Sprache gilt ab dem nächsten Start.</translation>
    </message>
    <message>
        <source>Save Changes?</source>
        <translation>Änderungen speichern?</translation>
    </message>
    <message>
        <source>You have changed $(BRANDUP) settings.
Do you want to save changes?</source>
        <translation>Sie haben Einstellungen von $(BRANDUP) geändert.
Möchten Sie die Änderungen speichern?</translation>
    </message>
    <message>
        <source>Disable $(BRANDUP)</source>
        <translation>$(BRANDUP) deaktivieren</translation>
    </message>
    <message>
        <source>Enable $(BRANDUP)</source>
        <translation>$(BRANDUP) aktivieren</translation>
    </message>
    <message>
        <source> $(BRAND_PROG_NAME) version %1</source>
        <translation> $(BRAND_PROG_NAME) Version %1</translation>
    </message>
    <message>
        <source>Logs on by itself as %1</source>
        <translation>Meldet sich selbst als %1 an</translation>
    </message>
    <message>
        <source>How is it connected?</source>
        <translation>Wie ist es angeschlossen?</translation>
    </message>
    <message>
        <source>How is it shared?</source>
        <translation>Wie wird es gemeinsam genutzt?</translation>
    </message>
    <message>
        <source>Indicate Device</source>
        <translation>Gerät kennzeichnen</translation>
    </message>
    <message>
        <source>Device indication</source>
        <translation>Gerätekennzeichnung</translation>
    </message>
    <message>
        <source>Show device identifiers</source>
        <translation>Gerätekennungen anzeigen</translation>
    </message>
    <message>
        <source>Remove device indication</source>
        <translation>Gerätekennzeichnung entfernen</translation>
    </message>
    <message>
        <source>Hide device identifiers</source>
        <translation>Gerätekennungen ausblenden</translation>
    </message>
    <message>
        <source>Assign video outputs...</source>
        <translation>Videoausgänge zuweisen...</translation>
    </message>
    <message>
        <source>Connect video adapter surface to video output</source>
        <translation>Ausgabefläche der Grafikkarte mit einem Videoausgang verbinden</translation>
    </message>
    <message>
        <source>Hardware Cursor</source>
        <translation>Hardware-Mauszeiger</translation>
    </message>
    <message>
        <source>eula.rtf</source>
        <translation>eula.rtf</translation>
    </message>
    <message>
        <source>Support Request</source>
        <translation>Support-Anfrage</translation>
    </message>
    <message>
        <source>The support request cannot be opened:
%1</source>
        <translation>Die Support-Anfrage kann nicht geöffnet werden:
%1</translation>
    </message>
    <message>
        <source>%1 is not used: %2.</source>
        <translation>%1 wird nicht verwendet: %2.</translation>
    </message>
    <message>
        <source>the workplace has no graphics card output, so it has no screen to log on at</source>
        <translation>der Arbeitsplatz hat keinen Grafikkartenausgang und damit keinen Bildschirm für die Anmeldung</translation>
    </message>
    <message>
        <source>No display manager</source>
        <translation>Kein Anzeigemanager</translation>
    </message>
    <message>
        <source>Display manager: %1</source>
        <translation>Anzeigemanager: %1</translation>
    </message>
    <message>
        <source>Move to System</source>
        <translation>Nach „System“ verschieben</translation>
    </message>
    <message>
        <source>Move to workplace %1</source>
        <translation>Auf Arbeitsplatz %1 verschieben</translation>
    </message>
    <message>
        <source>logind makes no seat of its graphics card (udev gave the card no ID_FOR_SEAT), so the workplace never gets a seat</source>
        <translation>logind macht aus seiner Grafikkarte keinen Sitz (udev hat der Karte kein ID_FOR_SEAT gegeben), daher bekommt der Arbeitsplatz nie einen Sitz</translation>
    </message>
    <message>
        <source>Please remember that when you finish setup
of workstations, you need to press &apos;%1&apos;
at the bottom of this window in order 
for $(BRANDUP) to start its functionality</source>
        <translation>Denken Sie daran: Wenn Sie mit der Einrichtung
der Arbeitsplätze fertig sind, müssen Sie unten in diesem
Fenster auf „%1“ klicken,
damit $(BRANDUP) seine Arbeit aufnehmen kann.</translation>
    </message>
</context>
<context>
    <name>DevContainer</name>
    <message>
        <source>Use Drag and Drop technique to move device from one workplace to another.&lt;br&gt;&lt;br&gt;</source>
        <translation>Ziehen Sie ein Gerät mit der Maus, um es von einem Arbeitsplatz zu einem anderen zu verschieben.&lt;br&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>Click right mouse button on the device image to get context menu.&lt;br&gt;&lt;br&gt;Some devices can indicate its activity (for example, when moving mouse).&lt;br&gt;This activity is indicated by flashing dot on the device picture.&lt;br&gt;You can use this feature to identify the particular device&lt;br&gt;&lt;br&gt;There is another way for such identification for removable devices (like USB mouse or keyboard):&lt;br&gt;- Remove the device, wait a little bit and insert device again&lt;br&gt;- Inserted device will be displayd at the end of list of corresponding type&lt;br&gt;&lt;br&gt;Take into account that devices are listed in the &apos;first down then right&apos; order.</source>
        <translation>Ein Klick mit der rechten Maustaste auf das Gerätebild öffnet das Kontextmenü.&lt;br&gt;&lt;br&gt;Manche Geräte können ihre Aktivität anzeigen (zum Beispiel, wenn die Maus bewegt wird).&lt;br&gt;Diese Aktivität wird durch einen blinkenden Punkt im Gerätebild angezeigt.&lt;br&gt;So können Sie ein bestimmtes Gerät erkennen&lt;br&gt;&lt;br&gt;Steckbare Geräte (etwa eine USB-Maus oder -Tastatur) lassen sich auch anders erkennen:&lt;br&gt;- Ziehen Sie das Gerät ab, warten Sie einen Moment und stecken Sie es wieder ein&lt;br&gt;- Das wieder eingesteckte Gerät erscheint am Ende der Liste seines Typs&lt;br&gt;&lt;br&gt;Beachten Sie, dass die Geräte „erst nach unten, dann nach rechts“ angeordnet sind.</translation>
    </message>
    <message>
        <source>Device conflict resolved</source>
        <translation>Gerätekonflikt behoben</translation>
    </message>
    <message>
        <source>You have tried to create workplace display configuration
which is not supported by $(BRANDUP):
A workplace with several monitors cannot share any of its
graphics cards with another workplace.
You have to dedicate a separate video card for workplace
with several monitors.
You can also try to unite monitors in one, using Surround nVidia
or AMD Eyefinity technology.
Then in the system, they will be listed as one monitor (in
this case the second card does not require), however these
grouped monitors are part of the same display and therefore
can not be operated in different modes.</source>
        <translation>Sie haben versucht, eine Bildschirmkonfiguration für Arbeitsplätze
anzulegen, die $(BRANDUP) nicht unterstützt:
Ein Arbeitsplatz mit mehreren Monitoren kann keine seiner
Grafikkarten mit einem anderen Arbeitsplatz teilen.
Sie müssen einem Arbeitsplatz mit mehreren Monitoren
eine eigene Grafikkarte zuweisen.
Sie können die Monitore auch mit nVidia Surround oder
AMD Eyefinity zu einem einzigen zusammenfassen.
Das System führt sie dann als einen Monitor (in diesem
Fall wird keine zweite Karte benötigt), doch diese
zusammengefassten Monitore gehören zu einem Bildschirm und
können daher nicht in verschiedenen Modi betrieben werden.</translation>
    </message>
    <message>
        <source>Device </source>
        <translation>Das Gerät </translation>
    </message>
    <message>
        <source> is imposible to move to workplace</source>
        <translation> kann nicht an diesen Arbeitsplatz verschoben werden</translation>
    </message>
    <message>
        <source>Device assignment error</source>
        <translation>Fehler bei der Gerätezuweisung</translation>
    </message>
    <message>
        <source>Unassigned and shared devices</source>
        <translation>Nicht zugewiesene und gemeinsam genutzte Geräte</translation>
    </message>
    <message>
        <source>&lt;b&gt;This is $(BRANDUP) PC view&lt;/b&gt;&lt;br&gt;You can see here ($(BRANDUP) related) spare or shared devices.&lt;br&gt;&lt;br&gt;</source>
        <translation>&lt;b&gt;Dies ist die PC-Ansicht von $(BRANDUP)&lt;/b&gt;&lt;br&gt;Hier sehen Sie freie oder gemeinsam genutzte Geräte (soweit sie $(BRANDUP) betreffen).&lt;br&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>Workplace %1</source>
        <comment>TerminalButton.toolTip</comment>
        <translation>Arbeitsplatz %1</translation>
    </message>
    <message>
        <source>&lt;b&gt;This is $(BRANDUP) workplace view&lt;/b&gt;&lt;br&gt;Workplace number: %1&lt;br&gt;</source>
        <translation>&lt;b&gt;Dies ist die Arbeitsplatzansicht von $(BRANDUP)&lt;/b&gt;&lt;br&gt;Nummer des Arbeitsplatzes: %1&lt;br&gt;</translation>
    </message>
    <message>
        <source>Workplace name: %2&lt;br&gt;</source>
        <translation>Name des Arbeitsplatzes: %2&lt;br&gt;</translation>
    </message>
    <message>
        <source>not set.</source>
        <translation>nicht festgelegt.</translation>
    </message>
    <message>
        <source>State: </source>
        <translation>Zustand: </translation>
    </message>
    <message>
        <source>has display</source>
        <translation>Bildschirm vorhanden</translation>
    </message>
    <message>
        <source>no display</source>
        <translation>kein Bildschirm</translation>
    </message>
    <message>
        <source>not assigned</source>
        <translation>nicht zugewiesen</translation>
    </message>
    <message>
        <source>IP address: %1&lt;br&gt;</source>
        <translation>IP-Adresse: %1&lt;br&gt;</translation>
    </message>
    <message>
        <source>not assigned.</source>
        <translation>nicht zugewiesen.</translation>
    </message>
    <message>
        <source>set </source>
        <translation>festgelegt auf </translation>
    </message>
    <message>
        <source>&lt;br&gt;You see devices currently assigned to this workplace&lt;br&gt;</source>
        <translation>&lt;br&gt;Sie sehen die Geräte, die diesem Arbeitsplatz derzeit zugewiesen sind&lt;br&gt;</translation>
    </message>
    <message>
        <source>The workplace looks operational.</source>
        <translation>Der Arbeitsplatz scheint betriebsbereit zu sein.</translation>
    </message>
    <message>
        <source>The workplace is not fully operational.%1</source>
        <translation>Der Arbeitsplatz ist nicht voll betriebsbereit.%1</translation>
    </message>
    <message>
        <source>
It will start only when you attach display.</source>
        <translation>
Er startet erst, wenn Sie einen Bildschirm anschließen.</translation>
    </message>
    <message>
        <source>The workplace is not operational at all.</source>
        <translation>Der Arbeitsplatz ist überhaupt nicht betriebsbereit.</translation>
    </message>
    <message>
        <source>, connected</source>
        <translation>, angeschlossen</translation>
    </message>
    <message>
        <source>, status: DISCONNECTED</source>
        <translation>, Status: NICHT ANGESCHLOSSEN</translation>
    </message>
    <message>
        <source> - status: NO DISPLAY</source>
        <translation> - Status: KEIN BILDSCHIRM</translation>
    </message>
    <message>
        <source>, status: OK</source>
        <translation>, Status: OK</translation>
    </message>
    <message>
        <source>
Operational workplace must contain:
 - connected display%1.
Operational workplace should have:
 - keyboard%2,
  - either mouse%3,
  - or HID%4.</source>
        <translation>
Ein betriebsbereiter Arbeitsplatz braucht:
 - einen angeschlossenen Bildschirm%1.
Ein betriebsbereiter Arbeitsplatz sollte außerdem haben:
 - eine Tastatur%2,
  - entweder eine Maus%3,
  - oder ein HID-Gerät%4.</translation>
    </message>
    <message>
        <source> - status: NO KEYBOARD</source>
        <translation> - Status: KEINE TASTATUR</translation>
    </message>
    <message>
        <source> - status: NO MOUSE</source>
        <translation> - Status: KEINE MAUS</translation>
    </message>
    <message>
        <source>- status: NO HID</source>
        <translation> - Status: KEIN HID-GERÄT</translation>
    </message>
    <message>
        <source>User: %1%2&lt;br&gt;</source>
        <translation>Benutzer: %1%2&lt;br&gt;</translation>
    </message>
</context>
<context>
    <name>DevEnumerator</name>
    <message>
        <source>%1 is plugged into %2, which takes it to workplace %3. Move the hub, or share the hub with all workplaces first.</source>
        <translation>%1 steckt an %2, der es zu Arbeitsplatz %3 bringt. Verschieben Sie den Hub, oder geben Sie den Hub zuerst allen Arbeitsplätzen frei.</translation>
    </message>
    <message>
        <source>%1 is an output of a graphics card that udev gives no ID_FOR_SEAT, as a card on no bus, so logind makes no seat of it: it stays with workplace 1.</source>
        <translation>%1 ist ein Ausgang einer Grafikkarte, der udev kein ID_FOR_SEAT gibt, da die Karte an keinem Bus hängt; daher macht logind keinen Sitz aus ihr: Er bleibt bei Arbeitsplatz 1.</translation>
    </message>
    <message>
        <source>%1 lies on no bus, as devices that programs make do, so the system can&apos;t give it to another workplace: it stays with workplace 1.</source>
        <translation>%1 hängt an keinem Bus, wie Geräte, die Programme selbst anlegen, daher kann das System es keinem anderen Arbeitsplatz zuweisen: Es bleibt bei Arbeitsplatz 1.</translation>
    </message>
</context>
<context>
    <name>DevIfc</name>
    <message>
        <source>Unknown device</source>
        <translation>Unbekanntes Gerät</translation>
    </message>
    <message>
        <source>&lt;br&gt;&lt;b&gt;Device&lt;/b&gt;&lt;br&gt;Tooltip to device contains device type, name and assignment to workplaces&lt;br&gt;Use drag &amp; drop technique to reassign devices between workplaces&lt;br&gt;Click right mouse button to get context menu&lt;br&gt;&lt;br&gt;&lt;b&gt;Indicators on device image&lt;/b&gt;&lt;br&gt;Flashing orange dot and frame - device active&lt;br&gt;Flashing red frame - deviced is connected right now&lt;br&gt;Crossed out male connector - device is unplugged&lt;br&gt;Blue dots triangle - device shared for all workplaces</source>
        <translation>&lt;br&gt;&lt;b&gt;Gerät&lt;/b&gt;&lt;br&gt;Der Tooltip eines Geräts zeigt Gerätetyp, Namen und Zuordnung zu den Arbeitsplätzen&lt;br&gt;Ziehen Sie Geräte mit der Maus, um sie einem anderen Arbeitsplatz zuzuordnen&lt;br&gt;Ein Klick mit der rechten Maustaste öffnet das Kontextmenü&lt;br&gt;&lt;br&gt;&lt;b&gt;Anzeigen im Gerätebild&lt;/b&gt;&lt;br&gt;Blinkender orangefarbener Punkt und Rahmen – Gerät ist aktiv&lt;br&gt;Blinkender roter Rahmen – Gerät wurde gerade angeschlossen&lt;br&gt;Durchgestrichener Stecker – Gerät ist nicht angeschlossen&lt;br&gt;Dreieck aus blauen Punkten – Gerät wird von allen Arbeitsplätzen gemeinsam genutzt</translation>
    </message>
</context>
<context>
    <name>DevImage</name>
    <message>
        <source> (Free)</source>
        <translation> (frei)</translation>
    </message>
    <message>
        <source> (All workplaces)</source>
        <translation> (alle Arbeitsplätze)</translation>
    </message>
    <message>
        <source> (Workplace:</source>
        <translation> (Arbeitsplatz:</translation>
    </message>
    <message>
        <source>&lt;b&gt;This is a %1:&lt;/b&gt;&lt;br&gt;</source>
        <translation>&lt;b&gt;Gerät vom Typ %1:&lt;/b&gt;&lt;br&gt;</translation>
    </message>
</context>
<context>
    <name>DevNodeIfc</name>
    <message>
        <source>
USB Video</source>
        <translation>
USB-Video</translation>
    </message>
    <message>
        <source>
DisplayLink Video</source>
        <translation>
DisplayLink-Video</translation>
    </message>
    <message>
        <source>
Quanta PC+1 Video</source>
        <translation>
Quanta-PC+1-Video</translation>
    </message>
    <message>
        <source>
 USB-%1</source>
        <translation>
 USB-%1</translation>
    </message>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;This class represents USB Hubs&lt;br&gt;Gray dots show level of connection:&lt;br&gt;    no dot - USB root hub&lt;br&gt;    1 dot - USB connnected to root hub&lt;br&gt;    2 dot - USB connected to USB connecte to root hub&lt;br&gt;    and so on</source>
        <translation>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Diese Klasse steht für USB-Hubs&lt;br&gt;Graue Punkte zeigen die Anschlussebene:&lt;br&gt;    kein Punkt – USB-Root-Hub&lt;br&gt;    1 Punkt – am Root-Hub angeschlossen&lt;br&gt;    2 Punkte – an einem Hub angeschlossen, der am Root-Hub hängt&lt;br&gt;    und so weiter</translation>
    </message>
</context>
<context>
    <name>DisplayIfc</name>
    <message>
        <source>Display:?.%1</source>
        <translation>Bildschirm:?.%1</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Bildschirm</translation>
    </message>
    <message>
        <source> on </source>
        <translation> an </translation>
    </message>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;This is display device (more precisely video adapter surface)&lt;br&gt;Display device marked by &apos;A.S&apos; identification, where A is adapter number, S is surface number of this adapter&lt;br&gt;Colorless (off) display image means that the surface is not connected to any video adapter output (and hence to any monitor)&lt;br&gt;Name of display device contains video card name, video output type and monitor name (if any connected to display device)</source>
        <translation>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Dies ist ein Bildschirmgerät (genauer: eine Ausgabefläche der Grafikkarte)&lt;br&gt;Bildschirmgeräte tragen die Kennung „A.S“: A ist die Nummer der Grafikkarte, S die Nummer der Ausgabefläche dieser Karte&lt;br&gt;Ein farbloses (ausgeschaltetes) Bild bedeutet, dass die Fläche mit keinem Ausgang der Grafikkarte (und damit mit keinem Monitor) verbunden ist&lt;br&gt;Der Name des Bildschirmgeräts enthält den Namen der Grafikkarte, die Art des Ausgangs und den Namen des angeschlossenen Monitors (falls vorhanden)</translation>
    </message>
</context>
<context>
    <name>DisplayManager</name>
    <message>
        <source>GDM takes its automatic login from its own settings (/etc/gdm3/daemon.conf), never from this program&apos;s</source>
        <translation>GDM nimmt seine automatische Anmeldung aus seinen eigenen Einstellungen (/etc/gdm3/daemon.conf), nie aus denen dieses Programms</translation>
    </message>
    <message>
        <source>GDM logs on by itself only at the first workplace</source>
        <translation>GDM meldet nur am ersten Arbeitsplatz von selbst an</translation>
    </message>
    <message>
        <source>SDDM logs no workplace on by itself</source>
        <translation>SDDM meldet keinen Arbeitsplatz von selbst an</translation>
    </message>
    <message>
        <source>the display manager is %1, and only LightDM logs workplaces on by themselves</source>
        <translation>der Anzeigemanager ist %1, und nur LightDM meldet Arbeitsplätze von selbst an</translation>
    </message>
    <message>
        <source>no display manager is set up to start, so nothing logs the workplace on</source>
        <translation>es ist kein Anzeigemanager zum Starten eingerichtet, daher meldet nichts den Arbeitsplatz an</translation>
    </message>
    <message>
        <source>Display manager: LightDM, which logs each workplace with an account on by itself</source>
        <translation>Anzeigemanager: LightDM, der jeden Arbeitsplatz mit einem Konto von selbst anmeldet</translation>
    </message>
    <message>
        <source>Display manager: GDM, which shows a login screen on every workplace and logs none on by itself from this program&apos;s accounts</source>
        <translation>Anzeigemanager: GDM, der auf jedem Arbeitsplatz einen Anmeldebildschirm zeigt und keinen von selbst mit den Konten dieses Programms anmeldet</translation>
    </message>
    <message>
        <source>Display manager: SDDM, which shows a login screen on every workplace and logs none on by itself</source>
        <translation>Anzeigemanager: SDDM, der auf jedem Arbeitsplatz einen Anmeldebildschirm zeigt und keinen von selbst anmeldet</translation>
    </message>
    <message>
        <source>Display manager: %1, which logs no workplace on by itself from this program&apos;s accounts</source>
        <translation>Anzeigemanager: %1, der keinen Arbeitsplatz von selbst mit den Konten dieses Programms anmeldet</translation>
    </message>
    <message>
        <source>No display manager is set up to start: no workplace shows a login screen</source>
        <translation>Es ist kein Anzeigemanager zum Starten eingerichtet: Kein Arbeitsplatz zeigt einen Anmeldebildschirm</translation>
    </message>
</context>
<context>
    <name>GuiLog</name>
    <message>
        <source>Can&apos;t create logging engine.Error %1</source>
        <translation>Die Protokollierung kann nicht eingerichtet werden. Fehler %1</translation>
    </message>
</context>
<context>
    <name>GuiLogFiltersSetup</name>
    <message>
        <source>Trace</source>
        <translation>Ablaufverfolgung</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>Debug</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Log Setup</source>
        <translation>Protokolleinstellungen</translation>
    </message>
    <message>
        <source>Add or remove log content verbosity</source>
        <translation>Ausführlichkeit des Protokolls erhöhen oder verringern</translation>
    </message>
</context>
<context>
    <name>HidIfc</name>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;HID (human interface devices)</source>
        <translation>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;HID (Eingabegeräte für Menschen)</translation>
    </message>
    <message>
        <source>Gamepad</source>
        <translation>Gamepad</translation>
    </message>
    <message>
        <source>Joystick</source>
        <translation>Joystick</translation>
    </message>
    <message>
        <source>Pen tablet</source>
        <translation>Grafiktablett</translation>
    </message>
    <message>
        <source>Touch screen</source>
        <translation>Touchscreen</translation>
    </message>
    <message>
        <source>Touchpad</source>
        <translation>Touchpad</translation>
    </message>
</context>
<context>
    <name>InputDevSwitcher</name>
    <message>
        <source>Input Devices Switch</source>
        <translation>Umschalten der Eingabegeräte</translation>
    </message>
    <message>
        <source>&lt;p&gt;You can switch keyboard and mouse from one workplace to other using a hotkey combination which is shown at the bottom.
&lt;/p&gt;
&lt;p&gt;
Click on the edit box to the right of the &apos;Ctr+&apos; label and press the keyboard key to form a new hotkey.
Press &apos;Reset&apos; button to disable the hotkey at all.
&lt;/p&gt;
&lt;p&gt;&lt;b&gt;
It is a system wide hotkey, so be very carefull with its assignment!
&lt;/b&gt;&lt;/p&gt;

</source>
        <translation>&lt;p&gt;Mit der unten angezeigten Tastenkombination können Sie Tastatur und Maus von einem Arbeitsplatz auf einen anderen umschalten.
&lt;/p&gt;
&lt;p&gt;
Klicken Sie in das Eingabefeld rechts neben der Beschriftung „Strg +“ und drücken Sie die Taste für die neue Tastenkombination.
Mit der Schaltfläche „Zurücksetzen“ schalten Sie die Tastenkombination ganz ab.
&lt;/p&gt;
&lt;p&gt;&lt;b&gt;
Diese Tastenkombination gilt systemweit – wählen Sie sie daher mit großer Sorgfalt!
&lt;/b&gt;&lt;/p&gt;

</translation>
    </message>
    <message>
        <source>Ctrl +</source>
        <translation>Strg +</translation>
    </message>
    <message>
        <source>Press a keyboard key to form 
 a keyboard/mouse switcher hotkey </source>
        <translation>Drücken Sie eine Taste, um die 
 Tastenkombination zum Umschalten von Tastatur/Maus festzulegen </translation>
    </message>
    <message>
        <source>Hotkey Write Error</source>
        <translation>Fehler beim Speichern der Tastenkombination</translation>
    </message>
    <message>
        <source>Error writing keyboard/mouse
workplace switch hotkey.
Error code=%1</source>
        <translation>Die Tastenkombination zum Umschalten
von Tastatur/Maus konnte nicht gespeichert werden.
Fehlercode=%1</translation>
    </message>
</context>
<context>
    <name>KeyboardIfc</name>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;This class represents Keyboard devices</source>
        <translation>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Diese Klasse steht für Tastaturen</translation>
    </message>
</context>
<context>
    <name>LoginInfo</name>
    <message>
        <source>Account settings</source>
        <translation>Kontoeinstellungen</translation>
    </message>
    <message>
        <source>Choose the account this workplace logs on with by itself: when the computer starts, the LightDM display manager logs the workplace on to that account without a login screen and without asking for a password.
Choose &apos;Display Login Dialog&apos; to have the workplace show the login screen instead.
Select what type of account (domain or local) will be used.
For a local account, pick it from the drop-down list, which holds only the accounts that can log on by themselves.
For a domain account, enter the domain name and the account.</source>
        <translation>Wählen Sie das Konto, mit dem sich dieser Arbeitsplatz selbst anmeldet: Beim Start des Computers meldet der Anzeigemanager LightDM den Arbeitsplatz ohne Anmeldebildschirm und ohne Passwortabfrage bei diesem Konto an.
Wählen Sie „Anmeldedialog anzeigen“, damit der Arbeitsplatz stattdessen den Anmeldebildschirm zeigt.
Legen Sie fest, welche Art von Konto (Domäne oder lokal) verwendet wird.
Ein lokales Konto wählen Sie aus der Liste, die nur Konten enthält, die sich selbst anmelden können.
Für ein Domänenkonto geben Sie den Domänennamen und das Konto ein.</translation>
    </message>
    <message>
        <source>Select account type (local or domain)</source>
        <translation>Kontotyp auswählen (lokal oder Domäne)</translation>
    </message>
    <message>
        <source>Account type</source>
        <translation>Kontotyp</translation>
    </message>
    <message>
        <source>Local user account</source>
        <translation>Lokales Benutzerkonto</translation>
    </message>
    <message>
        <source>Check this radiobutton to enable selecting account from the local users list</source>
        <translation>Wählen Sie diese Option, um ein Konto aus der Liste der lokalen Benutzer auszuwählen</translation>
    </message>
    <message>
        <source>Local account</source>
        <translation>Lokales Konto</translation>
    </message>
    <message>
        <source>Domain user account</source>
        <translation>Domänenbenutzerkonto</translation>
    </message>
    <message>
        <source>Check this radiobutton to enable entering domain account and domain name to be used for login processing</source>
        <translation>Wählen Sie diese Option, um das Domänenkonto und den Domänennamen für die Anmeldung einzugeben</translation>
    </message>
    <message>
        <source>Domain account</source>
        <translation>Domänenkonto</translation>
    </message>
    <message>
        <source>Domain Name:</source>
        <translation>Domänenname:</translation>
    </message>
    <message>
        <source>Domain Name</source>
        <translation>Domänenname</translation>
    </message>
    <message>
        <source>Enter Domain name here</source>
        <translation>Geben Sie hier den Domänennamen ein</translation>
    </message>
    <message>
        <source>Domain Account:</source>
        <translation>Domänenkonto:</translation>
    </message>
    <message>
        <source>Enter Domain account here</source>
        <translation>Geben Sie hier das Domänenkonto ein</translation>
    </message>
    <message>
        <source>Local account:</source>
        <translation>Lokales Konto:</translation>
    </message>
    <message>
        <source>Select local user account</source>
        <translation>Lokales Benutzerkonto auswählen</translation>
    </message>
    <message>
        <source>Select local user account from this combobox</source>
        <translation>Wählen Sie in dieser Liste ein lokales Benutzerkonto aus</translation>
    </message>
    <message>
        <source>Open &apos;Users Accounts&apos; control pannel where you 
can view, add and edit local accounts for $(BRANDUP) users</source>
        <translation>Die Benutzerverwaltung „Benutzerkonten“ öffnen, in der Sie 
lokale Konten für $(BRANDUP)-Benutzer ansehen, hinzufügen und bearbeiten können</translation>
    </message>
    <message>
        <source>Press this button to open the system &apos;Local Users Accounts&apos; control panel. You can see, edit and add local user accounts there. </source>
        <translation>Klicken Sie auf diese Schaltfläche, um die Benutzerverwaltung „Lokale Benutzerkonten“ des Systems zu öffnen. Dort können Sie lokale Benutzerkonten ansehen, bearbeiten und hinzufügen. </translation>
    </message>
    <message>
        <source> User accounts</source>
        <translation> Benutzerkonten</translation>
    </message>
    <message>
        <source>User Account. Workplace %1</source>
        <translation>Benutzerkonto – Arbeitsplatz %1</translation>
    </message>
    <message>
        <source>Display Login Dialog</source>
        <translation>Anmeldedialog anzeigen</translation>
    </message>
    <message>
        <source>This account can&apos;t log on by itself: %1.</source>
        <translation>Dieses Konto kann sich nicht selbst anmelden: %1.</translation>
    </message>
    <message>
        <source>The stored account is not used: %1.</source>
        <translation>Das gespeicherte Konto wird nicht verwendet: %1.</translation>
    </message>
</context>
<context>
    <name>MicIfc</name>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Audio capture device</source>
        <translation>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Audioaufnahmegerät</translation>
    </message>
</context>
<context>
    <name>MonitorConnection</name>
    <message>
        <source>Video outputs assignment</source>
        <translation>Zuweisung der Videoausgänge</translation>
    </message>
    <message>
        <source>&lt;p&gt;This dialog box allows you to set some advanced options for the video adapters: the type of mouse pointer (software or hardware) and video output assignment for the particular video adapter surface.&lt;br/&gt;
You see a list of video adapter&apos;s surfaces . There are the video adapters outputs on the right of each surface.&lt;br/&gt;
You can select which output(s) you prefer to be connected to the surface.&lt;br/&gt;
&apos;Hardware cursor&apos; checkbox allows to select what is a mouse pointer type.
There is no guarantee that Windows will satisfy your wishes, but you can try.
Keep in mind that it is necessary to reboot system to see if your changes were have been taken into account.&lt;br/&gt;
The output currently assigned to the surface is marked by the framed videooutput image and emphasised checkbox&apos;s text.
&lt;/p&gt;</source>
        <translation>&lt;p&gt;In diesem Dialog legen Sie erweiterte Optionen für die Grafikkarten fest: die Art des Mauszeigers (Software oder Hardware) und die Zuweisung der Videoausgänge zu einer bestimmten Ausgabefläche der Grafikkarte.&lt;br/&gt;
Sie sehen eine Liste der Ausgabeflächen der Grafikkarten. Rechts neben jeder Fläche stehen die Ausgänge der Grafikkarte.&lt;br/&gt;
Sie können wählen, welche Ausgänge mit der Fläche verbunden werden sollen.&lt;br/&gt;
Mit dem Kontrollkästchen „Hardware-Mauszeiger“ wählen Sie die Art des Mauszeigers.
Es ist nicht garantiert, dass Windows Ihre Wünsche erfüllt, aber Sie können es versuchen.
Beachten Sie, dass Sie erst nach einem Neustart des Systems sehen, ob Ihre Änderungen übernommen wurden.&lt;br/&gt;
Der Ausgang, der der Fläche derzeit zugewiesen ist, ist durch einen Rahmen um das Bild des Videoausgangs und einen hervorgehobenen Text des Kontrollkästchens gekennzeichnet.
&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Warning! There are advanced settings for experienced users only!</source>
        <translation>Achtung! Diese erweiterten Einstellungen sind nur für erfahrene Benutzer gedacht!</translation>
    </message>
    <message>
        <source>Enable/disable display cloning mode</source>
        <translation>Klonmodus für Bildschirme ein- oder ausschalten</translation>
    </message>
    <message>
        <source>Display cloning enables to output video from one video adapter surface to several monitors</source>
        <translation>Beim Klonen wird das Bild einer Ausgabefläche der Grafikkarte auf mehreren Monitoren ausgegeben</translation>
    </message>
    <message>
        <source>Enable display cloning</source>
        <translation>Bildschirmklonen aktivieren</translation>
    </message>
    <message>
        <source>Close the dialog</source>
        <translation>Dialog schließen</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source> (Used with %1.%2)</source>
        <translation> (verwendet mit %1.%2)</translation>
    </message>
    <message>
        <source> (Forced to %1.%2)</source>
        <translation> (fest zugewiesen: %1.%2)</translation>
    </message>
    <message>
        <source>Device is not found in the system</source>
        <translation>Das Gerät wurde im System nicht gefunden</translation>
    </message>
    <message>
        <source>Conflicting devices:
</source>
        <translation>Geräte in Konflikt:
</translation>
    </message>
    <message>
        <source>Can&apos;t reassign video output
</source>
        <translation>Der Videoausgang kann nicht neu zugewiesen werden
</translation>
    </message>
    <message>
        <source>Can&apos;t set display flags:
</source>
        <translation>Die Bildschirm-Flags können nicht gesetzt werden:
</translation>
    </message>
</context>
<context>
    <name>MouseIfc</name>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;This class represents Mouse devices</source>
        <translation>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Diese Klasse steht für Mäuse</translation>
    </message>
</context>
<context>
    <name>MsgBoxSupport</name>
    <message>
        <source>Support Request</source>
        <translation>Support-Anfrage</translation>
    </message>
    <message>
        <source>Enable $(BRANDUP) and Reboot</source>
        <translation>$(BRANDUP) aktivieren und neu starten</translation>
    </message>
    <message>
        <source>Reboot</source>
        <translation>Neu starten</translation>
    </message>
</context>
<context>
    <name>NoAgainMsgBox</name>
    <message>
        <source>Don&apos;t show this again</source>
        <translation>Nicht mehr anzeigen</translation>
    </message>
</context>
<context>
    <name>PrivateTempFolder</name>
    <message>
        <source>The temporary folder %1 is not a folder.</source>
        <translation>Der temporäre Ordner %1 ist kein Ordner.</translation>
    </message>
    <message>
        <source>The temporary folder %1 does not exist.</source>
        <translation>Der temporäre Ordner %1 existiert nicht.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source> Control</source>
        <translation> Control</translation>
    </message>
    <message>
        <source>Datastore error</source>
        <translation>Fehler des Datenspeichers</translation>
    </message>
    <message>
        <source>Can&apos;t start $(BRANDUP) because of DS error:
%1</source>
        <translation>$(BRANDUP) kann wegen eines Fehlers des Datenspeichers nicht gestartet werden:
%1</translation>
    </message>
    <message>
        <source>Computer</source>
        <translation>Computer</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Bildschirm</translation>
    </message>
    <message>
        <source>Standard display</source>
        <translation>Standardbildschirm</translation>
    </message>
    <message>
        <source>Keyboard</source>
        <translation>Tastatur</translation>
    </message>
    <message>
        <source>Standard keyboard</source>
        <translation>Standardtastatur</translation>
    </message>
    <message>
        <source>Sound card</source>
        <translation>Soundkarte</translation>
    </message>
    <message>
        <source>Standard sound card</source>
        <translation>Standard-Soundkarte</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Mikrofon</translation>
    </message>
    <message>
        <source>Standard microphone</source>
        <translation>Standardmikrofon</translation>
    </message>
    <message>
        <source>HID device</source>
        <translation>HID-Gerät</translation>
    </message>
    <message>
        <source>Standard HID device</source>
        <translation>Standard-HID-Gerät</translation>
    </message>
    <message>
        <source>Mouse</source>
        <translation>Maus</translation>
    </message>
    <message>
        <source>Standard mouse</source>
        <translation>Standardmaus</translation>
    </message>
    <message>
        <source>Monitor</source>
        <translation>Monitor</translation>
    </message>
    <message>
        <source>Standard monitor</source>
        <translation>Standardmonitor</translation>
    </message>
    <message>
        <source>USB hub</source>
        <translation>USB-Hub</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nein</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
</context>
<context>
    <name>SelectApps</name>
    <message>
        <source>Select Apllications</source>
        <translation>Anwendungen auswählen</translation>
    </message>
    <message>
        <source>You can setup workplace %1 so that its programs will use certain IP address. To do this, specify IP address and choose the applying mode</source>
        <translation>Sie können Arbeitsplatz %1 so einrichten, dass seine Programme eine bestimmte IP-Adresse verwenden. Geben Sie dazu die IP-Adresse an und wählen Sie, wie sie angewendet wird</translation>
    </message>
    <message>
        <source>&lt;p&gt;To function properly, some network programs need an IP address of their own at each workplace: a program that allows one running copy per address, or a server that tells its clients apart by the address they come from, works at several workplaces at once only when each workplace uses a different IP address.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Manche Netzwerkprogramme brauchen an jedem Arbeitsplatz eine eigene IP-Adresse, um richtig zu funktionieren: Ein Programm, das je Adresse nur eine laufende Instanz zulässt, oder ein Server, der seine Clients an ihrer Absenderadresse unterscheidet, läuft nur dann an mehreren Arbeitsplätzen gleichzeitig, wenn jeder Arbeitsplatz eine andere IP-Adresse verwendet.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Select IP addres from the list</source>
        <translation>IP-Adresse aus der Liste auswählen</translation>
    </message>
    <message>
        <source>Select the IP address assigned to workplace.
Only static IP addresses allowed to be assigned to workplaces.</source>
        <translation>Wählen Sie die IP-Adresse, die dem Arbeitsplatz zugewiesen wird.
Arbeitsplätzen können nur statische IP-Adressen zugewiesen werden.</translation>
    </message>
    <message>
        <source>Select rule for IP address assignment</source>
        <translation>Regel für die Zuweisung der IP-Adresse auswählen</translation>
    </message>
    <message>
        <source>Selective applying to specified IP address (common to all workplaces)</source>
        <translation>Gezielte Zuordnung der IP-Adresse (für alle Arbeitsplätze gleich)</translation>
    </message>
    <message>
        <source>IP address is bound to all applications</source>
        <translation>Die IP-Adresse gilt für alle Anwendungen</translation>
    </message>
    <message>
        <source>Every program started at the workplace uses the selected IP address.</source>
        <translation>Jedes am Arbeitsplatz gestartete Programm verwendet die ausgewählte IP-Adresse.</translation>
    </message>
    <message>
        <source>Apply to all programs and folders at the workplace</source>
        <translation>Für alle Programme und Ordner am Arbeitsplatz</translation>
    </message>
    <message>
        <source>IP address is bound to the applications from the list below</source>
        <translation>Die IP-Adresse gilt für die Anwendungen aus der Liste unten</translation>
    </message>
    <message>
        <source>Only the programs of the list below, and the programs inside its folders, use the selected IP address.</source>
        <translation>Nur die Programme aus der Liste unten und die Programme in ihren Ordnern verwenden die ausgewählte IP-Adresse.</translation>
    </message>
    <message>
        <source>Apply to only selected programs and folders</source>
        <translation>Nur für ausgewählte Programme und Ordner</translation>
    </message>
    <message>
        <source>IP address is bound to all applications except of list below</source>
        <translation>Die IP-Adresse gilt für alle Anwendungen außer denen aus der Liste unten</translation>
    </message>
    <message>
        <source>Every program except those of the list below, and those inside its folders, uses the selected IP address.</source>
        <translation>Jedes Programm außer denen aus der Liste unten und denen in ihren Ordnern verwendet die ausgewählte IP-Adresse.</translation>
    </message>
    <message>
        <source>Apply to all but selected programs and folders</source>
        <translation>Für alle außer den ausgewählten Programmen und Ordnern</translation>
    </message>
    <message>
        <source>List of applications</source>
        <translation>Liste der Anwendungen</translation>
    </message>
    <message>
        <source>The programs and folders the selected rule applies to.</source>
        <translation>Die Programme und Ordner, für die die ausgewählte Regel gilt.</translation>
    </message>
    <message>
        <source>Object Title</source>
        <translation>Objektname</translation>
    </message>
    <message>
        <source>Object Path</source>
        <translation>Objektpfad</translation>
    </message>
    <message>
        <source>Remove selected item from the table above</source>
        <translation>Ausgewählten Eintrag aus der Tabelle oben entfernen</translation>
    </message>
    <message>
        <source>Remove from list</source>
        <translation>Aus Liste entfernen</translation>
    </message>
    <message>
        <source>Open application selecting dialog</source>
        <translation>Dialog zur Auswahl von Anwendungen öffnen</translation>
    </message>
    <message>
        <source>Add to list ...</source>
        <translation>Zur Liste hinzufügen ...</translation>
    </message>
</context>
<context>
    <name>ServiceAccess</name>
    <message>
        <source>Service not running</source>
        <translation>Dienst läuft nicht</translation>
    </message>
    <message>
        <source>Access denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>The $(BRANDUP) service morvsvc is not running, so the workplaces can&apos;t be managed.

Start it as root:
    systemctl start morvsvc
and have it start with the machine:
    systemctl enable morvsvc</source>
        <translation>Der $(BRANDUP)-Dienst morvsvc läuft nicht, daher können die Arbeitsplätze nicht verwaltet werden.

Starten Sie ihn als root:
    systemctl start morvsvc
und lassen Sie ihn mit dem System starten:
    systemctl enable morvsvc</translation>
    </message>
    <message>
        <source>You may not manage the workplaces: on this machine only root may.

Start the program as root, or have the service&apos;s administrators&apos; group set (MORVSVC_ADMIN_GROUP in the morvsvc unit).</source>
        <translation>Sie dürfen die Arbeitsplätze nicht verwalten: Auf diesem Rechner darf das nur root.

Starten Sie das Programm als root oder lassen Sie die Administratorgruppe des Dienstes festlegen (MORVSVC_ADMIN_GROUP in der Unit morvsvc).</translation>
    </message>
    <message>
        <source>You may not manage the workplaces: only root and the members of the group &quot;%1&quot; may.

An administrator adds you to the group with:
    usermod -a -G %1 %2
then you log out and in again.</source>
        <translation>Sie dürfen die Arbeitsplätze nicht verwalten: Das dürfen nur root und die Mitglieder der Gruppe „%1“.

Ein Administrator nimmt Sie mit folgendem Befehl in die Gruppe auf:
    usermod -a -G %1 %2
Danach melden Sie sich ab und wieder an.</translation>
    </message>
</context>
<context>
    <name>SetAffinity</name>
    <message>
        <source>Workplace CPU Cores Usage</source>
        <translation>CPU-Kerne der Arbeitsplätze</translation>
    </message>
    <message>
        <source>Use checkboxes to distribute CPU cores between workplaces</source>
        <translation>Verteilen Sie die CPU-Kerne mit den Kontrollkästchen auf die Arbeitsplätze</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>SetTermToDev</name>
    <message>
        <source>Device to workplace(s) assignment</source>
        <translation>Zuweisung von Geräten zu Arbeitsplätzen</translation>
    </message>
    <message>
        <source>&lt;p&gt;You can assign here device(s) to particular $(BRANDUP) workplaces.&lt;br/&gt;
If the device is allowed to be shared (can be assigned to several or all workplaces), you can select the required appointments by check boxes.&lt;br/&gt;
If sharing is forbiden for this type of device, use the radiobutton set to assign the device to the particular workplace.&lt;br/&gt;
&apos;To all&apos; checkbox (for shared devices only) makes device to be shared by all workplaces.&lt;br/&gt;
&apos;To nothing&apos; button makes devices to be &apos;free&apos; (i.e. this device is not using by any workplace).
&lt;/p&gt;</source>
        <translation>&lt;p&gt;Hier können Sie Geräte bestimmten $(BRANDUP)-Arbeitsplätzen zuweisen.&lt;br/&gt;
Darf das Gerät gemeinsam genutzt werden (also mehreren oder allen Arbeitsplätzen zugewiesen werden), wählen Sie die gewünschten Arbeitsplätze mit den Kontrollkästchen aus.&lt;br/&gt;
Ist die gemeinsame Nutzung für diesen Gerätetyp nicht erlaubt, weisen Sie das Gerät mit den Optionsfeldern einem bestimmten Arbeitsplatz zu.&lt;br/&gt;
Mit „Alle“ (nur bei gemeinsam nutzbaren Geräten) wird das Gerät von allen Arbeitsplätzen gemeinsam genutzt.&lt;br/&gt;
Mit „Keiner“ wird das Gerät „frei“ (d. h. kein Arbeitsplatz verwendet es).
&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
</context>
<context>
    <name>SharedDevicesHideout</name>
    <message>
        <source>Press to show or hide devices shared with all workplaces.</source>
        <translation>Klicken Sie hier, um die von allen Arbeitsplätzen gemeinsam genutzten Geräte ein- oder auszublenden.</translation>
    </message>
    <message>
        <source>Hide shared devices</source>
        <translation>Gemeinsam genutzte Geräte ausblenden</translation>
    </message>
    <message>
        <source>Shared devices</source>
        <translation>Gemeinsam genutzte Geräte</translation>
    </message>
    <message>
        <source>Show shared devices</source>
        <translation>Gemeinsam genutzte Geräte anzeigen</translation>
    </message>
    <message>
        <source>Hidden shared devices</source>
        <translation>Gemeinsam genutzte Geräte (ausgeblendet)</translation>
    </message>
</context>
<context>
    <name>SiteInterface</name>
    <message>
        <source>Corrupted site reply.Error 0</source>
        <translation>Beschädigte Antwort des Servers. Fehler 0</translation>
    </message>
    <message>
        <source>Corrupted site reply.Error 1</source>
        <translation>Beschädigte Antwort des Servers. Fehler 1</translation>
    </message>
    <message>
        <source>Corrupted site reply.Error 2</source>
        <translation>Beschädigte Antwort des Servers. Fehler 2</translation>
    </message>
    <message>
        <source>Corrupted site reply.Error 3</source>
        <translation>Beschädigte Antwort des Servers. Fehler 3</translation>
    </message>
    <message>
        <source>Corrupted site reply.Error 4</source>
        <translation>Beschädigte Antwort des Servers. Fehler 4</translation>
    </message>
    <message>
        <source>Internal error: null site reply</source>
        <translation>Interner Fehler: keine Antwort des Servers</translation>
    </message>
    <message>
        <source>
Check your internet connection and retry, please. If this error repeats permanently ask the $(BRANDUP) support team for the help.</source>
        <translation>
Bitte prüfen Sie Ihre Internetverbindung und versuchen Sie es erneut. Wenn der Fehler immer wieder auftritt, wenden Sie sich an das Support-Team von $(BRANDUP).</translation>
    </message>
    <message>
        <source>ERROR: Can&apos;t parse response</source>
        <translation>FEHLER: Die Antwort kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>
The support service answered HTTP %1.</source>
        <translation>
Der Support-Dienst antwortete mit HTTP %1.</translation>
    </message>
</context>
<context>
    <name>SiteRequestRepeater</name>
    <message>
        <source>Connecting, try #%1.</source>
        <translation>Verbindungsaufbau, Versuch %1.</translation>
    </message>
    <message>
        <source>QNetworkReply error=%1
(%2)</source>
        <translation>QNetworkReply-Fehler=%1
(%2)</translation>
    </message>
    <message>
        <source>ERROR:Http status: %1 (%2) 
Data: %3</source>
        <translation>FEHLER: HTTP-Status: %1 (%2) 
Daten: %3</translation>
    </message>
    <message>
        <source>ERROR:Reply contains not hex data
Data: %1</source>
        <translation>FEHLER: Die Antwort enthält keine Hexadezimaldaten
Daten: %1</translation>
    </message>
</context>
<context>
    <name>SupportRequest</name>
    <message>
        <source>Support Request</source>
        <translation>Support-Anfrage</translation>
    </message>
    <message>
        <source>Select the most applicable request type from the list. The $(BRANDUP) technical report data will be selected based on your choice.
You can attach additional files to your request by &apos;Add Files&apos; button.
To read more detailed explanation of items press Shift-F1 combination, move mouse to the item and press the left mouse button</source>
        <translation>Wählen Sie in der Liste die Art der Anfrage, die am besten passt. Die Daten des technischen Berichts von $(BRANDUP) werden nach Ihrer Wahl zusammengestellt.
Mit der Schaltfläche „Dateien hinzufügen“ können Sie Ihrer Anfrage weitere Dateien beifügen.
Eine ausführlichere Erklärung der Elemente erhalten Sie, wenn Sie Umschalt+F1 drücken, die Maus auf das Element bewegen und die linke Maustaste drücken</translation>
    </message>
    <message>
        <source>Select your problem type</source>
        <translation>Art Ihres Problems auswählen</translation>
    </message>
    <message>
        <source>Select a type of your problem.
Default content of the $(BRANDUP) technical report
will be based on your choice</source>
        <translation>Wählen Sie die Art Ihres Problems.
Der Standardinhalt des technischen Berichts von $(BRANDUP)
richtet sich nach Ihrer Wahl</translation>
    </message>
    <message>
        <source>Request Type:</source>
        <translation>Art der Anfrage:</translation>
    </message>
    <message>
        <source>Just a question</source>
        <translation>Nur eine Frage</translation>
    </message>
    <message>
        <source>$(BRANDUP) does not work or brings an error at start</source>
        <translation>$(BRANDUP) funktioniert nicht oder meldet beim Start einen Fehler</translation>
    </message>
    <message>
        <source>My PC keeps hanging, restarting or glitching</source>
        <translation>Mein PC hängt, startet neu oder verhält sich fehlerhaft</translation>
    </message>
    <message>
        <source>Other issues</source>
        <translation>Andere Probleme</translation>
    </message>
    <message>
        <source>Your e-mail:</source>
        <translation>Ihre E-Mail:</translation>
    </message>
    <message>
        <source>Enter your valid e-mail address here</source>
        <translation>Geben Sie hier Ihre gültige E-Mail-Adresse ein</translation>
    </message>
    <message>
        <source>Send request to $(BRANDUP) support team</source>
        <translation>Anfrage an das Support-Team von $(BRANDUP) senden</translation>
    </message>
    <message>
        <source>Your request will be send to $(BRANDUP) support team.
The selected $(BRANDUP) report data and added files
will be attached to your request</source>
        <translation>Ihre Anfrage wird an das Support-Team von $(BRANDUP) gesendet.
Die ausgewählten Berichtsdaten von $(BRANDUP) und die hinzugefügten Dateien
werden Ihrer Anfrage angehängt</translation>
    </message>
    <message>
        <source> Create and Send Request</source>
        <translation> Anfrage erstellen und senden</translation>
    </message>
    <message>
        <source> Create $(BRANDUP) report</source>
        <translation> $(BRANDUP)-Bericht erstellen</translation>
    </message>
    <message>
        <source>Enter the problem description or a question here.</source>
        <translation>Beschreiben Sie hier das Problem oder stellen Sie Ihre Frage.</translation>
    </message>
    <message>
        <source>$(BRANDUP) Technical Report content</source>
        <translation>Inhalt des technischen Berichts von $(BRANDUP)</translation>
    </message>
    <message>
        <source>Short $(BRANDUP) installation information</source>
        <translation>Kurzinformationen zur Installation von $(BRANDUP)</translation>
    </message>
    <message>
        <source>Short $(BRANDUP) information will be included in the report:
$(BRANDUP) version, state, device and workplace configuration</source>
        <translation>Der Bericht enthält Kurzinformationen zu $(BRANDUP):
Version, Zustand sowie Geräte- und Arbeitsplatzkonfiguration von $(BRANDUP)</translation>
    </message>
    <message>
        <source>General $(BRANDUP) information</source>
        <translation>Allgemeine Informationen zu $(BRANDUP)</translation>
    </message>
    <message>
        <source>General Information + some Windows system information</source>
        <translation>Allgemeine Informationen + einige Windows-Systeminformationen</translation>
    </message>
    <message>
        <source>Windows SystemInfo utility output will be added to the $(BRANDUP) general information</source>
        <translation>Die Ausgabe des Windows-Programms SystemInfo wird den allgemeinen Informationen zu $(BRANDUP) hinzugefügt</translation>
    </message>
    <message>
        <source>Basic system information</source>
        <translation>Grundlegende Systeminformationen</translation>
    </message>
    <message>
        <source>General Information + detailed Windows system information</source>
        <translation>Allgemeine Informationen + ausführliche Windows-Systeminformationen</translation>
    </message>
    <message>
        <source>Like  &apos;Basic system information&apos; but the msifo32 utility will  be used instead of SystemInfo utility</source>
        <translation>Wie „Grundlegende Systeminformationen“, jedoch wird das Programm msifo32 statt SystemInfo verwendet</translation>
    </message>
    <message>
        <source>Detailed system information</source>
        <translation>Ausführliche Systeminformationen</translation>
    </message>
    <message>
        <source>Detailed system information + Windows Crash dumps</source>
        <translation>Ausführliche Systeminformationen + Windows-Absturzabbilder</translation>
    </message>
    <message>
        <source>Recent small Windows crash memory dumps (minidumps) will be added to detailed system information. 
This choice requires Administrator privileges.
Please use this choice reasonably as it can significantly increase the weight of the report.</source>
        <translation>Die letzten kleinen Windows-Speicherabbilder nach Abstürzen (Minidumps) werden den ausführlichen Systeminformationen hinzugefügt. 
Diese Auswahl erfordert Administratorrechte.
Bitte nutzen Sie diese Auswahl mit Bedacht, da sie den Bericht erheblich vergrößern kann.</translation>
    </message>
    <message>
        <source>Detailed debug information</source>
        <translation>Ausführliche Debug-Informationen</translation>
    </message>
    <message>
        <source>Attach additional files to your request</source>
        <translation>Weitere Dateien an Ihre Anfrage anhängen</translation>
    </message>
    <message>
        <source>You can attach additional files to your request
to help us to resolve your problem as quick as possible.
Examples of these files: screenshots with the problem
demonstration, support team requested data etc.</source>
        <translation>Sie können Ihrer Anfrage weitere Dateien anhängen,
damit wir Ihr Problem so schnell wie möglich lösen können.
Beispiele: Bildschirmfotos, die das Problem zeigen,
vom Support-Team angeforderte Daten usw.</translation>
    </message>
    <message>
        <source> Add Files</source>
        <translation> Dateien hinzufügen</translation>
    </message>
    <message>
        <source>Paste Windows clipboard content</source>
        <translation>Inhalt der Windows-Zwischenablage einfügen</translation>
    </message>
    <message>
        <source>Add content of the Windows clipbord to the report.
The text on the button changes depending on what is currently contained in the clipboard: image, plain or formatted (html) text.
</source>
        <translation>Fügt den Inhalt der Windows-Zwischenablage zum Bericht hinzu.
Die Beschriftung der Schaltfläche richtet sich nach dem aktuellen Inhalt der Zwischenablage: Bild, reiner oder formatierter (HTML-)Text.
</translation>
    </message>
    <message>
        <source> Paste</source>
        <translation> Einfügen</translation>
    </message>
    <message>
        <source>Files to be attached to your request</source>
        <translation>Dateien, die Ihrer Anfrage angehängt werden</translation>
    </message>
    <message>
        <source>These files will be attached to your request.
Press the cross-button to remove a file from the list.
Click on the file name to open it.</source>
        <translation>Diese Dateien werden Ihrer Anfrage angehängt.
Klicken Sie auf das Kreuz, um eine Datei aus der Liste zu entfernen.
Klicken Sie auf den Dateinamen, um die Datei zu öffnen.</translation>
    </message>
    <message>
        <source>Copy report to other place</source>
        <translation>Bericht an einen anderen Ort kopieren</translation>
    </message>
    <message>
        <source>Report is created in the temporary folder and it is deleted when &apos;Support Request&apos; window is destroyed.
This button allows you to write report to a computer filesystem permanently to have a copy in a known place.
</source>
        <translation>Der Bericht wird in einem temporären Ordner erstellt und gelöscht, sobald das Fenster „Support-Anfrage“ geschlossen wird.
Mit dieser Schaltfläche speichern Sie den Bericht dauerhaft im Dateisystem, damit Sie eine Kopie an einem bekannten Ort haben.
</translation>
    </message>
    <message>
        <source>Save Report copy to:</source>
        <translation>Berichtskopie speichern unter:</translation>
    </message>
    <message>
        <source>Report file location (click to copy)</source>
        <translation>Speicherort der Berichtsdatei (zum Kopieren klicken)</translation>
    </message>
    <message>
        <source>This is report archive location.
Click left mouse button on this label 
to copy location to the Windows clipboard.</source>
        <translation>Dies ist der Speicherort des Berichtsarchivs.
Klicken Sie mit der linken Maustaste auf diese Beschriftung, 
um den Pfad in die Windows-Zwischenablage zu kopieren.</translation>
    </message>
    <message>
        <source>Don&apos;t send anything</source>
        <translation>Nichts senden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Report File Path: %1</source>
        <translation>Pfad der Berichtsdatei: %1</translation>
    </message>
    <message>
        <source>&lt;No report file&gt;</source>
        <translation>&lt;Keine Berichtsdatei&gt;</translation>
    </message>
    <message>
        <source>This is the file location:
%1</source>
        <translation>Speicherort der Datei:
%1</translation>
    </message>
    <message>
        <source>Select files to attach</source>
        <translation>Anzuhängende Dateien auswählen</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Paste Image</source>
        <translation>Bild einfügen</translation>
    </message>
    <message>
        <source>Paste HTML</source>
        <translation>HTML einfügen</translation>
    </message>
    <message>
        <source>Paste Text</source>
        <translation>Text einfügen</translation>
    </message>
    <message>
        <source>Image write error</source>
        <translation>Fehler beim Schreiben des Bildes</translation>
    </message>
    <message>
        <source>Can&apos;t paste image from clipboard</source>
        <translation>Das Bild aus der Zwischenablage kann nicht eingefügt werden</translation>
    </message>
    <message>
        <source>Text write error</source>
        <translation>Fehler beim Schreiben des Textes</translation>
    </message>
    <message>
        <source>Can&apos;t paste text from clipboard</source>
        <translation>Der Text aus der Zwischenablage kann nicht eingefügt werden</translation>
    </message>
    <message>
        <source>Report file path has been copied to the Windows clipboard</source>
        <translation>Der Pfad der Berichtsdatei wurde in die Windows-Zwischenablage kopiert</translation>
    </message>
    <message>
        <source>Save Report</source>
        <translation>Bericht speichern</translation>
    </message>
    <message>
        <source>$(BRANDUP)report</source>
        <translation>$(BRANDUP)report</translation>
    </message>
    <message>
        <source>$(BRANDUP) report file (*.zip)</source>
        <translation>$(BRANDUP)-Berichtsdatei (*.zip)</translation>
    </message>
    <message>
        <source>Can&apos;t delete file</source>
        <translation>Datei kann nicht gelöscht werden</translation>
    </message>
    <message>
        <source>Can&apos;t delete the file 
%1</source>
        <translation>Folgende Datei kann nicht gelöscht werden: 
%1</translation>
    </message>
    <message>
        <source>Can&apos;t save file</source>
        <translation>Datei kann nicht gespeichert werden</translation>
    </message>
    <message>
        <source>Can&apos;t save file in $(BRANDUP) program folder, choose another folder please</source>
        <translation>Die Datei kann nicht im Programmordner von $(BRANDUP) gespeichert werden. Bitte wählen Sie einen anderen Ordner</translation>
    </message>
    <message>
        <source>Creating</source>
        <translation>Wird erstellt</translation>
    </message>
    <message>
        <source>Creating Report Error</source>
        <translation>Fehler beim Erstellen des Berichts</translation>
    </message>
    <message>
        <source>Can&apos;t create report
</source>
        <translation>Der Bericht kann nicht erstellt werden
</translation>
    </message>
    <message>
        <source>No temporary file could be made for the report.</source>
        <translation>Für den Bericht konnte keine temporäre Datei angelegt werden.</translation>
    </message>
    <message>
        <source>The attached file %1 could not be added.</source>
        <translation>Die angehängte Datei %1 konnte nicht hinzugefügt werden.</translation>
    </message>
    <message>
        <source>Sending</source>
        <translation>Wird gesendet</translation>
    </message>
    <message>
        <source>Can&apos;t start request sending</source>
        <translation>Das Senden der Anfrage kann nicht gestartet werden</translation>
    </message>
    <message>
        <source>Your request has been sent successfully</source>
        <translation>Ihre Anfrage wurde erfolgreich gesendet</translation>
    </message>
    <message>
        <source>
Request number is %1</source>
        <translation>
Ihre Anfragenummer lautet %1</translation>
    </message>
    <message>
        <source>Successful send</source>
        <translation>Erfolgreich gesendet</translation>
    </message>
    <message>
        <source>
You will be redirected to the $(BRANDUP)
support site now to finish of your request</source>
        <translation>
Sie werden jetzt zur Support-Website von $(BRANDUP)
weitergeleitet, um Ihre Anfrage abzuschließen</translation>
    </message>
    <message>
        <source>Redirecting</source>
        <translation>Weiterleitung</translation>
    </message>
    <message>
        <source>
Please open this address to finish your request:
%1</source>
        <translation>
Bitte öffnen Sie diese Adresse, um Ihre Anfrage abzuschließen:
%1</translation>
    </message>
    <message>
        <source>Report Send error</source>
        <translation>Fehler beim Senden des Berichts</translation>
    </message>
    <message>
        <source>Sorry. Can&apos;t send your request
due to the following error:
%1

Please send the request by your email application.
Email address of the $(BRANDUP) support team is:
%2

Don&apos;t forget to attach the $(BRANDUP) report file:
%3

Don&apos;t close the &apos;Support Request&apos; window
while you are sending email
to prevent report file deletion.</source>
        <translation>Ihre Anfrage kann leider nicht gesendet werden,
da folgender Fehler aufgetreten ist:
%1

Bitte senden Sie die Anfrage mit Ihrem E-Mail-Programm.
Die E-Mail-Adresse des Support-Teams von $(BRANDUP) lautet:
%2

Vergessen Sie nicht, die Berichtsdatei von $(BRANDUP) anzuhängen:
%3

Schließen Sie das Fenster „Support-Anfrage“ nicht,
solange Sie die E-Mail versenden,
damit die Berichtsdatei nicht gelöscht wird.</translation>
    </message>
    <message>
        <source>Collecting the system information. This can take a few minutes.</source>
        <translation>Die Systeminformationen werden gesammelt. Das kann einige Minuten dauern.</translation>
    </message>
    <message>
        <source>The attached file %1 was replaced after it was added. Remove it from the list and add it again if it is still the file to send.</source>
        <translation>Die angehängte Datei %1 wurde ersetzt, nachdem sie hinzugefügt wurde. Entfernen Sie sie aus der Liste und fügen Sie sie erneut hinzu, wenn sie noch die zu sendende Datei ist.</translation>
    </message>
    <message>
        <source>Connecting to the $(BRANDUP) support service...</source>
        <translation>Verbindung zum $(BRANDUP)-Support-Dienst wird hergestellt...</translation>
    </message>
</context>
<context>
    <name>SystemBlockView</name>
    <message>
        <source>&lt;html&gt; 
&lt;b&gt;This is your PC computer &apos;cabinet&apos;&lt;/b&gt;
&lt;body&gt;
&lt;br&gt;
It contains context menu with some usefull commands.
&lt;br&gt;
Bellow there is a &apos;box&apos; with devices which you need to configure your workplaces.
&lt;br&gt;
&lt;/body&gt;&lt;/html&gt;
</source>
        <translation>&lt;html&gt; 
&lt;b&gt;Dies ist das „Gehäuse“ Ihres PCs&lt;/b&gt;
&lt;body&gt;
&lt;br&gt;
Es hat ein Kontextmenü mit einigen nützlichen Befehlen.
&lt;br&gt;
Darunter befindet sich ein „Kasten“ mit den Geräten, die Sie zum Einrichten Ihrer Arbeitsplätze brauchen.
&lt;br&gt;
&lt;/body&gt;&lt;/html&gt;
</translation>
    </message>
    <message>
        <source>Spare and shared components</source>
        <translation>Freie und gemeinsam genutzte Komponenten</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Settings for all $(BRANDUP) created workplaces.</source>
        <translation>Einstellungen für alle von $(BRANDUP) angelegten Arbeitsplätze.</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
</context>
<context>
    <name>SystemDump</name>
    <message>
        <source>%1 could not be started.</source>
        <translation>%1 konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>Collecting the system information failed: %1 ended with code %2.</source>
        <translation>Das Sammeln der Systeminformationen ist fehlgeschlagen: %1 wurde mit Code %2 beendet.</translation>
    </message>
    <message>
        <source>The system information collector left no dump folder of its own in %1.</source>
        <translation>Das Programm zum Sammeln der Systeminformationen hat in %1 keinen eigenen Dump-Ordner hinterlassen.</translation>
    </message>
    <message>
        <source>The system dump file %1 could not be read.</source>
        <translation>Die System-Dump-Datei %1 konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The system dump folder %1 holds no zip file.</source>
        <translation>Der System-Dump-Ordner %1 enthält keine ZIP-Datei.</translation>
    </message>
    <message>
        <source>Collecting the system information was cancelled.</source>
        <translation>Das Sammeln der Systeminformationen wurde abgebrochen.</translation>
    </message>
</context>
<context>
    <name>TermSelector</name>
    <message>
        <source>To all</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>To none</source>
        <translation>Keiner</translation>
    </message>
</context>
<context>
    <name>Terminal</name>
    <message>
        <source>Workplace </source>
        <translation>Arbeitsplatz </translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Inventory</source>
        <translation>Inventar</translation>
    </message>
    <message>
        <source>THIS IS ERROR!</source>
        <translation>DAS IST EIN FEHLER!</translation>
    </message>
    <message>
        <source>Device conflicts</source>
        <translation>Gerätekonflikte</translation>
    </message>
    <message>
        <source>The device configuration you are saving
have some potentional conflicts!
The following devices are conflicting:
%1

Would you nevertheless try to save it?</source>
        <translation>Die Gerätekonfiguration, die Sie speichern,
enthält mögliche Konflikte!
Folgende Geräte stehen in Konflikt:
%1

Möchten Sie trotzdem versuchen, sie zu speichern?</translation>
    </message>
    <message>
        <source>User canceled conflicting
workplaces configuration</source>
        <translation>Der Benutzer hat die widersprüchliche
Konfiguration der Arbeitsplätze verworfen</translation>
    </message>
    <message>
        <source>The workplaces configuration could not be saved.</source>
        <translation>Die Konfiguration der Arbeitsplätze konnte nicht gespeichert werden.</translation>
    </message>
</context>
<context>
    <name>TerminalButton</name>
    <message>
        <source>Edit name</source>
        <translation>Namen bearbeiten</translation>
    </message>
    <message>
        <source>Automatic Login...</source>
        <translation>Automatische Anmeldung...</translation>
    </message>
    <message>
        <source>Choose the account this workplace logs on with by itself when the computer starts, without a login screen, or none.
After Apply, the account reaches the display manager when the workplaces get their seats at the next reboot. It needs the LightDM display manager: other display managers show their login screen on every workplace.</source>
        <translation>Wählen Sie das Konto, mit dem sich dieser Arbeitsplatz beim Start des Computers ohne Anmeldebildschirm selbst anmeldet, oder keines.
Nach „Übernehmen“ erhält der Anzeigemanager das Konto, wenn die Arbeitsplätze beim nächsten Neustart ihre Sitze bekommen. Dafür ist der Anzeigemanager LightDM nötig: Andere Anzeigemanager zeigen an jedem Arbeitsplatz ihren Anmeldebildschirm.</translation>
    </message>
    <message>
        <source>Force Relogin</source>
        <translation>Neuanmeldung erzwingen</translation>
    </message>
    <message>
        <source>Start Workplace</source>
        <translation>Arbeitsplatz starten</translation>
    </message>
    <message>
        <source>Hiding isn&apos;t allowed</source>
        <translation>Ausblenden nicht erlaubt</translation>
    </message>
    <message>
        <source>It is not allowed to hidethe main (first) workplace</source>
        <translation>Der Hauptarbeitsplatz (der erste) darf nicht ausgeblendet werden</translation>
    </message>
    <message>
        <source>It is not allowed to hide a workplace
which has device assignments</source>
        <translation>Ein Arbeitsplatz, dem Geräte zugewiesen sind,
darf nicht ausgeblendet werden</translation>
    </message>
</context>
<context>
    <name>TerminalNameDialog</name>
    <message>
        <source>Edit workplace name</source>
        <translation>Namen des Arbeitsplatzes bearbeiten</translation>
    </message>
    <message>
        <source>Enter new workplace name here</source>
        <translation>Geben Sie hier den neuen Namen des Arbeitsplatzes ein</translation>
    </message>
</context>
<context>
    <name>TerminalView</name>
    <message>
        <source>&lt;b&gt; Current workplace status &lt;/b&gt;
&lt;br&gt;
&lt;b&gt;Gray&lt;/b&gt; - the workplace will not start.
&lt;br&gt;&lt;b&gt;Red&lt;/b&gt; - the workplace is not operational, eg. does not contain monitor.
&lt;br&gt;&lt;b&gt;Yellow&lt;/b&gt; - the workplace will start but you will not be able to control it, eg. it does not contain mouse or keyboard.
&lt;br&gt;&lt;b&gt; Green&lt;/b&gt; - the workplace is fully operational, eg it does contain monitor, mouse and keyboard.</source>
        <translation>&lt;b&gt; Aktueller Zustand des Arbeitsplatzes &lt;/b&gt;
&lt;br&gt;
&lt;b&gt;Grau&lt;/b&gt; – der Arbeitsplatz startet nicht.
&lt;br&gt;&lt;b&gt;Rot&lt;/b&gt; – der Arbeitsplatz ist nicht betriebsbereit, z. B. weil kein Monitor vorhanden ist.
&lt;br&gt;&lt;b&gt;Gelb&lt;/b&gt; – der Arbeitsplatz startet, lässt sich aber nicht bedienen, z. B. weil Maus oder Tastatur fehlen.
&lt;br&gt;&lt;b&gt; Grün&lt;/b&gt; – der Arbeitsplatz ist voll betriebsbereit, d. h. Monitor, Maus und Tastatur sind vorhanden.</translation>
    </message>
    <message>
        <source>The account this workplace logs on with by itself, through the LightDM display manager. Click it to choose another account, or none.</source>
        <translation>Das Konto, mit dem sich dieser Arbeitsplatz über den Anzeigemanager LightDM selbst anmeldet. Klicken Sie darauf, um ein anderes Konto oder keines zu wählen.</translation>
    </message>
    <message>
        <source>Settings for current workpace</source>
        <translation>Einstellungen für den aktuellen Arbeitsplatz</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>The workplace is switched off</source>
        <translation>Der Arbeitsplatz ist ausgeschaltet</translation>
    </message>
    <message>
        <source>Workplace %1 menu</source>
        <translation>Menü von Arbeitsplatz %1</translation>
    </message>
</context>
<context>
    <name>TermsViewSettings</name>
    <message>
        <source>Workplaces Tab Settings</source>
        <translation>Einstellungen der Registerkarte „Arbeitsplätze“</translation>
    </message>
    <message>
        <source>Duration of device arrival indication</source>
        <translation>Dauer der Anzeige neu angeschlossener Geräte</translation>
    </message>
    <message>
        <source>Move this slider to set how long to indicate just inserted device</source>
        <translation>Legen Sie mit diesem Schieberegler fest, wie lange ein gerade angeschlossenes Gerät hervorgehoben wird</translation>
    </message>
    <message>
        <source>When a device is inserted in computer it is indicated by a purple frame around it.
This slider controls how long this indication is displayed.
The range of changes of this period is from 2 to 20 seconds in increments of two seconds.</source>
        <translation>Wird ein Gerät an den Computer angeschlossen, wird es mit einem violetten Rahmen hervorgehoben.
Dieser Schieberegler legt fest, wie lange diese Hervorhebung angezeigt wird.
Die Dauer lässt sich von 2 bis 20 Sekunden in Schritten von zwei Sekunden einstellen.</translation>
    </message>
    <message>
        <source>Show video surfaces not connected to video outputs</source>
        <translation>Ausgabeflächen ohne Verbindung zu einem Videoausgang anzeigen</translation>
    </message>
    <message>
        <source>Video card/adapter can have some &apos;Displays&apos; (surfaces) that are currently is not connected to any particular output connector of the card.
This check box shows/hides such &apos;Displays&apos;.
</source>
        <translation>Eine Grafikkarte kann „Bildschirme“ (Ausgabeflächen) haben, die derzeit mit keinem Ausgang der Karte verbunden sind.
Dieses Kontrollkästchen blendet solche „Bildschirme“ ein oder aus.
</translation>
    </message>
    <message>
        <source>Displays without Monitors</source>
        <translation>Bildschirme ohne Monitor</translation>
    </message>
    <message>
        <source>Show all or only top leaf USB hubs</source>
        <translation>Alle USB-Hubs oder nur die Hubs am Ende der Kette anzeigen</translation>
    </message>
    <message>
        <source>The USB hub that does not contain any device and the USB hub that has another USB hub connected can be shown or hidden.</source>
        <translation>USB-Hubs ohne angeschlossene Geräte und USB-Hubs, an denen ein weiterer USB-Hub hängt, können ein- oder ausgeblendet werden.</translation>
    </message>
    <message>
        <source>Show all USB hubs</source>
        <translation>Alle USB-Hubs anzeigen</translation>
    </message>
    <message>
        <source>Workplace will show all devices: exclusively connected and shared. Shared will be below exclusive, with shared mark</source>
        <translation>Der Arbeitsplatz zeigt alle Geräte an: exklusiv zugewiesene und gemeinsam genutzte. Gemeinsam genutzte stehen unter den exklusiven und sind als gemeinsam genutzt gekennzeichnet</translation>
    </message>
    <message>
        <source>Show shared devices in workplaces</source>
        <translation>Gemeinsam genutzte Geräte in Arbeitsplätzen anzeigen</translation>
    </message>
    <message>
        <source>Resize icons accorging to screen resolution</source>
        <translation>Symbolgröße an die Bildschirmauflösung anpassen</translation>
    </message>
    <message>
        <source>Check if program icons do not fit screen</source>
        <translation>Aktivieren Sie diese Option, wenn die Symbole des Programms nicht auf den Bildschirm passen</translation>
    </message>
    <message>
        <source>Adjust device icons size</source>
        <translation>Größe der Gerätesymbole anpassen</translation>
    </message>
    <message>
        <source>Distribute workplaces even</source>
        <translation>Arbeitsplätze gleichmäßig verteilen</translation>
    </message>
</context>
<context>
    <name>UsbTreeView</name>
    <message>
        <source>USB Tree</source>
        <translation>USB-Baum</translation>
    </message>
</context>
</TS>
