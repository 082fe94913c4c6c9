<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="de_DE">
<context>
    <name>klv</name>
    <message>
        <source>Datei</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Neu</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Laden</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Speichern als ..</source>
        <translation>Speichern als ..</translation>
    </message>
    <message>
        <source>Drucken</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Beenden</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Sprache</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Deutsch</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>Englisch</source>
        <translation>Englisch</translation>
    </message>
    <message>
        <source>Verbindung</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Seriell</source>
        <translation>Seriell</translation>
    </message>
    <message>
        <source>RS232 / USB</source>
        <translation>RS232 / USB</translation>
    </message>
    <message>
        <source>Netzwerk</source>
        <translation>Netzwerk</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>IP Nummer</source>
        <translation>IP Nummer</translation>
    </message>
    <message>
        <source>Trennen + Neu</source>
        <translation>Trennen + Neu</translation>
    </message>
    <message>
        <source>Aktualisiert bestehende Verbindungskanaele</source>
        <translation>Aktualisiert bestehende Verbindungskanäle</translation>
    </message>
    <message>
        <source>Modul</source>
        <translation>Modul</translation>
    </message>
    <message>
        <source>Auslesen</source>
        <translation>Auslesen</translation>
    </message>
    <message>
        <source>Programmieren</source>
        <translation>Programmieren</translation>
    </message>
    <message>
        <source>Loeschen</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>WatchDog setzen</source>
        <translation>WatchDog setzen</translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation>Firmware Update</translation>
    </message>
    <message>
        <source>Hex file</source>
        <translation>HEX-Datei</translation>
    </message>
    <message>
        <source>Vexo Update</source>
        <translation>Vexo Update</translation>
    </message>
    <message>
        <source>Hilfe</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>KLV-Hilfe</source>
        <translation>KLV-Hilfe</translation>
    </message>
    <message>
        <source>Homepage</source>
        <translation>Homepage</translation>
    </message>
    <message>
        <source>Zum Shop ..</source>
        <translation>Zum Shop ..</translation>
    </message>
    <message>
        <source>Info ..</source>
        <translation>Info ..</translation>
    </message>
    <message>
        <source>Konfiguration</source>
        <translation>Konfiguration</translation>
    </message>
    <message>
        <source>Verdrahtung</source>
        <translation>Verdrahtung</translation>
    </message>
    <message>
        <source>Beschreibung</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Netzwerk-Module</source>
        <translation>Netzwerk-Module</translation>
    </message>
    <message>
        <source>Netzwerk-Log</source>
        <translation>Netzwerk-Log</translation>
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
        <translation>Ausgang</translation>
    </message>
    <message>
        <source>Freier Modulname</source>
        <translation>Freier Modulname</translation>
    </message>
    <message>
        <source>Modulbezeichner max. 20 Zeichen</source>
        <translation>Modulbezeichner max. 20 Zeichen</translation>
    </message>
    <message>
        <source>Modul ueberschreiben</source>
        <translation>Modul überschreiben</translation>
    </message>
    <message>
        <source>Modulnamen ueberschreiben</source>
        <translation>Modulnamen überschreiben</translation>
    </message>
    <message>
        <source>KLV Konfigurator</source>
        <translation>KLV Konfigurator</translation>
    </message>
    <message>
        <source>letzte Arbeits-Einstellungen</source>
        <translation>letzte Arbeits-Einstellungen</translation>
    </message>
    <message>
        <source>Keine Verbindung</source>
        <translation>Keine Verbindung</translation>
    </message>
    <message>
        <source>Keine Verbindung zum Modul</source>
        <translation>Keine Verbindung zum Modul</translation>
    </message>
    <message>
        <source>Schliesst nach Ende des laufenden Vorgangs ...</source>
        <translation>Schließt nach Ende des laufenden Vorgangs ...</translation>
    </message>
    <message>
        <source>Hilfe-Datei nicht gefunden</source>
        <translation>Hilfe-Datei nicht gefunden</translation>
    </message>
    <message>
        <source>Inhalt</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>Zurueck</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Vor</source>
        <translation>Vor</translation>
    </message>
    <message>
        <source>Datenblatt nicht gefunden</source>
        <translation>Datenblatt nicht gefunden</translation>
    </message>
    <message>
        <source>Datenblatt kann nicht gelesen werden</source>
        <translation>Datenblatt kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Telefon</source>
        <translation>Telefon</translation>
    </message>
    <message>
        <source>Fax</source>
        <translation>Fax</translation>
    </message>
    <message>
        <source>Kein Programm zum Oeffnen der Adresse gefunden</source>
        <translation>Kein Programm zum Öffnen der Adresse gefunden</translation>
    </message>
    <message>
        <source>Arbeits-Einstellungen nicht vollstaendig gelesen</source>
        <translation>Arbeits-Einstellungen nicht vollständig gelesen</translation>
    </message>
    <message>
        <source>Arbeits-Einstellungen nicht gespeichert</source>
        <translation>Arbeits-Einstellungen nicht gespeichert</translation>
    </message>
    <message>
        <source>%1 kann nicht gelesen werden; bleibt unveraendert, dieser Lauf verwendet Standardwerte</source>
        <translation>%1 kann nicht gelesen werden; bleibt unverändert, dieser Lauf verwendet Standardwerte</translation>
    </message>
    <message>
        <source>%1 kann nicht geschrieben werden</source>
        <translation>%1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>%1 nicht gespeichert: die Datei konnte nicht gelesen werden und bleibt unveraendert</source>
        <translation>%1 nicht gespeichert: die Datei konnte nicht gelesen werden und bleibt unverändert</translation>
    </message>
    <message>
        <source>Liste loeschen</source>
        <translation>Liste löschen</translation>
    </message>
    <message>
        <source>verbunden mit</source>
        <translation>verbunden mit</translation>
    </message>
    <message>
        <source>Modul Nummer</source>
        <translation>Modul Nummer</translation>
    </message>
    <message>
        <source>an Port</source>
        <translation>an Port</translation>
    </message>
    <message>
        <source>Ethernet Interface</source>
        <translation>Ethernet Interface</translation>
    </message>
    <message>
        <source>Modul mit Halbleiter-Ausgang</source>
        <translation>Modul mit Halbleiter-Ausgang</translation>
    </message>
    <message>
        <source>Modul mit Relais-Ausgang</source>
        <translation>Modul mit Relais-Ausgang</translation>
    </message>
    <message>
        <source>Modul-Typ</source>
        <translation>Modul-Typ</translation>
    </message>
    <message>
        <source>Watchdog Signal</source>
        <translation>Watchdog Signal</translation>
    </message>
    <message>
        <source>Watchdog Signal nach Zeitueberschreitung</source>
        <translation>Watchdog Signal nach Zeitüberschreitung</translation>
    </message>
    <message>
        <source>Suche Modul ..</source>
        <translation>Suche Modul ..</translation>
    </message>
    <message>
        <source>Verbinde mit MAC </source>
        <translation>Verbinde mit MAC </translation>
    </message>
    <message>
        <source>Verbinde mit IP </source>
        <translation>Verbinde mit IP </translation>
    </message>
    <message>
        <source>Uebertrage Kanal</source>
        <translation>Übertrage Kanal</translation>
    </message>
    <message>
        <source>Firmware-Version nicht lesbar</source>
        <translation>Firmware-Version nicht lesbar</translation>
    </message>
    <message>
        <source>Einstellungen veraendert</source>
        <translation>Einstellungen verändert</translation>
    </message>
    <message>
        <source>Daten fehlerhaft</source>
        <translation>Daten fehlerhaft</translation>
    </message>
    <message>
        <source>MAC Adresse waehlen</source>
        <translation>MAC-Adresse wählen</translation>
    </message>
    <message>
        <source>Modul nicht gefunden!</source>
        <translation>Modul nicht gefunden!</translation>
    </message>
    <message>
        <source>Verbindung nicht moeglich!</source>
        <translation>Verbindung nicht möglich!</translation>
    </message>
    <message>
        <source>gesteuert von Eingang</source>
        <translation>gesteuert von Eingang</translation>
    </message>
    <message>
        <source>gesteuert von Fern-Eingang</source>
        <translation>gesteuert von Fern-Eingang</translation>
    </message>
    <message>
        <source>Mausklick schaltet Negierung der Eingaenge ein oder aus</source>
        <translation>Mausklick schaltet Negierung der Eingänge ein oder aus</translation>
    </message>
    <message>
        <source>Puls</source>
        <translation>Puls</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Periode</source>
        <translation>Periode</translation>
    </message>
    <message>
        <source>Verzoegerung</source>
        <translation>Verzögerung</translation>
    </message>
    <message>
        <source>Nachlauf</source>
        <translation>Nachlauf</translation>
    </message>
    <message>
        <source>Impuls</source>
        <translation>Impuls</translation>
    </message>
    <message>
        <source>Freilaufend</source>
        <translation>Freilaufend</translation>
    </message>
    <message>
        <source>Ohne Zeitfunktion</source>
        <translation>Ohne Zeitfunktion</translation>
    </message>
    <message>
        <source>Direkt vom Eingang</source>
        <translation>Direkt vom Eingang</translation>
    </message>
    <message>
        <source>Einschaltverzoegerung</source>
        <translation>Einschaltverzögerung</translation>
    </message>
    <message>
        <source>Ausschaltverzoegerung</source>
        <translation>Ausschaltverzögerung</translation>
    </message>
    <message>
        <source>Takt (Puls/Pause)</source>
        <translation>Takt (Puls/Pause)</translation>
    </message>
    <message>
        <source>Takt (Puls/Periode)</source>
        <translation>Takt (Puls/Periode)</translation>
    </message>
    <message>
        <source>Einschalt Wischer</source>
        <translation>Einschalt Wischer</translation>
    </message>
    <message>
        <source>Ausschalt Wischer</source>
        <translation>Ausschalt Wischer</translation>
    </message>
    <message>
        <source>Fern Eingang</source>
        <translation>Fern Eingang</translation>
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
        <translation>Automatische Meldungen</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Alle Aus</source>
        <translation>Alle Aus</translation>
    </message>
    <message>
        <source>Daten-Telegramm</source>
        <translation>Daten-Telegramm</translation>
    </message>
    <message>
        <source>Ueberwachungszeit</source>
        <translation>Überwachungszeit</translation>
    </message>
    <message>
        <source>Ablauf der Ueberwachungszeit</source>
        <translation>Ablauf der Überwachungszeit</translation>
    </message>
    <message>
        <source>Gesteuert vom Eingang</source>
        <translation>Gesteuert vom Eingang</translation>
    </message>
    <message>
        <source>Gesteuert von Eingaengen</source>
        <translation>Gesteuert von Eingängen</translation>
    </message>
    <message>
        <source>Keine Verbindung zum Eingang</source>
        <translation>Keine Verbindung zum Eingang</translation>
    </message>
    <message>
        <source>Gesteuert vom Fern-Eingang</source>
        <translation>Gesteuert vom Fern-Eingang</translation>
    </message>
    <message>
        <source>Keine Verbindung zum Ausgang (Watchdog Signal)</source>
        <translation>Keine Verbindung zum Ausgang (Watchdog Signal)</translation>
    </message>
    <message>
        <source>Keine Verbindung zum Ausgang</source>
        <translation>Keine Verbindung zum Ausgang</translation>
    </message>
    <message>
        <source>Steuert Ausgang</source>
        <translation>Steuert Ausgang</translation>
    </message>
    <message>
        <source>Steuert Ausgaenge</source>
        <translation>Steuert Ausgänge</translation>
    </message>
    <message>
        <source>Halbleiter Ausgang</source>
        <translation>Halbleiter Ausgang</translation>
    </message>
    <message>
        <source>Relais Ausgang</source>
        <translation>Relais Ausgang</translation>
    </message>
    <message>
        <source>KLV-Modul mit %s Interface und %s</source>
        <translation>KLV-Modul mit %s Interface und %s</translation>
    </message>
    <message>
        <source>KLV-Modul</source>
        <translation>KLV-Modul</translation>
    </message>
    <message>
        <source>Seite</source>
        <translation>Seite</translation>
    </message>
    <message>
        <source>von</source>
        <translation>von</translation>
    </message>
    <message>
        <source>Serien-Nummer</source>
        <translation>Serien-Nummer</translation>
    </message>
    <message>
        <source>Modul-Name</source>
        <translation>Modul-Name</translation>
    </message>
    <message>
        <source>Aktuelle Programmversion</source>
        <translation>Aktuelle Programmversion</translation>
    </message>
    <message>
        <source>Alle Rechte vorbehalten</source>
        <translation>Alle Rechte vorbehalten</translation>
    </message>
    <message>
        <source>Einstellungen</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Anschlussbelegung</source>
        <translation>Anschlussbelegung</translation>
    </message>
    <message>
        <source>Modulbeschreibung</source>
        <translation>Modulbeschreibung</translation>
    </message>
    <message>
        <source>Daten Telegramme</source>
        <translation>Daten Telegramme</translation>
    </message>
    <message>
        <source>Bedingung</source>
        <translation>Bedingung</translation>
    </message>
    <message>
        <source>Keine Notizen angelegt</source>
        <translation>Keine Notizen angelegt</translation>
    </message>
    <message>
        <source>Bemerkungen</source>
        <translation>Bemerkungen</translation>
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
        <translation>Druckvorschau</translation>
    </message>
    <message>
        <source>Seite %d von %d</source>
        <translation>Seite %d von %d</translation>
    </message>
    <message>
        <source>Seite: </source>
        <translation>Seite: </translation>
    </message>
    <message>
        <source>Zoom:</source>
        <translation>Zoom:</translation>
    </message>
    <message>
        <source>Seitenbreite</source>
        <translation>Seitenbreite</translation>
    </message>
    <message>
        <source>Ganze Seite</source>
        <translation>Ganze Seite</translation>
    </message>
    <message>
        <source>Einstellung</source>
        <translation>Einstellung</translation>
    </message>
    <message>
        <source>PDF</source>
        <translation>PDF</translation>
    </message>
    <message>
        <source>Seiten werden gedruckt ..</source>
        <translation>Seiten werden gedruckt ..</translation>
    </message>
    <message>
        <source>PDF-Datei speichern</source>
        <translation>PDF-Datei speichern</translation>
    </message>
    <message>
        <source>PDF-Datei konnte nicht geschrieben werden</source>
        <translation>PDF-Datei konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Neuanlage einer Konfiguration</source>
        <translation>Neuanlage einer Konfiguration</translation>
    </message>
    <message>
        <source>Laden einer archivierten Konfiguration</source>
        <translation>Laden einer archivierten Konfiguration</translation>
    </message>
    <message>
        <source>Archivieren der aktuellen Konfiguration</source>
        <translation>Archivieren der aktuellen Konfiguration</translation>
    </message>
    <message>
        <source>Konfigurationsdatei</source>
        <translation>Konfigurationsdatei</translation>
    </message>
    <message>
        <source>Konfiguration speichern</source>
        <translation>Konfiguration speichern</translation>
    </message>
    <message>
        <source>Beschriftung</source>
        <translation>Beschriftung</translation>
    </message>
    <message>
        <source>Beschreibung loeschen</source>
        <translation>Beschreibung löschen</translation>
    </message>
    <message>
        <source>Beschreibung speichern</source>
        <translation>Beschreibung speichern</translation>
    </message>
    <message>
        <source>Zeichen ohne Windows-1252-Form wurden als ? gespeichert in: %1</source>
        <translation>Zeichen ohne Windows-1252-Form wurden als ? gespeichert in: %1</translation>
    </message>
    <message>
        <source>Zeichen ohne Windows-1252-Form wurden als ? gesendet in: %1</source>
        <translation>Zeichen ohne Windows-1252-Form wurden als ? gesendet in: %1</translation>
    </message>
    <message>
        <source>Anwender</source>
        <translation>Anwender</translation>
    </message>
    <message>
        <source>Passwort</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Serien-Nummer: </source>
        <translation>Serien-Nummer: </translation>
    </message>
    <message>
        <source>Bereits vorhanden, erneut eintragen?</source>
        <translation>Bereits vorhanden, erneut eintragen?</translation>
    </message>
    <message>
        <source>Ueberschreiben?</source>
        <translation>Überschreiben?</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Formatfehler: das Format muss vier Texte (%s) aufnehmen; nichts eingetragen</source>
        <translation>Formatfehler: das Format muss vier Texte (%s) aufnehmen; nichts eingetragen</translation>
    </message>
    <message>
        <source>%1 kann nicht gelesen werden</source>
        <translation>%1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>Ausgaenge Aus</source>
        <translation>Ausgänge Aus</translation>
    </message>
    <message>
        <source>Intervall</source>
        <translation>Intervall</translation>
    </message>
    <message>
        <source>Modul ueber IP im (W)LAN finden</source>
        <translation>Modul über IP im (W)LAN finden</translation>
    </message>
    <message>
        <source>IP-Nummer</source>
        <translation>IP-Nummer</translation>
    </message>
    <message>
        <source>Netzmaske</source>
        <translation>Netzmaske</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>RTU Target IP</source>
        <translation>RTU Target IP</translation>
    </message>
    <message>
        <source>Anwender / Passwort</source>
        <translation>Anwender / Passwort</translation>
    </message>
    <message>
        <source>Modul-IP aendern</source>
        <translation>Modul-IP ändern</translation>
    </message>
    <message>
        <source>IP aendern</source>
        <translation>IP ändern</translation>
    </message>
    <message>
        <source>IP senden</source>
        <translation>IP senden</translation>
    </message>
    <message>
        <source>Werkseinstellung laden</source>
        <translation>Werkseinstellung laden</translation>
    </message>
    <message>
        <source>Modul ueber MAC-Adresse finden</source>
        <translation>Modul über MAC-Adresse finden</translation>
    </message>
    <message>
        <source>unbekanntes Modul suchen</source>
        <translation>unbekanntes Modul suchen</translation>
    </message>
    <message>
        <source>Das Modul muss sich im lokalen Netzwerk-Segment befinden!</source>
        <translation>Das Modul muss sich im lokalen Netzwerk-Segment befinden!</translation>
    </message>
    <message>
        <source>MAC Adresse durch Klick uebernehmen ...</source>
        <translation>MAC-Adresse durch Klick übernehmen ...</translation>
    </message>
    <message>
        <source>Modul-Daten auslesen</source>
        <translation>Modul-Daten auslesen</translation>
    </message>
    <message>
        <source>Verbinden</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Anwender ueberschreiben</source>
        <translation>Anwender überschreiben</translation>
    </message>
    <message>
        <source>Passwort ueberschreiben</source>
        <translation>Passwort überschreiben</translation>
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
        <translation>Daten-Telegramme</translation>
    </message>
    <message>
        <source>Hexadezimal: $-Zeichen voranstellen ($0A)</source>
        <translation>Hexadezimal: $-Zeichen voranstellen ($0A)</translation>
    </message>
    <message>
        <source>Dezimal: Bei weniger als 3 Zeichen eine 0 voranstellen (010)</source>
        <translation>Dezimal: Bei weniger als 3 Zeichen eine 0 voranstellen (010)</translation>
    </message>
    <message>
        <source>Doppelklick auf Zelle loescht den Zellen-Inhalt</source>
        <translation>Doppelklick auf Zelle löscht den Zellen-Inhalt</translation>
    </message>
    <message>
        <source>E</source>
        <translation>E</translation>
    </message>
    <message>
        <source>Serienummer eintragen</source>
        <translation>Seriennummer eintragen</translation>
    </message>
    <message>
        <source>Datei leeren</source>
        <translation>Datei leeren</translation>
    </message>
    <message>
        <source>Anfangswerte vorbesetzen</source>
        <translation>Anfangswerte vorbesetzen</translation>
    </message>
    <message>
        <source>Label CSV</source>
        <translation>Label CSV</translation>
    </message>
    <message>
        <source>Freie Beschriftung, maximal 20 Zeichen.</source>
        <translation>Freie Beschriftung, maximal 20 Zeichen.</translation>
    </message>
    <message>
        <source>Original Beschriftung</source>
        <translation>Original Beschriftung</translation>
    </message>
    <message>
        <source>Beschriftung entfernen</source>
        <translation>Beschriftung entfernen</translation>
    </message>
    <message>
        <source>E/A Dialog</source>
        <translation>E/A Dialog</translation>
    </message>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>Fern</source>
        <translation>Fern</translation>
    </message>
    <message>
        <source>keine E/A Verbindung</source>
        <translation>keine E/A Verbindung</translation>
    </message>
    <message>
        <source>Ueberwachung</source>
        <translation>Überwachung</translation>
    </message>
    <message>
        <source>Kommunikationsueberwachung</source>
        <translation>Kommunikationsüberwachung</translation>
    </message>
    <message>
        <source>AUS</source>
        <translation>AUS</translation>
    </message>
    <message>
        <source>Als "Ping" ausfuehren</source>
        <translation>Als "Ping" ausführen</translation>
    </message>
    <message>
        <source>Ausgang 0..7 nach Ablauf setzen</source>
        <translation>Ausgang 0..7 nach Ablauf setzen</translation>
    </message>
    <message>
        <source>Uebernehmen</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Verwerfen</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>Ungueltige MAC-Adresse</source>
        <translation>Ungültige MAC-Adresse</translation>
    </message>
    <message>
        <source>Das Netzwerk-Werkzeug wurde nicht gefunden</source>
        <translation>Das Netzwerk-Werkzeug wurde nicht gefunden</translation>
    </message>
    <message>
        <source>Das Netzwerk-Werkzeug konnte nicht gestartet werden</source>
        <translation>Das Netzwerk-Werkzeug konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>Urloeschen</source>
        <translation>Urlöschen</translation>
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
        <translation>Halbleiter</translation>
    </message>
    <message>
        <source>Relais</source>
        <translation>Relais</translation>
    </message>
    <message>
        <source>Typ</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>0|Standard (offene Wanne)</source>
        <translation>0|Standard (offene Wanne)</translation>
    </message>
    <message>
        <source>1|22.5mm Schmalgehaeuse</source>
        <translation>1|22.5mm Schmalgehäuse</translation>
    </message>
    <message>
        <source>Modul Loeschen</source>
        <translation>Modul Löschen</translation>
    </message>
    <message>
        <source>Nur Key setzen</source>
        <translation>Nur Key setzen</translation>
    </message>
    <message>
        <source>Ub (Logik)</source>
        <translation>Ub (Logik)</translation>
    </message>
    <message>
        <source>Us (Last)</source>
        <translation>Us (Last)</translation>
    </message>
    <message>
        <source>Us (Relais)</source>
        <translation>Us (Relais)</translation>
    </message>
    <message>
        <source>Us (2)</source>
        <translation>Us (2)</translation>
    </message>
    <message>
        <source>Eingang</source>
        <translation>Eingang</translation>
    </message>
    <message>
        <source>Uebertrage Meldung</source>
        <translation>Übertrage Meldung</translation>
    </message>
    <message>
        <source>Lese Meldung</source>
        <translation>Lese Meldung</translation>
    </message>
    <message>
        <source>Modul antwortet nicht! Abbruch!</source>
        <translation>Modul antwortet nicht! Abbruch!</translation>
    </message>
    <message>
        <source>Alle Telegramme loeschen?</source>
        <translation>Alle Telegramme löschen?</translation>
    </message>
    <message>
        <source>MB_Bestaetigung</source>
        <translation>Bestätigung</translation>
    </message>
    <message>
        <source>MB_Ja</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>MB_Nein</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Anzeige</source>
        <translation>Anzeige</translation>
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
        <translation>Dez</translation>
    </message>
    <message>
        <source>Keine gueltige Hexadezimalzahl in</source>
        <translation>Keine gültige Hexadezimalzahl in</translation>
    </message>
    <message>
        <source>Spalte</source>
        <translation>Spalte</translation>
    </message>
    <message>
        <source>Unzulaessige Kombination!</source>
        <translation>Unzulässige Kombination!</translation>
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
        <translation>Download nicht möglich!</translation>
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
        <translation>Das Modul ist nicht erreichbar: die letzte IP-Verbindung fand kein Modul. Ein Modul, das in seinem Bootloader wartet, antwortet nicht über IP; wählen Sie es über seine MAC-Adresse im Menü Verbindung.</translation>
    </message>
    <message>
        <source>No link is chosen: choose the module's COM port, MAC or IP address in the menu Connection, then open Firmware Update again.</source>
        <translation>Keine Verbindung gewählt: wählen Sie COM-Port, MAC- oder IP-Adresse des Moduls im Menü Verbindung und öffnen Sie dann Firmware Update erneut.</translation>
    </message>
    <message>
        <source>The module does not answer on this link. If a download was cut off, it waits in its boot loader: Update finds it there and loads the file again.</source>
        <translation>Das Modul antwortet auf dieser Verbindung nicht. Wurde ein Download abgebrochen, wartet es in seinem Bootloader: Update findet es dort und lädt die Datei erneut.</translation>
    </message>
    <message>
        <source>Choose a HEX file with Search.</source>
        <translation>Wählen Sie mit Search eine HEX-Datei.</translation>
    </message>
    <message>
        <source>Faulty HEX file: nothing is sent.</source>
        <translation>Fehlerhafte HEX-Datei: es wird nichts gesendet.</translation>
    </message>
    <message>
        <source>Ready to load:</source>
        <translation>Bereit zum Laden:</translation>
    </message>
    <message>
        <source>The module cannot be reached.</source>
        <translation>Das Modul ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>The module was waiting in its boot loader: the file is loaded again.</source>
        <translation>Das Modul wartete in seinem Bootloader: die Datei wird erneut geladen.</translation>
    </message>
    <message>
        <source>The link could not send to the module; nothing was sent. Choose the module's link again in the menu Connection.</source>
        <translation>Die Verbindung konnte nicht an das Modul senden; es wurde nichts gesendet. Wählen Sie die Verbindung des Moduls erneut im Menü Verbindung.</translation>
    </message>
    <message>
        <source>The boot loader did not answer; nothing was sent.</source>
        <translation>Der Bootloader hat nicht geantwortet; es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>Over MAC and IP the module is not read again: once it has restarted, read it with Module &gt; Read.</source>
        <translation>Über MAC und IP wird das Modul nicht neu gelesen: lesen Sie es nach seinem Neustart mit Modul &gt; Auslesen.</translation>
    </message>
    <message>
        <source>The module waits in its boot loader without complete firmware and stays there until a download ends with &quot;All OK !&quot;. Press Update to load the file again.</source>
        <translation>Das Modul wartet ohne vollständige Firmware in seinem Bootloader und bleibt dort, bis ein Download mit „All OK !“ endet. Drücken Sie Update, um die Datei erneut zu laden.</translation>
    </message>
    <message>
        <source>records</source>
        <translation>Datensätze</translation>
    </message>
    <message>
        <source>bytes</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>line</source>
        <translation>Zeile</translation>
    </message>
    <message>
        <source>the file holds no records</source>
        <translation>die Datei enthält keine Datensätze</translation>
    </message>
    <message>
        <source>empty line</source>
        <translation>leere Zeile</translation>
    </message>
    <message>
        <source>no colon at the start</source>
        <translation>kein Doppelpunkt am Anfang</translation>
    </message>
    <message>
        <source>too long for the boot loader, characters:</source>
        <translation>zu lang für den Bootloader, Zeichen:</translation>
    </message>
    <message>
        <source>not a hexadecimal digit in column</source>
        <translation>keine Hexadezimalziffer in Spalte</translation>
    </message>
    <message>
        <source>odd number of digits</source>
        <translation>ungerade Anzahl Ziffern</translation>
    </message>
    <message>
        <source>too short for a record</source>
        <translation>zu kurz für einen Datensatz</translation>
    </message>
    <message>
        <source>byte count does not match the record's length:</source>
        <translation>Byteanzahl passt nicht zur Länge des Datensatzes:</translation>
    </message>
    <message>
        <source>wrong checksum, expected</source>
        <translation>falsche Prüfsumme, erwartet</translation>
    </message>
    <message>
        <source>unknown record type</source>
        <translation>unbekannter Datensatztyp</translation>
    </message>
    <message>
        <source>wrong byte count for record type</source>
        <translation>falsche Byteanzahl für Datensatztyp</translation>
    </message>
    <message>
        <source>overlaps the data of line</source>
        <translation>überlappt die Daten von Zeile</translation>
    </message>
    <message>
        <source>after the end-of-file record of line</source>
        <translation>nach dem Dateiende-Datensatz von Zeile</translation>
    </message>
    <message>
        <source>no end-of-file record</source>
        <translation>kein Dateiende-Datensatz</translation>
    </message>
    <message>
        <source>%1 wird von einem anderen Programm benutzt</source>
        <translation>%1 wird von einem anderen Programm benutzt</translation>
    </message>
    <message>
        <source>%1 wird von %2 benutzt</source>
        <translation>%1 wird von %2 benutzt</translation>
    </message>
    <message>
        <source>%1: der Benutzer %2 darf es nicht oeffnen, und keine Gruppe gibt Zugriff; bitte den Administrator fragen</source>
        <translation>%1: der Benutzer %2 darf es nicht öffnen, und keine Gruppe gibt Zugriff; bitte den Administrator fragen</translation>
    </message>
    <message>
        <source>%1: der Benutzer %2 ist erst seit Beginn dieser Sitzung in der Gruppe %3; ab- und wieder anmelden</source>
        <translation>%1: der Benutzer %2 ist erst seit Beginn dieser Sitzung in der Gruppe %3; ab- und wieder anmelden</translation>
    </message>
    <message>
        <source>%1: der Benutzer %2 darf es nicht oeffnen (nicht in der Gruppe %3); Abhilfe: %4, danach ab- und wieder anmelden</source>
        <translation>%1: der Benutzer %2 darf es nicht öffnen (nicht in der Gruppe %3); Abhilfe: %4, danach ab- und wieder anmelden</translation>
    </message>
    <message>
        <source>No serial device was found.</source>
        <translation>Kein serielles Gerät gefunden.</translation>
    </message>
    <message>
        <source>Plug in the USB adapter of the module; a device given with --com N=DEVICE is looked at too.</source>
        <translation>Stecken Sie den USB-Adapter des Moduls ein; ein mit --com N=GERÄT angegebenes Gerät wird ebenfalls geprüft.</translation>
    </message>
    <message>
        <source>%1 (%2): a module answers.</source>
        <translation>%1 (%2): ein Modul antwortet.</translation>
    </message>
    <message>
        <source>%1 (%2) opens, but no module answered a read.</source>
        <translation>%1 (%2) lässt sich öffnen, aber kein Modul hat auf eine Abfrage geantwortet.</translation>
    </message>
    <message>
        <source>If a module is connected there: check the cable and its power supply; the line runs at 9600 baud, 8 data bits, no parity, 1 stop bit.</source>
        <translation>Falls dort ein Modul angeschlossen ist: Kabel und Stromversorgung prüfen; die Leitung läuft mit 9600 Baud, 8 Datenbits, keiner Parität, 1 Stoppbit.</translation>
    </message>
    <message>
        <source>%1 (%2): the user %3 may not open it (not in the group %4).</source>
        <translation>%1 (%2): der Benutzer %3 darf es nicht öffnen (nicht in der Gruppe %4).</translation>
    </message>
    <message>
        <source>Run: sudo usermod -aG %1 %2, then log out and in again.</source>
        <translation>Ausführen: sudo usermod -aG %1 %2, dann ab- und wieder anmelden.</translation>
    </message>
    <message>
        <source>%1 (%2): the user %3 is in the group %4 only since this session began.</source>
        <translation>%1 (%2): der Benutzer %3 ist erst seit Beginn dieser Sitzung in der Gruppe %4.</translation>
    </message>
    <message>
        <source>Log out and in again.</source>
        <translation>Ab- und wieder anmelden.</translation>
    </message>
    <message>
        <source>%1 (%2): the user %3 may not open it, and no group gives access.</source>
        <translation>%1 (%2): der Benutzer %3 darf es nicht öffnen, und keine Gruppe gibt Zugriff.</translation>
    </message>
    <message>
        <source>Ask the administrator to give the device to a group, for example: sudo chgrp dialout %1 &amp;&amp; sudo chmod g+rw %1.</source>
        <translation>Den Administrator bitten, das Gerät einer Gruppe zu geben, zum Beispiel: sudo chgrp dialout %1 &amp;&amp; sudo chmod g+rw %1.</translation>
    </message>
    <message>
        <source>%1 (%2) is the open link of this program.</source>
        <translation>%1 (%2) ist die offene Verbindung dieses Programms.</translation>
    </message>
    <message>
        <source>%1 (%2) is held by another program (one this user may not look into).</source>
        <translation>%1 (%2) wird von einem anderen Programm belegt (einem, in das dieser Benutzer nicht hineinsehen darf).</translation>
    </message>
    <message>
        <source>Close the program that uses the port; as administrator: sudo fuser -v %1 names it.</source>
        <translation>Das Programm schließen, das den Port belegt; als Administrator nennt es: sudo fuser -v %1.</translation>
    </message>
    <message>
        <source>%1 (%2) is held by %3.</source>
        <translation>%1 (%2) wird belegt von %3.</translation>
    </message>
    <message>
        <source>Close %1, then try again.</source>
        <translation>%1 schließen, dann erneut versuchen.</translation>
    </message>
    <message>
        <source>%1 (%2): an on-board port without a UART behind it; it is not offered.</source>
        <translation>%1 (%2): ein Onboard-Port ohne UART dahinter; er wird nicht angeboten.</translation>
    </message>
    <message>
        <source>%1 (%2): the device went away while it was looked at.</source>
        <translation>%1 (%2): das Gerät ist während der Prüfung verschwunden.</translation>
    </message>
    <message>
        <source>Plug the adapter in again.</source>
        <translation>Den Adapter erneut einstecken.</translation>
    </message>
    <message>
        <source>No network interface with an IPv4 address is up.</source>
        <translation>Keine Netzwerkschnittstelle mit IPv4-Adresse ist aktiv.</translation>
    </message>
    <message>
        <source>Connect the network cable, or give the interface an address (DHCP or a fixed one).</source>
        <translation>Netzwerkkabel anschließen oder der Schnittstelle eine Adresse geben (DHCP oder fest).</translation>
    </message>
    <message>
        <source>The discovery could not be sent: %1.</source>
        <translation>Die Suche konnte nicht gesendet werden: %1.</translation>
    </message>
    <message>
        <source>Check that the interface is up and has an address.</source>
        <translation>Prüfen, ob die Schnittstelle aktiv ist und eine Adresse hat.</translation>
    </message>
    <message>
        <source>A packet filter rule of this computer drops the links&apos; traffic: %1</source>
        <translation>Eine Paketfilter-Regel dieses Rechners verwirft den Verkehr der Verbindungen: %1</translation>
    </message>
    <message>
        <source>Allow the UDP ports %1, %2 and %3 in the filter (the doctor changes nothing there).</source>
        <translation>Die UDP-Ports %1, %2 und %3 im Filter erlauben (die Diagnose ändert dort nichts).</translation>
    </message>
    <message>
        <source>%1 has the address %2, outside every subnet of this computer (%3). The MAC link reaches it, the IP link will not.</source>
        <translation>%1 hat die Adresse %2, außerhalb aller Subnetze dieses Rechners (%3). Die MAC-Verbindung erreicht es, die IP-Verbindung nicht.</translation>
    </message>
    <message>
        <source>Open it by MAC (Connection &gt; Network &gt; MAC &gt; MAC %1), press Change IP on the tab Network modules, give it a free address in %2 with the net mask %3 and press Send IP; or: klvctl net mac:%1 --ip ADDRESS --mask %3.</source>
        <translation>Über MAC öffnen (Verbindung &gt; Netzwerk &gt; MAC &gt; MAC %1), auf der Seite Netzwerk-Module IP ändern drücken, eine freie Adresse in %2 mit der Netzmaske %3 eintragen und IP senden drücken; oder: klvctl net mac:%1 --ip ADRESSE --mask %3.</translation>
    </message>
    <message>
        <source>%1 answers through %2; its address %3 is in a subnet of this computer.</source>
        <translation>%1 antwortet über %2; seine Adresse %3 liegt in einem Subnetz dieses Rechners.</translation>
    </message>
    <message>
        <source>%1 answers only through %2, not through %3.</source>
        <translation>%1 antwortet nur über %2, nicht über %3.</translation>
    </message>
    <message>
        <source>Its links go through %1; the other networks do not reach it.</source>
        <translation>Seine Verbindungen laufen über %1; die anderen Netze erreichen es nicht.</translation>
    </message>
    <message>
        <source>%1 modules answer for the address %2: %3.</source>
        <translation>%1 Module antworten für die Adresse %2: %3.</translation>
    </message>
    <message>
        <source>Give each of them an address of its own over the MAC link (Change IP on the tab Network modules, or klvctl net mac:MAC --ip ADDRESS); the IP link reaches only one of them.</source>
        <translation>Jedem über die MAC-Verbindung eine eigene Adresse geben (IP ändern auf der Seite Netzwerk-Module, oder klvctl net mac:MAC --ip ADRESSE); die IP-Verbindung erreicht nur eines davon.</translation>
    </message>
    <message>
        <source>The known address %1 answers on the IP link.</source>
        <translation>Die bekannte Adresse %1 antwortet über die IP-Verbindung.</translation>
    </message>
    <message>
        <source>The known address %1 no longer answers (UDP port %2).</source>
        <translation>Die bekannte Adresse %1 antwortet nicht mehr (UDP-Port %2).</translation>
    </message>
    <message>
        <source>Check that the module there is on and still has that address. Choosing it under Connection &gt; Network &gt; IP number drops it from the list when it does not answer; a module that moved is found by MAC.</source>
        <translation>Prüfen, ob das Modul dort eingeschaltet ist und diese Adresse noch hat. Wird sie unter Verbindung &gt; Netzwerk &gt; IP Nummer gewählt und antwortet nicht, fällt sie aus der Liste; ein umgezogenes Modul findet man über MAC.</translation>
    </message>
    <message>
        <source>The known address %1 was not tried: it is outside the networks of the broadcast address %2.</source>
        <translation>Die bekannte Adresse %1 wurde nicht versucht: sie liegt außerhalb der Netze der Broadcast-Adresse %2.</translation>
    </message>
    <message>
        <source>Check the module&apos;s power and cable. The discovery and the MAC link need the module in the same network segment as this computer; the links use the UDP ports %1 (discovery), %2 (MAC) and %3 (IP). A packet filter rule of this computer drops them (see above).</source>
        <translation>Stromversorgung und Kabel des Moduls prüfen. Die Suche und die MAC-Verbindung brauchen das Modul im selben Netzwerk-Segment wie diesen Rechner; die Verbindungen nutzen die UDP-Ports %1 (Suche), %2 (MAC) und %3 (IP). Eine Paketfilter-Regel dieses Rechners verwirft sie (siehe oben).</translation>
    </message>
    <message>
        <source>Check the module&apos;s power and cable. The discovery and the MAC link need the module in the same network segment as this computer; the links use the UDP ports %1 (discovery), %2 (MAC) and %3 (IP). No packet filter rules could be read here: a filter on this computer or on the way may drop them.</source>
        <translation>Stromversorgung und Kabel des Moduls prüfen. Die Suche und die MAC-Verbindung brauchen das Modul im selben Netzwerk-Segment wie diesen Rechner; die Verbindungen nutzen die UDP-Ports %1 (Suche), %2 (MAC) und %3 (IP). Paketfilter-Regeln ließen sich hier nicht lesen: ein Filter auf diesem Rechner oder unterwegs kann sie verwerfen.</translation>
    </message>
    <message>
        <source>Check the module&apos;s power and cable. The discovery and the MAC link need the module in the same network segment as this computer; the links use the UDP ports %1 (discovery), %2 (MAC) and %3 (IP). The packet filter rules of this computer do not drop them.</source>
        <translation>Stromversorgung und Kabel des Moduls prüfen. Die Suche und die MAC-Verbindung brauchen das Modul im selben Netzwerk-Segment wie diesen Rechner; die Verbindungen nutzen die UDP-Ports %1 (Suche), %2 (MAC) und %3 (IP). Die Paketfilter-Regeln dieses Rechners verwerfen sie nicht.</translation>
    </message>
    <message>
        <source>No module answered the discovery (UDP port %1) on %2.</source>
        <translation>Kein Modul hat auf die Suche (UDP-Port %1) über %2 geantwortet.</translation>
    </message>
    <message>
        <source>Needs action</source>
        <translation>Handlungsbedarf</translation>
    </message>
    <message>
        <source>Works</source>
        <translation>In Ordnung</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Check again</source>
        <translation>Erneut prüfen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>What to do:</source>
        <translation>Was tun:</translation>
    </message>
    <message>
        <source>Checking the serial devices and the network …</source>
        <translation>Prüfe die seriellen Geräte und das Netzwerk …</translation>
    </message>
    <message>
        <source>Every link works.</source>
        <translation>Alle Verbindungen funktionieren.</translation>
    </message>
    <message>
        <source>%1 finding(s) need action.</source>
        <translation>%1 Befund(e) mit Handlungsbedarf.</translation>
    </message>
    <message>
        <source>Diagnose …</source>
        <translation>Diagnose …</translation>
    </message>
    <message>
        <source>Diagnose</source>
        <translation>Diagnose</translation>
    </message>
    <message>
        <source>%1 (%2) is the system console; the doctor sends nothing there.</source>
        <translation>%1 (%2) ist die Systemkonsole; die Diagnose sendet dort nichts.</translation>
    </message>
    <message>
        <source>Network interfaces:</source>
        <translation>Netzwerkschnittstellen:</translation>
    </message>
    <message>
        <source>Serial devices:</source>
        <translation>Serielle Geräte:</translation>
    </message>
    <message>
        <source>down</source>
        <translation>inaktiv</translation>
    </message>
    <message>
        <source>Discovery: UDP port %1 to %2, %3 ms.</source>
        <translation>Suche: UDP-Port %1 an %2, %3 ms.</translation>
    </message>
</context>
</TS>
