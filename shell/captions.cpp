/*
 * Holds the main window's language-dependent data. It picks language codes and file names by
 * language index, and it lists the controls whose captions and hints are set anew on a language
 * switch, the help context numbers, and the window caption. RetranslateViewTexts does the part of
 * a switch that lives in the configurator's view model: it rewrites marker and label strings
 * through the configurator's translator and rebuilds the default wire labels, the module type view
 * and the write button. The tables are function-local statics, built on first use and then
 * returned by reference.
 */
#include "shell/captions.h"

#include "protocol/wiring_view.h"

#include "core/ansi_text.h"
#include "core/module_attr.h"
#include "core/text.h"
#include "core/version.h"

namespace klv {

std::string LangCodeFor(std::int32_t langIndex) {
    // Only kLangGerman maps to "de"; any other index, unknown ones included, falls back to
    // English.
    return langIndex == kLangGerman ? "de" : "en";
}

std::string HelpFileFor(std::int32_t langIndex) {
    // German gives "klvset_de.chm", and every other index gives "klvset_en.chm".
    return "klvset_" + LangCodeFor(langIndex) + ".chm";
}

std::string DataSheetSuffixFor(std::int32_t langIndex) {
    // The same fallback applies: any index other than German asks for the English sheet suffix.
    return std::string(DataSheetSuffix(langIndex == kLangGerman ? TSheetLanguage::German
                                                                : TSheetLanguage::English));
}

bool HelpContextsApply(std::int32_t langIndex) {
    return langIndex == kLangGerman || langIndex == kLangEnglish;
}

const std::vector<TCaptionEntry>& RetranslatedCaptions() {
    using K = TCaptionKind;
    // A control name can appear more than once with different kinds, as mnGetLinks and btnMacScan
    // do for caption and hint, so an entry is identified by name and kind together.
    static const std::vector<TCaptionEntry> table = {
        // menus
        {"mnFile", "Datei"},
        {"mnLang", "Sprache"},
        {"mnLink", "Verbindung"},
        {"mnGetLinks", "Trennen + Neu"},
        {"mnSER", "Seriell"},
        {"mnVCOM", "RS232 / USB"},
        {"mnETH", "Netzwerk"},
        {"mnMAC", "MAC"},
        {"mnIPN", "IP Nummer"},
        {"mnModul", "Modul"},
        {"mnHelp", "Hilfe"},
        {"mnGetLinks", "Aktualisiert bestehende Verbindungskanaele", K::Hint},
        // tabs
        {"tsChannel", "Konfiguration"},
        {"tsWire", "Verdrahtung"},
        {"tsMemo", "Beschreibung"},
        {"tsEther", "Netzwerk-Module"},
        {"tsEthList", "Netzwerk-Log"},
        {"tsENH", "Messages"},
        {"tsService", "Service"},
        // Ethernet tab
        {"gbTcpCon", "Modul ueber IP im (W)LAN finden"},
        {"lblIP", "IP-Nummer"},
        {"lblNM", "Netzmaske"},
        {"lblGW", "Gateway"},
        {"lblTI", "RTU Target IP"},
        {"lbluserpass", "Anwender / Passwort"},
        {"gbChangeIP", "Modul-IP aendern", K::PaddedText},
        {"btnChangeIP", "IP aendern"},
        {"btnSendIP", "IP senden"},
        {"btnSetFactoryIP", "Werkseinstellung laden"},
        {"gbMacScan", "Modul ueber MAC-Adresse finden", K::PaddedText},
        {"btnMacScan", "unbekanntes Modul suchen"},
        {"btnMacScan", "Das Modul muss sich im lokalen Netzwerk-Segment befinden!", K::Hint},
        {"lbMAC", "MAC Adresse durch Klick uebernehmen ...", K::Hint},
        {"btnMacCon", "Modul-Daten auslesen"},
        {"lblUDPIP", "IP-Nummer"},
        {"btnUDPCon", "Verbinden"},
        {"btnEthListClear", "Liste loeschen"},
        {"btnSendUser", "Anwender ueberschreiben"},
        {"btnSendPass", "Passwort ueberschreiben"},
        // telegram tab
        {"btnSgSelClear", "Clear Selected"},
        {"btnSgClear", "Clear All"},
        {"btnSgSave", "Save"},
        {"btnSgSend", "Send to Module"},
        {"btnSgReceive", "Read from Module"},
        {"btnAMSend", "Modul"},
        {"lblAMIntervall", "Intervall"},
        {"lblSgTTL", "Daten-Telegramme"},
        {"lblSgHHex", "Hexadezimal: $-Zeichen voranstellen ($0A)"},
        {"lblSgHDec", "Dezimal: Bei weniger als 3 Zeichen eine 0 voranstellen (010)"},
        {"lblSgHDC", "Doppelklick auf Zelle loescht den Zellen-Inhalt"},
        // service tab
        {"btnServiceListClear", "Liste loeschen"},
        {"btnWriteCSV", "Serienummer eintragen"},
        {"btnCsvFileClear", "Datei leeren"},
        {"btnSetDefaults", "Anfangswerte vorbesetzen"},
        {"gbLabelCSV", "Label CSV", K::PaddedText},
        // wiring tab
        {"sgWireLabel", "Freie Beschriftung, maximal 20 Zeichen.", K::Hint},
        {"btnDefaultLabel", "Original Beschriftung"},
        {"btnClearLabel", "Beschriftung entfernen"},
        {"btnMonitor", "E/A Dialog"},
        // the name button; the configuration button's caption is state
        {"btnWriteName", "Modulnamen ueberschreiben"},
    };
    return table;
}

const std::vector<const char*>& SharedMessageIds() {
    static const std::vector<const char*> ids = {
        "gesteuert von Eingang",
        "gesteuert von Fern-Eingang",
        "Einstellungen veraendert",
        "Watchdog Signal nach Zeitueberschreitung",
        "Modul ueberschreiben",
        "Modulnamen ueberschreiben",
        "Suche Modul ..",
        "an Port",
        "Puls",
        "Pause",
        "Periode",
        "Modul",
        "Modul Nummer",
        "verbunden mit",
        "KLV Konfigurator",
        "letzte Arbeits-Einstellungen",
        "Keine Verbindung",
        "Keine Verbindung zum Modul",
        "MAC Adresse waehlen",
        "Daten fehlerhaft",
        "Mausklick schaltet Negierung der Eingaenge ein oder aus",
        // the function list
        "Ohne Zeitfunktion",
        "Direkt vom Eingang",
        "Einschaltverzoegerung",
        "Ausschaltverzoegerung",
        "Takt (Puls/Pause)",
        "Takt (Puls/Periode)",
        "Einschalt Wischer",
        "Ausschalt Wischer",
        "Fern Eingang",
        // the time bases
        "ms",
        "sec",
        "min",
        "h",
    };
    return ids;
}

const std::vector<THelpContext>& HelpContexts() {
    // Built once by an immediately invoked lambda, because the channel entries are generated in a
    // loop.
    static const std::vector<THelpContext> table = [] {
        std::vector<THelpContext> t = {
            {"mnFile", 1400},  {"mnPrint", 1700}, {"mnLang", 2300},    {"mnLink", 2400},
            {"mnModul", 2900}, {"mnHelp", 3300},  {"tsChannel", 3500}, {"tsMemo", 3700},
            {"tsWire", 3800},  {"tsEther", 3900}, {"tsEthList", 4300},
        };
        // Each channel adds four controls named by its index after the eleven fixed menu and tab
        // entries: channel 0 gives cbFunc0 with context 4700, and se0T1, se0T2 and cb0T1B with
        // 7000.
        for (int i = 0; i < kChannelCount; ++i) {
            const std::string n = std::to_string(i);
            t.push_back({"cbFunc" + n, 4700});
            t.push_back({"se" + n + "T1", 7000});
            t.push_back({"se" + n + "T2", 7000});
            t.push_back({"cb" + n + "T1B", 7000});
        }
        return t;
    }();
    return table;
}

std::string MainCaption(const ITranslator& tr) {
    // The title and the tail are translated, while the version text goes between the parentheses
    // as it stands.
    return tr.Translate("KLV Konfigurator") + " (" + VersionText() + ") - " +
           tr.Translate("letzte Arbeits-Einstellungen");
}

void RetranslateViewTexts(TConfigurator& c) {
    auto& v = c.View;
    for (auto& panel : v.Panels) {
        // An empty marker stays empty; a shown one takes the new language.
        if (!panel.lblChanged.empty())
            panel.lblChanged = c.T("Einstellungen veraendert");
        // Reserved panels take the short id "Watchdog Signal", not the report's longer watchdog
        // wording.
        if (panel.WatchdogReserved)
            panel.InputLabelText = c.T("Watchdog Signal");
    }
    // The default wire labels depend on the output kind and the language, so they are rebuilt from
    // the module's output kind with the current translator.
    c.SetDefaultWireLabels(MakeDefaultWireLabels(c.Model.Identity.OutputKind, *c.Tr));
    ShowModuleType(c);
    // The write button is rebuilt with its changed mark, so that a switch
    // does not hide that channels differ from the module.
    UpdateChangedState(c);
    const auto& id = c.Model.Identity;
    // An empty ModelText means no module has reported yet, so the identity labels keep their
    // current text.
    if (!id.ModelText.empty()) {
        // The module name is converted from the ANSI code page to UTF-8 for display.
        v.lblModulID =
            c.T("Modul") + ": " + ModelAndKindText(id) + " - " + AnsiToUtf8(id.ModuleName);
        v.lblModulSerial = c.T("Modul Nummer") + ": " + FormatModuleNumber(c);
    }
}

} // namespace klv
