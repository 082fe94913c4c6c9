// Everything a simulated module holds: identity, configuration, interface
// settings and live I/O, plus the text file that keeps it across restarts of
// the simulator.
#pragma once

#include "core/model.h"
#include "core/module_attr.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace klvsim {

// A model code as the module forms it: 'K', interface letter (E Ethernet,
// S RS-232, U USB), "-2", housing digit (1 = narrow housing), output kind
// (L semiconductor, R relay). The codes the maker builds are the rows of the
// model table (klv::ModuleAttrList).
inline constexpr std::size_t kModelCodeLength = 6;
inline constexpr std::size_t kInterfaceVersionLength = 5; // the F reply's text
inline constexpr std::size_t kInterfaceTextMax = 16;      // user name, password
inline constexpr std::size_t kVariantKeyLength = 3;
inline constexpr std::size_t kFirmwareTextMax = 16;

struct ModuleState {
    // The model text of the U reply ("KE-20") and the output kind after it.
    std::string modelText = "KE-20";
    char outputKind = 'L';
    std::string firmware = "V2.17";
    std::string name = "KLV Sim";
    klv::TChannelBlock channels = klv::DefaultChannelBlock();
    klv::TWatchdogSetting watchdog;
    std::string variantKey;
    klv::TTelegramTable telegrams{};
    std::array<std::uint8_t, 8> serial{};
    std::array<std::uint8_t, 6> mac{};
    klv::TEthernetSettings ethernet = DefaultEthernet();
    std::string interfaceVersion = "V1.05";
    std::uint8_t inputs = 0;
    std::uint8_t outputs = 0;

    // Loopback addresses only, so that nothing a user copies from a simulated
    // module leads traffic off this machine.
    static klv::TEthernetSettings DefaultEthernet();

    char interfaceKind() const { return modelText.size() > 1 ? modelText[1] : ' '; }
    std::string modelCode() const { return modelText + outputKind; }
};

// Accepts "K", a known interface letter, "-2", a housing digit and a known
// output letter: the built codes and the variants a variant key can produce.
bool IsModelCode(std::string_view code);
// A code of the model table: what a user may choose.
bool IsBuiltModelCode(std::string_view code);
// "KE-20L, KE-20R, ...", for error messages.
std::string BuiltModelCodesText();
// True when the k command with this key leaves a module reporting `code`:
// the housing digit is the key's, and the interface and output letters are
// the key's unless it says 'A' (keep).
bool IsModelCodeOfKey(std::string_view code, std::string_view key);
// Sets model text and output kind; false (state untouched) for a code that
// IsModelCode refuses. Callers that take a user's choice check
// IsBuiltModelCode first.
bool SetModelCode(ModuleState& s, std::string_view code);

// "002.075.076.000.000.001": six 3-digit decimal numbers separated by dots.
std::string MacText(const std::array<std::uint8_t, 6>& mac);
// The same 18 digits without the dots: the MAC link's command prefix.
std::string MacPrefix(const std::array<std::uint8_t, 6>& mac);
// Reads "02-4B-4C-00-00-01" (hex, '-' or ':') or "002.075.076.000.000.001".
bool ParseMac(std::string_view text, std::array<std::uint8_t, 6>& mac);
std::string MacMenuText(const std::array<std::uint8_t, 6>& mac);

// The default serial-port module and the i-th (0-based) network module, each
// with its own MAC address and serial bytes.
ModuleState DefaultSerialModule();
ModuleState DefaultNetModule(int index);

// State file: UTF-8/ASCII text, one "key = value" per line, '#' starts a
// comment line. Keys missing from the file keep their current value.
struct StateLoadResult {
    bool ok = false;
    int line = 0;      // 1-based line of the error
    std::string error; // empty when ok
};
StateLoadResult ParseState(std::string_view text, ModuleState& s);
std::string FormatState(const ModuleState& s);

StateLoadResult LoadStateFile(const std::string& path, ModuleState& s);
// Writes a temporary file beside the target and renames it over the target, so
// a failed save leaves the previous file as it was.
bool SaveStateFile(const std::string& path, const ModuleState& s, std::string* error);

// The state file format, for --help.
extern const char* const kStateFileHelp;

} // namespace klvsim
