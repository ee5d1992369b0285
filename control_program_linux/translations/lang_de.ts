<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
    <context>
        <name>AudioIfc</name>
        <message>
            <source>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Audio render device</source>
            <translation>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Audiowiedergabegerät</translation>
        </message>
    </context>
    <context>
        <name>ControlForm</name>
        <message>
            <source>$(BRAND_PROG_NAME)</source>
            <translation>$(BRAND_PROG_NAME)</translation>
        </message>
        <message>
            <source>General Settings</source>
            <translation>Allgemeine Einstellungen</translation>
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
            <source>Manually by the '%1' button</source>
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
            <source>Extended Settings      </source>
            <translation>Erweiterte Einstellungen      </translation>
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
(Don't move to the system tray)</source>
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
            <source>Please remember that when you finish setup
of workstations, you need to Enable $(BRANDUP) 
and choose the method of starting workstations
on the 'General settings' tab in order 
for $(BRANDUP) to start its functionality</source>
            <translation>Denken Sie daran: Wenn Sie mit der Einrichtung
der Arbeitsplätze fertig sind, müssen Sie $(BRANDUP) aktivieren
und auf der Registerkarte „Allgemeine Einstellungen“
festlegen, wie die Arbeitsplätze gestartet werden,
damit $(BRANDUP) seine Arbeit aufnehmen kann.</translation>
        </message>
        <message>
            <source>Configuration save error</source>
            <translation>Fehler beim Speichern der Konfiguration</translation>
        </message>
        <message>
            <source>Can't save workplaces' configuration!</source>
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
            <source>Can't %1 $(BRANDUP) Service</source>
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
            <source>Reset Settings Error.Can't start morvsv.Error code=%1</source>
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
            <source>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;This is display device (more precisely video adapter surface)&lt;br&gt;Display device marked by 'A.S' identification, where A is adapter number, S is surface number of this adapter&lt;br&gt;Colorless (off) display image means that the surface is not connected to any video adapter output (and hence to any monitor)&lt;br&gt;Name of display device contains video card name, video output type and monitor name (if any connected to display device)</source>
            <translation>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Dies ist ein Bildschirmgerät (genauer: eine Ausgabefläche der Grafikkarte)&lt;br&gt;Bildschirmgeräte tragen die Kennung „A.S“: A ist die Nummer der Grafikkarte, S die Nummer der Ausgabefläche dieser Karte&lt;br&gt;Ein farbloses (ausgeschaltetes) Bild bedeutet, dass die Fläche mit keinem Ausgang der Grafikkarte (und damit mit keinem Monitor) verbunden ist&lt;br&gt;Der Name des Bildschirmgeräts enthält den Namen der Grafikkarte, die Art des Ausgangs und den Namen des angeschlossenen Monitors (falls vorhanden)</translation>
        </message>
    </context>
    <context>
        <name>GuiLog</name>
        <message>
            <source>Can't create logging engine.Error %1</source>
            <translation>Die Protokollierung kann nicht eingerichtet werden. Fehler %1</translation>
        </message>
    </context>
    <context>
        <name>GuiLogFiltersSetup</name>
        <message>
            <source>Log settings</source>
            <translation>Protokolleinstellungen</translation>
        </message>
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
    </context>
    <context>
        <name>HidIfc</name>
        <message>
            <source>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;HID (human interface devices)</source>
            <translation>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;HID (Eingabegeräte für Menschen)</translation>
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
        <name>MicIfc</name>
        <message>
            <source>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Audio capture device</source>
            <translation>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Audioaufnahmegerät</translation>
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
            <source>Don't show this again</source>
            <translation>Nicht mehr anzeigen</translation>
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
            <source>Can't start $(BRANDUP) because of DS error:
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
            <source>ERROR: Can't parse response</source>
            <translation>FEHLER: Die Antwort kann nicht gelesen werden</translation>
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
</TS>
