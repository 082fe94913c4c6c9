<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="de_DE">
<context>
    <name>klv</name>
    <message>
        <source>Datei</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Neu</source>
        <translation>New</translation>
    </message>
    <message>
        <source>Laden</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Speichern als ..</source>
        <translation>Save as ..</translation>
    </message>
    <message>
        <source>Drucken</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Beenden</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Deutsch</source>
        <translation>German</translation>
    </message>
    <message>
        <source>Englisch</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Verbindung</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>Seriell</source>
        <translation>Serial</translation>
    </message>
    <message>
        <source>RS232 / USB</source>
        <translation>RS232 / USB</translation>
    </message>
    <message>
        <source>Netzwerk</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>IP Nummer</source>
        <translation>IP number</translation>
    </message>
    <message>
        <source>Trennen + Neu</source>
        <translation>Disconnect + rescan</translation>
    </message>
    <message>
        <source>Aktualisiert bestehende Verbindungskanaele</source>
        <translation>Updates the existing connection channels</translation>
    </message>
    <message>
        <source>Modul</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>Auslesen</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Programmieren</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>Loeschen</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>WatchDog setzen</source>
        <translation>Set watchdog</translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>Hex file</source>
        <translation>Hex file</translation>
    </message>
    <message>
        <source>Vexo Update</source>
        <translation>Vexo update</translation>
    </message>
    <message>
        <source>Hilfe</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>KLV-Hilfe</source>
        <translation>KLV help</translation>
    </message>
    <message>
        <source>Homepage</source>
        <translation>Homepage</translation>
    </message>
    <message>
        <source>Zum Shop ..</source>
        <translation>To the shop ..</translation>
    </message>
    <message>
        <source>Info ..</source>
        <translation>About ..</translation>
    </message>
    <message>
        <source>Konfiguration</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Verdrahtung</source>
        <translation>Wiring</translation>
    </message>
    <message>
        <source>Beschreibung</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Netzwerk-Module</source>
        <translation>Network modules</translation>
    </message>
    <message>
        <source>Netzwerk-Log</source>
        <translation>Network log</translation>
    </message>
    <message>
        <source>Messages</source>
        <translation>Messages</translation>
    </message>
    <message>
        <source>Service</source>
        <translation>Service</translation>
    </message>
    <message>
        <source>Ausgang</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Freier Modulname</source>
        <translation>Free module name</translation>
    </message>
    <message>
        <source>Modulbezeichner max. 20 Zeichen</source>
        <translation>Module name, max. 20 characters</translation>
    </message>
    <message>
        <source>Modul ueberschreiben</source>
        <translation>Overwrite module</translation>
    </message>
    <message>
        <source>Modulnamen ueberschreiben</source>
        <translation>Overwrite module name</translation>
    </message>
    <message>
        <source>KLV Konfigurator</source>
        <translation>KLV Configurator</translation>
    </message>
    <message>
        <source>letzte Arbeits-Einstellungen</source>
        <translation>last working settings</translation>
    </message>
    <message>
        <source>Keine Verbindung</source>
        <translation>No connection</translation>
    </message>
    <message>
        <source>Keine Verbindung zum Modul</source>
        <translation>No connection to the module</translation>
    </message>
    <message>
        <source>Schliesst nach Ende des laufenden Vorgangs ...</source>
        <translation>Closing when the running operation has ended ...</translation>
    </message>
    <message>
        <source>Hilfe-Datei nicht gefunden</source>
        <translation>Help file not found</translation>
    </message>
    <message>
        <source>Inhalt</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>Zurueck</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Vor</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>Datenblatt nicht gefunden</source>
        <translation>Data sheet not found</translation>
    </message>
    <message>
        <source>Datenblatt kann nicht gelesen werden</source>
        <translation>Data sheet cannot be read</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Telefon</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>Fax</source>
        <translation>Fax</translation>
    </message>
    <message>
        <source>Kein Programm zum Oeffnen der Adresse gefunden</source>
        <translation>No program found to open the address</translation>
    </message>
    <message>
        <source>Arbeits-Einstellungen nicht vollstaendig gelesen</source>
        <translation>Working settings not completely read</translation>
    </message>
    <message>
        <source>Arbeits-Einstellungen nicht gespeichert</source>
        <translation>Working settings not saved</translation>
    </message>
    <message>
        <source>%1 kann nicht gelesen werden; bleibt unveraendert, dieser Lauf verwendet Standardwerte</source>
        <translation>%1 cannot be read; left unchanged, this run uses defaults</translation>
    </message>
    <message>
        <source>%1 kann nicht geschrieben werden</source>
        <translation>%1 cannot be written</translation>
    </message>
    <message>
        <source>%1 nicht gespeichert: die Datei konnte nicht gelesen werden und bleibt unveraendert</source>
        <translation>%1 not saved: the file could not be read and is left unchanged</translation>
    </message>
    <message>
        <source>Liste loeschen</source>
        <translation>Clear list</translation>
    </message>
    <message>
        <source>verbunden mit</source>
        <translation>connected to</translation>
    </message>
    <message>
        <source>Modul Nummer</source>
        <translation>Module number</translation>
    </message>
    <message>
        <source>an Port</source>
        <translation>on port</translation>
    </message>
    <message>
        <source>Ethernet Interface</source>
        <translation>Ethernet interface</translation>
    </message>
    <message>
        <source>Modul mit Halbleiter-Ausgang</source>
        <translation>Module with semiconductor output</translation>
    </message>
    <message>
        <source>Modul mit Relais-Ausgang</source>
        <translation>Module with relay output</translation>
    </message>
    <message>
        <source>Modul-Typ</source>
        <translation>Module type</translation>
    </message>
    <message>
        <source>Watchdog Signal</source>
        <translation>Watchdog signal</translation>
    </message>
    <message>
        <source>Watchdog Signal nach Zeitueberschreitung</source>
        <translation>Watchdog signal after time-out</translation>
    </message>
    <message>
        <source>Suche Modul ..</source>
        <translation>Searching module ..</translation>
    </message>
    <message>
        <source>Verbinde mit MAC </source>
        <translation>Connecting to MAC </translation>
    </message>
    <message>
        <source>Verbinde mit IP </source>
        <translation>Connecting to IP </translation>
    </message>
    <message>
        <source>Uebertrage Kanal</source>
        <translation>Transferring channel</translation>
    </message>
    <message>
        <source>Firmware-Version nicht lesbar</source>
        <translation>Firmware version not readable</translation>
    </message>
    <message>
        <source>Einstellungen veraendert</source>
        <translation>Settings changed</translation>
    </message>
    <message>
        <source>Daten fehlerhaft</source>
        <translation>Invalid data</translation>
    </message>
    <message>
        <source>MAC Adresse waehlen</source>
        <translation>Choose MAC address</translation>
    </message>
    <message>
        <source>Modul nicht gefunden!</source>
        <translation>Module not found!</translation>
    </message>
    <message>
        <source>Verbindung nicht moeglich!</source>
        <translation>Connection not possible!</translation>
    </message>
    <message>
        <source>gesteuert von Eingang</source>
        <translation>controlled by input</translation>
    </message>
    <message>
        <source>gesteuert von Fern-Eingang</source>
        <translation>controlled by remote input</translation>
    </message>
    <message>
        <source>Mausklick schaltet Negierung der Eingaenge ein oder aus</source>
        <translation>Mouse click switches the negation of the inputs on or off</translation>
    </message>
    <message>
        <source>Puls</source>
        <translation>Pulse</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Periode</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>Verzoegerung</source>
        <translation>Delay</translation>
    </message>
    <message>
        <source>Nachlauf</source>
        <translation>Run-on</translation>
    </message>
    <message>
        <source>Impuls</source>
        <translation>Pulse length</translation>
    </message>
    <message>
        <source>Freilaufend</source>
        <translation>Free-running</translation>
    </message>
    <message>
        <source>Ohne Zeitfunktion</source>
        <translation>No time function</translation>
    </message>
    <message>
        <source>Direkt vom Eingang</source>
        <translation>Directly from input</translation>
    </message>
    <message>
        <source>Einschaltverzoegerung</source>
        <translation>On-delay</translation>
    </message>
    <message>
        <source>Ausschaltverzoegerung</source>
        <translation>Off-delay</translation>
    </message>
    <message>
        <source>Takt (Puls/Pause)</source>
        <translation>Clock (pulse/pause)</translation>
    </message>
    <message>
        <source>Takt (Puls/Periode)</source>
        <translation>Clock (pulse/period)</translation>
    </message>
    <message>
        <source>Einschalt Wischer</source>
        <translation>On wiper</translation>
    </message>
    <message>
        <source>Ausschalt Wischer</source>
        <translation>Off wiper</translation>
    </message>
    <message>
        <source>Fern Eingang</source>
        <translation>Remote input</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>sec</source>
        <translation>sec</translation>
    </message>
    <message>
        <source>min</source>
        <translation>min</translation>
    </message>
    <message>
        <source>h</source>
        <translation>h</translation>
    </message>
    <message>
        <source>Automatische Meldungen</source>
        <translation>Automatic messages</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Alle Aus</source>
        <translation>All off</translation>
    </message>
    <message>
        <source>Daten-Telegramm</source>
        <translation>Data telegram</translation>
    </message>
    <message>
        <source>Ueberwachungszeit</source>
        <translation>Monitoring time</translation>
    </message>
    <message>
        <source>Ablauf der Ueberwachungszeit</source>
        <translation>Monitoring time elapsed</translation>
    </message>
    <message>
        <source>Gesteuert vom Eingang</source>
        <translation>Controlled by input</translation>
    </message>
    <message>
        <source>Gesteuert von Eingaengen</source>
        <translation>Controlled by inputs</translation>
    </message>
    <message>
        <source>Keine Verbindung zum Eingang</source>
        <translation>No link to an input</translation>
    </message>
    <message>
        <source>Gesteuert vom Fern-Eingang</source>
        <translation>Controlled by remote input</translation>
    </message>
    <message>
        <source>Keine Verbindung zum Ausgang (Watchdog Signal)</source>
        <translation>No link to an output (watchdog signal)</translation>
    </message>
    <message>
        <source>Keine Verbindung zum Ausgang</source>
        <translation>No link to an output</translation>
    </message>
    <message>
        <source>Steuert Ausgang</source>
        <translation>Controls output</translation>
    </message>
    <message>
        <source>Steuert Ausgaenge</source>
        <translation>Controls outputs</translation>
    </message>
    <message>
        <source>Halbleiter Ausgang</source>
        <translation>semiconductor output</translation>
    </message>
    <message>
        <source>Relais Ausgang</source>
        <translation>relay output</translation>
    </message>
    <message>
        <source>KLV-Modul mit %s Interface und %s</source>
        <translation>KLV module with %s interface and %s</translation>
    </message>
    <message>
        <source>KLV-Modul</source>
        <translation>KLV module</translation>
    </message>
    <message>
        <source>Seite</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>von</source>
        <translation>of</translation>
    </message>
    <message>
        <source>Serien-Nummer</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Modul-Name</source>
        <translation>Module name</translation>
    </message>
    <message>
        <source>Aktuelle Programmversion</source>
        <translation>Current program version</translation>
    </message>
    <message>
        <source>Alle Rechte vorbehalten</source>
        <translation>All rights reserved</translation>
    </message>
    <message>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Anschlussbelegung</source>
        <translation>Terminal assignment</translation>
    </message>
    <message>
        <source>Modulbeschreibung</source>
        <translation>Module description</translation>
    </message>
    <message>
        <source>Daten Telegramme</source>
        <translation>Data telegrams</translation>
    </message>
    <message>
        <source>Bedingung</source>
        <translation>Condition</translation>
    </message>
    <message>
        <source>Keine Notizen angelegt</source>
        <translation>No notes written</translation>
    </message>
    <message>
        <source>Bemerkungen</source>
        <translation>Remarks</translation>
    </message>
    <message>
        <source>Messages are enabled and linked to inputs I0..7</source>
        <translation>Messages are enabled and linked to inputs I0..7</translation>
    </message>
    <message>
        <source>Messages are disabled, no message will be sent</source>
        <translation>Messages are disabled, no message will be sent</translation>
    </message>
    <message>
        <source>Messages in hex notation</source>
        <translation>Messages in hex notation</translation>
    </message>
    <message>
        <source>Messages in literal notation</source>
        <translation>Messages in literal notation</translation>
    </message>
    <message>
        <source>Messages in decimal notation</source>
        <translation>Messages in decimal notation</translation>
    </message>
    <message>
        <source>Druckvorschau</source>
        <translation>Print preview</translation>
    </message>
    <message>
        <source>Seite %d von %d</source>
        <translation>Page %d of %d</translation>
    </message>
    <message>
        <source>Seite: </source>
        <translation>Page: </translation>
    </message>
    <message>
        <source>Zoom:</source>
        <translation>Zoom:</translation>
    </message>
    <message>
        <source>Seitenbreite</source>
        <translation>Page width</translation>
    </message>
    <message>
        <source>Ganze Seite</source>
        <translation>Whole page</translation>
    </message>
    <message>
        <source>Einstellung</source>
        <translation>Setup</translation>
    </message>
    <message>
        <source>PDF</source>
        <translation>PDF</translation>
    </message>
    <message>
        <source>Seiten werden gedruckt ..</source>
        <translation>Printing pages ..</translation>
    </message>
    <message>
        <source>PDF-Datei speichern</source>
        <translation>Save PDF file</translation>
    </message>
    <message>
        <source>PDF-Datei konnte nicht geschrieben werden</source>
        <translation>The PDF file could not be written</translation>
    </message>
    <message>
        <source>Neuanlage einer Konfiguration</source>
        <translation>Create a new configuration</translation>
    </message>
    <message>
        <source>Laden einer archivierten Konfiguration</source>
        <translation>Load an archived configuration</translation>
    </message>
    <message>
        <source>Archivieren der aktuellen Konfiguration</source>
        <translation>Archive the current configuration</translation>
    </message>
    <message>
        <source>Konfigurationsdatei</source>
        <translation>Configuration file</translation>
    </message>
    <message>
        <source>Konfiguration speichern</source>
        <translation>Save configuration</translation>
    </message>
    <message>
        <source>Beschriftung</source>
        <translation>Label</translation>
    </message>
    <message>
        <source>Beschreibung loeschen</source>
        <translation>Clear description</translation>
    </message>
    <message>
        <source>Beschreibung speichern</source>
        <translation>Save description</translation>
    </message>
    <message>
        <source>Zeichen ohne Windows-1252-Form wurden als ? gespeichert in: %1</source>
        <translation>Characters without a Windows-1252 form were saved as ? in: %1</translation>
    </message>
    <message>
        <source>Zeichen ohne Windows-1252-Form wurden als ? gesendet in: %1</source>
        <translation>Characters without a Windows-1252 form were sent as ? in: %1</translation>
    </message>
    <message>
        <source>Anwender</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Passwort</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Serien-Nummer: </source>
        <translation>Serial number: </translation>
    </message>
    <message>
        <source>Bereits vorhanden, erneut eintragen?</source>
        <translation>Already present, enter again?</translation>
    </message>
    <message>
        <source>Ueberschreiben?</source>
        <translation>Overwrite?</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Formatfehler: das Format muss vier Texte (%s) aufnehmen; nichts eingetragen</source>
        <translation>Format error: the format must take four texts (%s); nothing was entered</translation>
    </message>
    <message>
        <source>%1 kann nicht gelesen werden</source>
        <translation>%1 cannot be read</translation>
    </message>
    <message>
        <source>Ausgaenge Aus</source>
        <translation>Outputs off</translation>
    </message>
    <message>
        <source>Intervall</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>Modul ueber IP im (W)LAN finden</source>
        <translation>Find module by IP in the (W)LAN</translation>
    </message>
    <message>
        <source>IP-Nummer</source>
        <translation>IP number</translation>
    </message>
    <message>
        <source>Netzmaske</source>
        <translation>Net mask</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>RTU Target IP</source>
        <translation>RTU target IP</translation>
    </message>
    <message>
        <source>Anwender / Passwort</source>
        <translation>User / password</translation>
    </message>
    <message>
        <source>Modul-IP aendern</source>
        <translation>Change module IP</translation>
    </message>
    <message>
        <source>IP aendern</source>
        <translation>Change IP</translation>
    </message>
    <message>
        <source>IP senden</source>
        <translation>Send IP</translation>
    </message>
    <message>
        <source>Werkseinstellung laden</source>
        <translation>Load factory settings</translation>
    </message>
    <message>
        <source>Modul ueber MAC-Adresse finden</source>
        <translation>Find module by MAC address</translation>
    </message>
    <message>
        <source>unbekanntes Modul suchen</source>
        <translation>Search unknown module</translation>
    </message>
    <message>
        <source>Das Modul muss sich im lokalen Netzwerk-Segment befinden!</source>
        <translation>The module must be in the local network segment!</translation>
    </message>
    <message>
        <source>MAC Adresse durch Klick uebernehmen ...</source>
        <translation>Click to take over the MAC address ...</translation>
    </message>
    <message>
        <source>Modul-Daten auslesen</source>
        <translation>Read module data</translation>
    </message>
    <message>
        <source>Verbinden</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Anwender ueberschreiben</source>
        <translation>Overwrite user</translation>
    </message>
    <message>
        <source>Passwort ueberschreiben</source>
        <translation>Overwrite password</translation>
    </message>
    <message>
        <source>Clear Selected</source>
        <translation>Clear Selected</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation>Clear All</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Send to Module</source>
        <translation>Send to Module</translation>
    </message>
    <message>
        <source>Read from Module</source>
        <translation>Read from Module</translation>
    </message>
    <message>
        <source>Daten-Telegramme</source>
        <translation>Data telegrams</translation>
    </message>
    <message>
        <source>Hexadezimal: $-Zeichen voranstellen ($0A)</source>
        <translation>Hexadecimal: prefix with $ ($0A)</translation>
    </message>
    <message>
        <source>Dezimal: Bei weniger als 3 Zeichen eine 0 voranstellen (010)</source>
        <translation>Decimal: with fewer than 3 digits prefix a 0 (010)</translation>
    </message>
    <message>
        <source>Doppelklick auf Zelle loescht den Zellen-Inhalt</source>
        <translation>Double click on a cell clears its content</translation>
    </message>
    <message>
        <source>E</source>
        <translation>E</translation>
    </message>
    <message>
        <source>Serienummer eintragen</source>
        <translation>Enter serial number</translation>
    </message>
    <message>
        <source>Datei leeren</source>
        <translation>Empty file</translation>
    </message>
    <message>
        <source>Anfangswerte vorbesetzen</source>
        <translation>Preset initial values</translation>
    </message>
    <message>
        <source>Label CSV</source>
        <translation>Label CSV</translation>
    </message>
    <message>
        <source>Freie Beschriftung, maximal 20 Zeichen.</source>
        <translation>Free label, at most 20 characters.</translation>
    </message>
    <message>
        <source>Original Beschriftung</source>
        <translation>Original labels</translation>
    </message>
    <message>
        <source>Beschriftung entfernen</source>
        <translation>Remove labels</translation>
    </message>
    <message>
        <source>E/A Dialog</source>
        <translation>I/O dialog</translation>
    </message>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>Fern</source>
        <translation>Remote</translation>
    </message>
    <message>
        <source>keine E/A Verbindung</source>
        <translation>no I/O link</translation>
    </message>
    <message>
        <source>Ueberwachung</source>
        <translation>Monitoring</translation>
    </message>
    <message>
        <source>Kommunikationsueberwachung</source>
        <translation>Communication watchdog</translation>
    </message>
    <message>
        <source>AUS</source>
        <translation>OFF</translation>
    </message>
    <message>
        <source>Als "Ping" ausfuehren</source>
        <translation>Run as "ping"</translation>
    </message>
    <message>
        <source>Ausgang 0..7 nach Ablauf setzen</source>
        <translation>Set outputs 0..7 on expiry</translation>
    </message>
    <message>
        <source>Uebernehmen</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Verwerfen</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>Ungueltige MAC-Adresse</source>
        <translation>Invalid MAC address</translation>
    </message>
    <message>
        <source>Das Netzwerk-Werkzeug wurde nicht gefunden</source>
        <translation>The network tool was not found</translation>
    </message>
    <message>
        <source>Das Netzwerk-Werkzeug konnte nicht gestartet werden</source>
        <translation>The network tool could not be started</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>Urloeschen</source>
        <translation>Factory reset</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>RS232</source>
        <translation>RS232</translation>
    </message>
    <message>
        <source>Ethernet</source>
        <translation>Ethernet</translation>
    </message>
    <message>
        <source>USB</source>
        <translation>USB</translation>
    </message>
    <message>
        <source>Halbleiter</source>
        <translation>Semiconductor</translation>
    </message>
    <message>
        <source>Relais</source>
        <translation>Relay</translation>
    </message>
    <message>
        <source>Typ</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>0|Standard (offene Wanne)</source>
        <translation>0|Standard (open tray)</translation>
    </message>
    <message>
        <source>1|22.5mm Schmalgehaeuse</source>
        <translation>1|22.5 mm narrow housing</translation>
    </message>
    <message>
        <source>Modul Loeschen</source>
        <translation>Clear module</translation>
    </message>
    <message>
        <source>Nur Key setzen</source>
        <translation>Set key only</translation>
    </message>
    <message>
        <source>Ub (Logik)</source>
        <translation>Ub (logic)</translation>
    </message>
    <message>
        <source>Us (Last)</source>
        <translation>Us (load)</translation>
    </message>
    <message>
        <source>Us (Relais)</source>
        <translation>Us (relay)</translation>
    </message>
    <message>
        <source>Us (2)</source>
        <translation>Us (2)</translation>
    </message>
    <message>
        <source>Eingang</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>Uebertrage Meldung</source>
        <translation>Sending message</translation>
    </message>
    <message>
        <source>Lese Meldung</source>
        <translation>Reading message</translation>
    </message>
    <message>
        <source>Modul antwortet nicht! Abbruch!</source>
        <translation>Module does not answer! Aborted!</translation>
    </message>
    <message>
        <source>Alle Telegramme loeschen?</source>
        <translation>Clear all telegrams?</translation>
    </message>
    <message>
        <source>MB_Bestaetigung</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>MB_Ja</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>MB_Nein</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Anzeige</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Hex</source>
        <translation>Hex</translation>
    </message>
    <message>
        <source>Ascii</source>
        <translation>Ascii</translation>
    </message>
    <message>
        <source>Dez</source>
        <translation>Dec</translation>
    </message>
    <message>
        <source>Keine gueltige Hexadezimalzahl in</source>
        <translation>No valid hexadecimal number in</translation>
    </message>
    <message>
        <source>Spalte</source>
        <translation>column</translation>
    </message>
    <message>
        <source>Unzulaessige Kombination!</source>
        <translation>Invalid combination!</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abort</translation>
    </message>
    <message>
        <source>Searching for bootloader.</source>
        <translation>Searching for bootloader.</translation>
    </message>
    <message>
        <source>Writing, please wait !</source>
        <translation>Writing, please wait !</translation>
    </message>
    <message>
        <source>All OK !</source>
        <translation>All OK !</translation>
    </message>
    <message>
        <source>Wrong writing !</source>
        <translation>Wrong writing !</translation>
    </message>
    <message>
        <source>Cancel of writing !</source>
        <translation>Cancel of writing !</translation>
    </message>
    <message>
        <source>Cancel of searching for bootloader.</source>
        <translation>Cancel of searching for bootloader.</translation>
    </message>
    <message>
        <source>Download nicht moeglich!</source>
        <translation>Download not possible!</translation>
    </message>
    <message>
        <source>No valid hex file specified !</source>
        <translation>No valid hex file specified !</translation>
    </message>
    <message>
        <source>File read error !</source>
        <translation>File read error !</translation>
    </message>
    <message>
        <source>Empty Line !</source>
        <translation>Empty Line !</translation>
    </message>
    <message>
        <source>Missing colon !</source>
        <translation>Missing colon !</translation>
    </message>
    <message>
        <source>Timeout!</source>
        <translation>Timeout!</translation>
    </message>
    <message>
        <source>The module cannot be reached: the last IP connection found no module. A module waiting in its boot loader does not answer by IP; choose it by its MAC address in the menu Connection.</source>
        <translation>The module cannot be reached: the last IP connection found no module. A module waiting in its boot loader does not answer by IP; choose it by its MAC address in the menu Connection.</translation>
    </message>
    <message>
        <source>No link is chosen: choose the module's COM port, MAC or IP address in the menu Connection, then open Firmware Update again.</source>
        <translation>No link is chosen: choose the module's COM port, MAC or IP address in the menu Connection, then open Firmware Update again.</translation>
    </message>
    <message>
        <source>The module does not answer on this link. If a download was cut off, it waits in its boot loader: Update finds it there and loads the file again.</source>
        <translation>The module does not answer on this link. If a download was cut off, it waits in its boot loader: Update finds it there and loads the file again.</translation>
    </message>
    <message>
        <source>Choose a HEX file with Search.</source>
        <translation>Choose a HEX file with Search.</translation>
    </message>
    <message>
        <source>Faulty HEX file: nothing is sent.</source>
        <translation>Faulty HEX file: nothing is sent.</translation>
    </message>
    <message>
        <source>Ready to load:</source>
        <translation>Ready to load:</translation>
    </message>
    <message>
        <source>The module cannot be reached.</source>
        <translation>The module cannot be reached.</translation>
    </message>
    <message>
        <source>The module was waiting in its boot loader: the file is loaded again.</source>
        <translation>The module was waiting in its boot loader: the file is loaded again.</translation>
    </message>
    <message>
        <source>The link could not send to the module; nothing was sent. Choose the module's link again in the menu Connection.</source>
        <translation>The link could not send to the module; nothing was sent. Choose the module's link again in the menu Connection.</translation>
    </message>
    <message>
        <source>The boot loader did not answer; nothing was sent.</source>
        <translation>The boot loader did not answer; nothing was sent.</translation>
    </message>
    <message>
        <source>Over MAC and IP the module is not read again: once it has restarted, read it with Module &gt; Read.</source>
        <translation>Over MAC and IP the module is not read again: once it has restarted, read it with Module &gt; Read.</translation>
    </message>
    <message>
        <source>The module waits in its boot loader without complete firmware and stays there until a download ends with &quot;All OK !&quot;. Press Update to load the file again.</source>
        <translation>The module waits in its boot loader without complete firmware and stays there until a download ends with &quot;All OK !&quot;. Press Update to load the file again.</translation>
    </message>
    <message>
        <source>records</source>
        <translation>records</translation>
    </message>
    <message>
        <source>bytes</source>
        <translation>bytes</translation>
    </message>
    <message>
        <source>line</source>
        <translation>line</translation>
    </message>
    <message>
        <source>the file holds no records</source>
        <translation>the file holds no records</translation>
    </message>
    <message>
        <source>empty line</source>
        <translation>empty line</translation>
    </message>
    <message>
        <source>no colon at the start</source>
        <translation>no colon at the start</translation>
    </message>
    <message>
        <source>too long for the boot loader, characters:</source>
        <translation>too long for the boot loader, characters:</translation>
    </message>
    <message>
        <source>not a hexadecimal digit in column</source>
        <translation>not a hexadecimal digit in column</translation>
    </message>
    <message>
        <source>odd number of digits</source>
        <translation>odd number of digits</translation>
    </message>
    <message>
        <source>too short for a record</source>
        <translation>too short for a record</translation>
    </message>
    <message>
        <source>byte count does not match the record's length:</source>
        <translation>byte count does not match the record's length:</translation>
    </message>
    <message>
        <source>wrong checksum, expected</source>
        <translation>wrong checksum, expected</translation>
    </message>
    <message>
        <source>unknown record type</source>
        <translation>unknown record type</translation>
    </message>
    <message>
        <source>wrong byte count for record type</source>
        <translation>wrong byte count for record type</translation>
    </message>
    <message>
        <source>overlaps the data of line</source>
        <translation>overlaps the data of line</translation>
    </message>
    <message>
        <source>after the end-of-file record of line</source>
        <translation>after the end-of-file record of line</translation>
    </message>
    <message>
        <source>no end-of-file record</source>
        <translation>no end-of-file record</translation>
    </message>
    <message>
        <source>%1 wird von einem anderen Programm benutzt</source>
        <translation>%1 is in use by another program</translation>
    </message>
    <message>
        <source>%1 wird von %2 benutzt</source>
        <translation>%1 is in use by %2</translation>
    </message>
    <message>
        <source>%1: der Benutzer %2 darf es nicht oeffnen, und keine Gruppe gibt Zugriff; bitte den Administrator fragen</source>
        <translation>%1: the user %2 may not open it, and no group gives access; ask the administrator</translation>
    </message>
    <message>
        <source>%1: der Benutzer %2 ist erst seit Beginn dieser Sitzung in der Gruppe %3; ab- und wieder anmelden</source>
        <translation>%1: the user %2 is in the group %3 only since this session began; log out and in again</translation>
    </message>
    <message>
        <source>%1: der Benutzer %2 darf es nicht oeffnen (nicht in der Gruppe %3); Abhilfe: %4, danach ab- und wieder anmelden</source>
        <translation>%1: the user %2 may not open it (not in the group %3); fix: %4, then log out and in again</translation>
    </message>
    <message>
        <source>No serial device was found.</source>
        <translation>No serial device was found.</translation>
    </message>
    <message>
        <source>Plug in the USB adapter of the module; a device given with --com N=DEVICE is looked at too.</source>
        <translation>Plug in the USB adapter of the module; a device given with --com N=DEVICE is looked at too.</translation>
    </message>
    <message>
        <source>%1 (%2): a module answers.</source>
        <translation>%1 (%2): a module answers.</translation>
    </message>
    <message>
        <source>%1 (%2) opens, but no module answered a read.</source>
        <translation>%1 (%2) opens, but no module answered a read.</translation>
    </message>
    <message>
        <source>If a module is connected there: check the cable and its power supply; the line runs at 9600 baud, 8 data bits, no parity, 1 stop bit.</source>
        <translation>If a module is connected there: check the cable and its power supply; the line runs at 9600 baud, 8 data bits, no parity, 1 stop bit.</translation>
    </message>
    <message>
        <source>%1 (%2): the user %3 may not open it (not in the group %4).</source>
        <translation>%1 (%2): the user %3 may not open it (not in the group %4).</translation>
    </message>
    <message>
        <source>Run: sudo usermod -aG %1 %2, then log out and in again.</source>
        <translation>Run: sudo usermod -aG %1 %2, then log out and in again.</translation>
    </message>
    <message>
        <source>%1 (%2): the user %3 is in the group %4 only since this session began.</source>
        <translation>%1 (%2): the user %3 is in the group %4 only since this session began.</translation>
    </message>
    <message>
        <source>Log out and in again.</source>
        <translation>Log out and in again.</translation>
    </message>
    <message>
        <source>%1 (%2): the user %3 may not open it, and no group gives access.</source>
        <translation>%1 (%2): the user %3 may not open it, and no group gives access.</translation>
    </message>
    <message>
        <source>Ask the administrator to give the device to a group, for example: sudo chgrp dialout %1 &amp;&amp; sudo chmod g+rw %1.</source>
        <translation>Ask the administrator to give the device to a group, for example: sudo chgrp dialout %1 &amp;&amp; sudo chmod g+rw %1.</translation>
    </message>
    <message>
        <source>%1 (%2) is the open link of this program.</source>
        <translation>%1 (%2) is the open link of this program.</translation>
    </message>
    <message>
        <source>%1 (%2) is held by another program (one this user may not look into).</source>
        <translation>%1 (%2) is held by another program (one this user may not look into).</translation>
    </message>
    <message>
        <source>Close the program that uses the port; as administrator: sudo fuser -v %1 names it.</source>
        <translation>Close the program that uses the port; as administrator: sudo fuser -v %1 names it.</translation>
    </message>
    <message>
        <source>%1 (%2) is held by %3.</source>
        <translation>%1 (%2) is held by %3.</translation>
    </message>
    <message>
        <source>Close %1, then try again.</source>
        <translation>Close %1, then try again.</translation>
    </message>
    <message>
        <source>%1 (%2): an on-board port without a UART behind it; it is not offered.</source>
        <translation>%1 (%2): an on-board port without a UART behind it; it is not offered.</translation>
    </message>
    <message>
        <source>%1 (%2): the device went away while it was looked at.</source>
        <translation>%1 (%2): the device went away while it was looked at.</translation>
    </message>
    <message>
        <source>Plug the adapter in again.</source>
        <translation>Plug the adapter in again.</translation>
    </message>
    <message>
        <source>No network interface with an IPv4 address is up.</source>
        <translation>No network interface with an IPv4 address is up.</translation>
    </message>
    <message>
        <source>Connect the network cable, or give the interface an address (DHCP or a fixed one).</source>
        <translation>Connect the network cable, or give the interface an address (DHCP or a fixed one).</translation>
    </message>
    <message>
        <source>The discovery could not be sent: %1.</source>
        <translation>The discovery could not be sent: %1.</translation>
    </message>
    <message>
        <source>Check that the interface is up and has an address.</source>
        <translation>Check that the interface is up and has an address.</translation>
    </message>
    <message>
        <source>A packet filter rule of this computer drops the links&apos; traffic: %1</source>
        <translation>A packet filter rule of this computer drops the links&apos; traffic: %1</translation>
    </message>
    <message>
        <source>Allow the UDP ports %1, %2 and %3 in the filter (the doctor changes nothing there).</source>
        <translation>Allow the UDP ports %1, %2 and %3 in the filter (the doctor changes nothing there).</translation>
    </message>
    <message>
        <source>%1 has the address %2, outside every subnet of this computer (%3). The MAC link reaches it, the IP link will not.</source>
        <translation>%1 has the address %2, outside every subnet of this computer (%3). The MAC link reaches it, the IP link will not.</translation>
    </message>
    <message>
        <source>Open it by MAC (Connection &gt; Network &gt; MAC &gt; MAC %1), press Change IP on the tab Network modules, give it a free address in %2 with the net mask %3 and press Send IP; or: klvctl net mac:%1 --ip ADDRESS --mask %3.</source>
        <translation>Open it by MAC (Connection &gt; Network &gt; MAC &gt; MAC %1), press Change IP on the tab Network modules, give it a free address in %2 with the net mask %3 and press Send IP; or: klvctl net mac:%1 --ip ADDRESS --mask %3.</translation>
    </message>
    <message>
        <source>%1 answers through %2; its address %3 is in a subnet of this computer.</source>
        <translation>%1 answers through %2; its address %3 is in a subnet of this computer.</translation>
    </message>
    <message>
        <source>%1 answers only through %2, not through %3.</source>
        <translation>%1 answers only through %2, not through %3.</translation>
    </message>
    <message>
        <source>Its links go through %1; the other networks do not reach it.</source>
        <translation>Its links go through %1; the other networks do not reach it.</translation>
    </message>
    <message>
        <source>%1 modules answer for the address %2: %3.</source>
        <translation>%1 modules answer for the address %2: %3.</translation>
    </message>
    <message>
        <source>Give each of them an address of its own over the MAC link (Change IP on the tab Network modules, or klvctl net mac:MAC --ip ADDRESS); the IP link reaches only one of them.</source>
        <translation>Give each of them an address of its own over the MAC link (Change IP on the tab Network modules, or klvctl net mac:MAC --ip ADDRESS); the IP link reaches only one of them.</translation>
    </message>
    <message>
        <source>The known address %1 answers on the IP link.</source>
        <translation>The known address %1 answers on the IP link.</translation>
    </message>
    <message>
        <source>The known address %1 no longer answers (UDP port %2).</source>
        <translation>The known address %1 no longer answers (UDP port %2).</translation>
    </message>
    <message>
        <source>Check that the module there is on and still has that address. Choosing it under Connection &gt; Network &gt; IP number drops it from the list when it does not answer; a module that moved is found by MAC.</source>
        <translation>Check that the module there is on and still has that address. Choosing it under Connection &gt; Network &gt; IP number drops it from the list when it does not answer; a module that moved is found by MAC.</translation>
    </message>
    <message>
        <source>The known address %1 was not tried: it is outside the networks of the broadcast address %2.</source>
        <translation>The known address %1 was not tried: it is outside the networks of the broadcast address %2.</translation>
    </message>
    <message>
        <source>Check the module&apos;s power and cable. The discovery and the MAC link need the module in the same network segment as this computer; the links use the UDP ports %1 (discovery), %2 (MAC) and %3 (IP). A packet filter rule of this computer drops them (see above).</source>
        <translation>Check the module&apos;s power and cable. The discovery and the MAC link need the module in the same network segment as this computer; the links use the UDP ports %1 (discovery), %2 (MAC) and %3 (IP). A packet filter rule of this computer drops them (see above).</translation>
    </message>
    <message>
        <source>Check the module&apos;s power and cable. The discovery and the MAC link need the module in the same network segment as this computer; the links use the UDP ports %1 (discovery), %2 (MAC) and %3 (IP). No packet filter rules could be read here: a filter on this computer or on the way may drop them.</source>
        <translation>Check the module&apos;s power and cable. The discovery and the MAC link need the module in the same network segment as this computer; the links use the UDP ports %1 (discovery), %2 (MAC) and %3 (IP). No packet filter rules could be read here: a filter on this computer or on the way may drop them.</translation>
    </message>
    <message>
        <source>Check the module&apos;s power and cable. The discovery and the MAC link need the module in the same network segment as this computer; the links use the UDP ports %1 (discovery), %2 (MAC) and %3 (IP). The packet filter rules of this computer do not drop them.</source>
        <translation>Check the module&apos;s power and cable. The discovery and the MAC link need the module in the same network segment as this computer; the links use the UDP ports %1 (discovery), %2 (MAC) and %3 (IP). The packet filter rules of this computer do not drop them.</translation>
    </message>
    <message>
        <source>No module answered the discovery (UDP port %1) on %2.</source>
        <translation>No module answered the discovery (UDP port %1) on %2.</translation>
    </message>
    <message>
        <source>Needs action</source>
        <translation>Needs action</translation>
    </message>
    <message>
        <source>Works</source>
        <translation>Works</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Check again</source>
        <translation>Check again</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>What to do:</source>
        <translation>What to do:</translation>
    </message>
    <message>
        <source>Checking the serial devices and the network …</source>
        <translation>Checking the serial devices and the network …</translation>
    </message>
    <message>
        <source>Every link works.</source>
        <translation>Every link works.</translation>
    </message>
    <message>
        <source>%1 finding(s) need action.</source>
        <translation>%1 finding(s) need action.</translation>
    </message>
    <message>
        <source>Diagnose …</source>
        <translation>Diagnosis …</translation>
    </message>
    <message>
        <source>Diagnose</source>
        <translation>Diagnosis</translation>
    </message>
    <message>
        <source>%1 (%2) is the system console; the doctor sends nothing there.</source>
        <translation>%1 (%2) is the system console; the doctor sends nothing there.</translation>
    </message>
    <message>
        <source>Network interfaces:</source>
        <translation>Network interfaces:</translation>
    </message>
    <message>
        <source>Serial devices:</source>
        <translation>Serial devices:</translation>
    </message>
    <message>
        <source>down</source>
        <translation>down</translation>
    </message>
    <message>
        <source>Discovery: UDP port %1 to %2, %3 ms.</source>
        <translation>Discovery: UDP port %1 to %2, %3 ms.</translation>
    </message>
</context>
</TS>
