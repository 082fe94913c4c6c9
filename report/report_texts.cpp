/*
 * Turns a channel block, a watchdog setting and telegram grid cells into the strings and colours
 * that the report pages print. The function, parameter and condition texts of an output, and the
 * text of an input, each check OutputReserved first, so an output held by the watchdog prints the
 * watchdog's wording instead of its channel record. A telegram cell is sorted into one of three
 * cases: a single character, a run of two or three blanks, or a decimal or $-hex number. One
 * shared step then renders it in the chosen notation. Wordings are passed to the translator as
 * message ids, and FormatReportText fills the %s and %d slots of translated patterns.
 */
#include "report/report_texts.h"

#include <cstdio>
#include <optional>

#include "core/ansi_text.h"
#include "core/text.h"
#include "editing/channel_panel.h"
#include "editing/telegram_grid.h"

namespace klv {

namespace {

// The numbers of the set bits, ascending, joined by ",".
std::string BitList(std::uint8_t mask) {
    std::string list;
    // Bit i stands for input i: mask 0x05 gives "0,2", and an empty mask gives an empty string.
    for (int i = 0; i < 8; ++i) {
        if (mask & (1u << i)) {
            if (!list.empty())
                list += ',';
            list += std::to_string(i);
        }
    }
    return list;
}

// A time as the report shows it: its value (in milliseconds under the
// 100 ms base) and the unit's name.
std::string TimeText(std::uint8_t value, std::uint8_t base, const ITranslator& tr) {
    // Under the 100 ms base a value of 25 prints as "2500" followed by that base's unit name;
    // every other base prints the raw value.
    const int shown = base == tb100ms ? value * 100 : value;
    // A base the panel shows as "Daten fehlerhaft" has no unit to print.
    const std::string unit =
        base < kTimeBaseCount ? tr.Translate(kTimeBaseNames[base]) : std::string("?");
    return std::to_string(shown) + " " + unit;
}

std::string Decimal3(long long n) {
    char buf[32];
    // The precision pads to at least three digits, as the grid's decimal notation has it: 10 gives
    // "010", while 1234 stays "1234".
    std::snprintf(buf, sizeof buf, "%.3lld", n);
    return buf;
}

std::string Hex2(long long n) {
    char buf[32];
    // 10 gives "$0A"; larger values keep all their digits, so 511 gives "$1FF".
    std::snprintf(buf, sizeof buf, "$%.2llX", static_cast<unsigned long long>(n));
    return buf;
}

// The first three characters of a UTF-8 text.
std::string First3(std::string_view text) {
    return Utf8Left(text, 3);
}

// The code of a text that is exactly one UTF-8 character, else -1.
long long SingleCharacterCode(std::string_view text) {
    if (text.empty())
        return -1;
    const auto b0 = static_cast<unsigned char>(text[0]);
    std::size_t len = 1;
    long long code = b0;
    // The lead byte sets the sequence length and its payload bits: é (C3 A9) gives len 2 and code
    // (0x03 << 6) | 0x29 = 0xE9.
    if (b0 >= 0xF0) {
        len = 4;
        code = b0 & 0x07;
    } else if (b0 >= 0xE0) {
        len = 3;
        code = b0 & 0x0F;
    } else if (b0 >= 0xC0) {
        len = 2;
        code = b0 & 0x1F;
    }
    // A text that is not exactly one sequence long, such as "AB" or "10", is not a single
    // character.
    if (text.size() != len)
        return -1;
    for (std::size_t i = 1; i < len; ++i)
        code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    return code;
}

// Decimal digits, or hexadecimal digits after "$"; nothing else (no sign,
// no blank) counts as a number.
std::optional<long long> CellNumber(std::string_view text) {
    int base = 10;
    if (!text.empty() && text[0] == '$') {
        base = 16;
        text.remove_prefix(1);
    }
    // The eight-digit cap keeps n within a long long even for "$FFFFFFFF"; "$" alone or an empty
    // text give no number. "$0A" and "010" both give 10.
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    long long n = 0;
    for (char ch : text) {
        int d;
        if (ch >= '0' && ch <= '9')
            d = ch - '0';
        else if (base == 16 && ch >= 'a' && ch <= 'f')
            d = ch - 'a' + 10;
        else if (base == 16 && ch >= 'A' && ch <= 'F')
            d = ch - 'A' + 10;
        else
            return std::nullopt;
        n = n * base + d;
    }
    return n;
}

} // namespace

const std::vector<const char*>& ReportMessageIds() {
    // A function-local static, built on the first call and returned by reference from then on.
    static const std::vector<const char*> ids = {
        "Watchdog Signal nach Zeitueberschreitung",
        "Ueberwachungszeit",
        "Puls",
        "Pause",
        "Periode",
        "Ablauf der Ueberwachungszeit",
        "Gesteuert vom Eingang",
        "Gesteuert von Eingaengen",
        "Keine Verbindung zum Eingang",
        "Freilaufend",
        "Gesteuert vom Fern-Eingang",
        "Keine Verbindung zum Ausgang (Watchdog Signal)",
        "Keine Verbindung zum Ausgang",
        "Steuert Ausgang",
        "Steuert Ausgaenge",
        "Daten fehlerhaft",
        "Halbleiter Ausgang",
        "Relais Ausgang",
        "KLV-Modul mit %s Interface und %s",
        "Kommunikationsueberwachung",
        "AUS",
        "KLV-Modul",
        "Seite",
        "von",
        "Modul",
        "Serien-Nummer",
        "Modul-Name",
        "Ueberwachung",
        "Aktuelle Programmversion",
        "Alle Rechte vorbehalten",
        "Einstellungen",
        "Anschlussbelegung",
        "Modulbeschreibung",
        "Daten Telegramme",
        "Ausgang",
        "Eingang",
        "Bedingung",
        "Keine Notizen angelegt",
        "Bemerkungen",
        "Messages are enabled and linked to inputs I0..7",
        "Messages are disabled, no message will be sent",
        "Messages in hex notation",
        "Messages in literal notation",
        "Messages in decimal notation",
        "E",
        "ms",
        "Druckvorschau",
        "Seite %d von %d",
        "Seite: ",
        "Zoom:",
        "Seitenbreite",
        "Ganze Seite",
        "Drucken",
        "Einstellung",
        "PDF",
        "Zurueck",
        "Seiten werden gedruckt ..",
        "PDF-Datei speichern",
        "PDF-Datei konnte nicht geschrieben werden",
        "sec",
        "min",
        "h",
    };
    return ids;
}

std::string FormatReportText(std::string_view pattern, std::initializer_list<std::string> args) {
    std::string out;
    auto next = args.begin();
    // Each placeholder consumes one argument. Once the arguments run out, further "%s" or "%d"
    // stay in the text, and surplus arguments are dropped. For example, "%s: %d.%d sec" with
    // {"Zeit", "2", "5"} gives "Zeit: 2.5 sec".
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() &&
            (pattern[i + 1] == 's' || pattern[i + 1] == 'd') && next != args.end()) {
            out += *next++;
            // Skips the s or d of the placeholder just replaced.
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

bool OutputReserved(const TWatchdogSetting& wd, int k) {
    // A WatchdogTime of zero means the watchdog is off, so no output is reserved then, whatever
    // the mask holds.
    return wd.WatchdogTime != 0 && (wd.WatchdogOutputs & (1u << k)) != 0;
}

std::string ReportFunctionText(const TChannelBlock& ch, const TWatchdogSetting& wd, int k,
                               const ITranslator& tr) {
    if (OutputReserved(wd, k))
        return tr.Translate("Watchdog Signal nach Zeitueberschreitung");
    const int func = ch[k].Func();
    // A function number beyond the name list prints as "Daten fehlerhaft" instead of indexing past
    // kFunctionNames.
    return tr.Translate(func < kChannelFuncCount ? kFunctionNames[func] : "Daten fehlerhaft");
}

std::string ReportParameterText(const TChannelBlock& ch, const TWatchdogSetting& wd, int k,
                                const ITranslator& tr) {
    // WatchdogTime counts tenths of a second, so 25 gives "2.5 sec".
    if (OutputReserved(wd, k))
        return FormatReportText("%s: %d.%d sec", {tr.Translate("Ueberwachungszeit"),
                                                  std::to_string(wd.WatchdogTime / 10),
                                                  std::to_string(wd.WatchdogTime % 10)});
    const TChannelRec& r = ch[k];
    // Both times are formatted up front, even for functions that show one of them or none.
    const std::string t1 = TimeText(r.T1Value(), r.T1Base(), tr);
    const std::string t2 = TimeText(r.T2Value(), r.T2Base(), tr);
    switch (r.Func()) {
    case cfPulsePause:
        return tr.Translate("Puls") + " (t1)" + ": " + t1 + "   -   " + tr.Translate("Pause") +
               " (t2)" + ": " + t2;
    case cfPulsePeriod:
        return tr.Translate("Puls") + ":   " + t1 + "   -   " + tr.Translate("Periode") + ":   " +
               t2;
    case cfOnDelay:
    case cfOffDelay:
    case cfOnWiper:
    case cfOffWiper:
        return t1;
    default: // no function, direct, remote, out of range
        return {};
    }
}

std::string ReportConditionText(const TChannelBlock& ch, const TWatchdogSetting& wd, int k,
                                const ITranslator& tr) {
    if (OutputReserved(wd, k))
        return tr.Translate("Ablauf der Ueberwachungszeit");
    const TChannelRec& r = ch[k];
    const std::string list = BitList(r.InputMask());
    // Input numbers are single digits, so a list under two characters names at most one input:
    // mask 0x01 gives "0" and the singular, while 0x03 gives "0,1" and the plural.
    const std::string prefix =
        tr.Translate(list.size() < 2 ? "Gesteuert vom Eingang" : "Gesteuert von Eingaengen");
    switch (r.Func()) {
    case cfNone:
        return tr.Translate("Keine Verbindung zum Eingang");
    case cfPulsePause:
    case cfPulsePeriod:
        // A pulse function without any input runs on its own.
        return r.InputMask() != 0 ? prefix + " " + list : tr.Translate("Freilaufend");
    case cfRemote:
        // The remote case uses its own fixed wording instead of the singular or plural prefix.
        return tr.Translate("Gesteuert vom Fern-Eingang") + " " + list;
    case cfDirect:
    case cfOnDelay:
    case cfOffDelay:
    case cfOnWiper:
    case cfOffWiper:
        return prefix + " " + list;
    default:
        return {};
    }
}

std::string ReportInputText(const TChannelBlock& ch, const TWatchdogSetting& wd, int k,
                            const ITranslator& tr) {
    std::string list;
    // Input k is listed against every output whose input mask holds bit k: outputs 1 and 4 using
    // input 3 give "Steuert Ausgaenge # 1,4".
    for (int n = 0; n < kChannelCount; ++n) {
        // When the scan reaches output k and finds it reserved, the watchdog text replaces
        // whatever was collected so far.
        if (n == k && OutputReserved(wd, k))
            return tr.Translate("Keine Verbindung zum Ausgang (Watchdog Signal)");
        if (ch[n].InputMask() & (1u << k)) {
            if (!list.empty())
                list += ',';
            list += std::to_string(n);
        }
    }
    if (list.empty())
        return tr.Translate("Keine Verbindung zum Ausgang");
    return tr.Translate(list.size() < 2 ? "Steuert Ausgang" : "Steuert Ausgaenge") + " # " + list;
}

TTelegramCellText FormatTelegramCell(std::string_view text, TTelegramNotation mode) {
    // The shared last step. Decimal and Hex print the code in blue. Literal names control codes
    // and the blank in green, prints other codes below 0x80 as that character in black, and prints
    // higher codes as the given literal text in red.
    auto byCode = [mode](long long c, std::string literal) -> TTelegramCellText {
        switch (mode) {
        case TTelegramNotation::Decimal:
            return {Decimal3(c), kReportBlue};
        case TTelegramNotation::Hex:
            return {Hex2(c), kReportBlue};
        case TTelegramNotation::Literal:
            break;
        }
        if (c < 0x20)
            return {std::string(kControlNames[static_cast<std::size_t>(c)]), kReportGreen};
        if (c == 0x20)
            return {"SP", kReportGreen};
        if (c < 0x80)
            return {std::string(1, static_cast<char>(c)), kReportBlack};
        return {std::move(literal), kReportRed};
    };
    // A single character is taken as a character even when it is a digit, so "5" prints as its
    // byte, while "005" or "$05" print as the number 5.
    if (const long long c = SingleCharacterCode(text); c >= 0) {
        // The grid holds the byte of the character in the module's code
        // page; a character without one gives no byte and prints as typed.
        const auto byte = AnsiByte(static_cast<char32_t>(c));
        if (!byte)
            return {First3(text), kReportRed};
        return byCode(*byte, std::string(text));
    }
    // Two or three blanks stand for the blank code 0x20.
    if (text == "  " || text == "   ")
        return byCode(0x20, {});
    const auto n = CellNumber(text);
    // Anything else prints as its first three characters in red, including a sign, a blank among
    // digits, or more than eight digits.
    if (!n)
        return {First3(text), kReportRed};
    // In Literal mode a number of 0x80 or more shows its first three typed characters in red.
    return byCode(*n, First3(text));
}

std::string ReportInterfaceLine(char interfaceKind, char outputKind, const ITranslator& tr) {
    std::string iface;
    // The interface names are printed as they stand; only the output kind and the sentence pattern
    // go through the translator.
    switch (interfaceKind) {
    case 'E':
        iface = "Ethernet";
        break;
    case 'S':
        iface = "RS-232";
        break;
    case 'U':
        iface = "USB";
        break;
    default:
        return {};
    }
    std::string output;
    if (outputKind == 'L')
        output = tr.Translate("Halbleiter Ausgang");
    else if (outputKind == 'R')
        output = tr.Translate("Relais Ausgang");
    else
        return {};
    return "   - " +
           FormatReportText(tr.Translate("KLV-Modul mit %s Interface und %s"), {iface, output});
}

std::string ReportWatchdogText(const TWatchdogSetting& wd, const ITranslator& tr) {
    std::string s = tr.Translate("Kommunikationsueberwachung") + " - ";
    if (wd.WatchdogTime == 0)
        return s + tr.Translate("AUS");
    // The unit " sec" is appended as fixed text, not through the translator.
    return s + std::to_string(wd.WatchdogTime / 10) + "." + std::to_string(wd.WatchdogTime % 10) +
           " sec";
}

} // namespace klv
