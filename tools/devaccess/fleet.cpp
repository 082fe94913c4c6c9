/*
 * Parses a text list of simulated devices into a fleet and answers connect, command,
 * upload-acceptance and upload-result queries against it. Each line of the list is a kind word
 * followed by key=value words. Shared() builds the fleet once, from the file named by RT417_FLEET.
 * Devices are found by kind and per-kind id, or by a target address. Devices are held by
 * shared_ptr, and Command changes a device's IP, MAC and pending MAC in place, so later lookups
 * see those changes.
 */
#include "fleet.h"

#include "browser/device_access.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace devaccess {

namespace {

// Only ASCII letters are folded, so "AB:cd" matches "ab:CD"; every other byte must be equal.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Splits a line into words; "quoted words" keep their blanks.
std::optional<std::vector<std::string>> Words(std::string_view line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        // A '#' at the start of a word ends the line as a comment; a '#' inside a word stays part
        // of it.
        if (i >= line.size() || line[i] == '#')
            break;
        std::string w;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            // A quote may begin mid-word, and its contents join the word, so a"b c"d yields "ab
            // cd". An unclosed quote makes the whole line invalid.
            if (line[i] == '"') {
                const auto end = line.find('"', i + 1);
                if (end == std::string_view::npos)
                    return std::nullopt;
                w.append(line.substr(i + 1, end - i - 1));
                i = end + 1;
            } else {
                w.push_back(line[i++]);
            }
        }
        out.push_back(std::move(w));
    }
    return out;
}

std::optional<int> Number(std::string_view s) {
    // The limit of nine digits keeps atoi within int range. Signs, blanks and the empty string are
    // rejected.
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return std::atoi(std::string(s).c_str());
}

// The word "fail" stands for the caller's failure code; anything else must be a plain number.
std::optional<int> Result(std::string_view s, int failure) {
    if (s == "fail")
        return failure;
    return Number(s);
}

// Empty items are dropped, so "a,,b," gives {a, b}.
std::vector<std::string> List(std::string_view s) {
    std::vector<std::string> out;
    std::stringstream in{std::string(s)};
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty())
            out.push_back(item);
    return out;
}

} // namespace

std::pair<std::optional<std::string>, std::string> SplitTarget(std::string_view target) {
    const auto at = target.rfind('@');
    if (at == std::string_view::npos)
        return {std::nullopt, std::string(target)};
    return {std::string(target.substr(0, at)), std::string(target.substr(at + 1))};
}

TFleet TFleet::Parse(std::string_view text, std::string* error) {
    TFleet fleet;
    // One counter per kind, indexed by the kind's numeric value; ids start at 1 within each kind.
    int ids[3] = {0, 0, 0};
    int lineNo = 0;
    // Any error discards the whole fleet: the caller gets an empty TFleet, and the message names
    // the 1-based line.
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "line " + std::to_string(lineNo) + ": " + why;
        return TFleet{};
    };
    std::stringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        const auto words = Words(line);
        if (!words)
            return fail("unterminated quote");
        // Blank lines and comment-only lines take no id.
        if (words->empty())
            continue;
        auto d = std::make_shared<TDevice>();
        const std::string& kind = (*words)[0];
        if (kind == "vexos")
            d->Kind = TKind::VexOS;
        else if (kind == "server")
            d->Kind = TKind::Server;
        else if (kind == "serial")
            d->Kind = TKind::Serial;
        else
            return fail("unknown device kind \"" + kind + "\"");
        for (std::size_t i = 1; i < words->size(); ++i) {
            const std::string& w = (*words)[i];
            const auto eq = w.find('=');
            if (eq == std::string::npos)
                return fail("\"" + w + "\" is not key=value");
            const std::string key = w.substr(0, eq), value = w.substr(eq + 1);
            std::optional<int> n;
            // A key may repeat, and the last value wins. A numeric key whose value is not a number
            // fails its condition, falls through to the final else, and is reported as a bad
            // value.
            if (key == "mac")
                d->Mac = value;
            else if (key == "ip")
                d->Ip = value;
            else if (key == "version")
                d->Version = value;
            else if (key == "comment")
                d->Comment = value;
            else if (key == "text1")
                d->Text1 = value;
            else if (key == "text2")
                d->Text2 = value;
            else if (key == "password")
                d->Password = value;
            else if (key == "port")
                d->Port = value;
            else if (key == "reply")
                d->Reply = value;
            else if (key == "refuse")
                d->Refuse = List(value);
            else if (key == "appstate" && (n = Number(value)))
                d->AppState = *n;
            else if (key == "direct" && (n = Number(value)))
                d->Direct = *n != 0;
            else if (key == "from" && (n = Number(value)))
                d->From = *n;
            else if (key == "until" && (n = Number(value)))
                d->Until = *n;
            else if (key == "connect" && (n = Result(value, kConnectRefused)))
                d->Connect = n;
            else if (key == "load" && (n = Result(value, kLoadFailed)))
                d->Load = n;
            else if (key == "progress") {
                // Clearing first makes a repeated progress key replace the list rather than extend
                // it. Each item must be a percent from 0 to 100.
                d->Progress.clear();
                for (const auto& p : List(value)) {
                    const auto v = Number(p);
                    if (!v || *v > 100)
                        return fail("progress \"" + value + "\" is not a list of percents");
                    d->Progress.push_back(*v);
                }
            } else
                return fail("unknown key or bad value \"" + w + "\"");
        }
        // For example, lines vexos, server, vexos get ids 1, 1 and 2.
        d->Id = ++ids[static_cast<int>(d->Kind)];
        fleet.Devices.push_back(std::move(d));
    }
    return fleet;
}

TFleet& TFleet::Shared() {
    // Runs only on the first call. A missing or empty variable gives an empty fleet, and so does a
    // file that fails to parse.
    static TFleet fleet = [] {
        const char* file = std::getenv("RT417_FLEET");
        if (!file || !*file)
            return TFleet{};
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return Parse(s.str());
    }();
    return fleet;
}

std::shared_ptr<TDevice> TFleet::Find(TKind kind, int id) const {
    for (const auto& d : Devices)
        if (d->Kind == kind && d->Id == id)
            return d;
    return nullptr;
}

// Only devices on the requested side are searched, and the first match in file order wins. A
// serial target matches the port name ignoring case; a network target matches the MAC ignoring
// case, or the IP exactly. Any password part of the target is ignored.
std::shared_ptr<TDevice> TFleet::ByTarget(std::string_view target, bool serial) const {
    const std::string address = SplitTarget(target).second;
    for (const auto& d : Devices) {
        if ((d->Kind == TKind::Serial) != serial)
            continue;
        if (serial ? SameIgnoringCase(d->Port, address)
                   : SameIgnoringCase(d->Mac, address) || d->Ip == address)
            return d;
    }
    return nullptr;
}

TOutcome TFleet::ConnectTo(std::string_view target, bool serial) const {
    const auto [password, address] = SplitTarget(target);
    // A broadcast succeeds without any device behind it.
    if (!serial && address == kBroadcastTarget)
        return {0, "Connected (broadcast)"};
    const auto d = ByTarget(target, serial);
    if (!d)
        return {kConnectNoDevice, "No device answers at '" + address + "'"};
    // A configured connect result takes precedence over the password check.
    if (d->Connect)
        return {*d->Connect, *d->Connect == 0                          ? "Connected"
                             : *d->Connect == kConnectPasswordRequired ? "Password required"
                                                                       : "Connection refused"};
    // A target without a password counts as an empty one, so it fails against any device that has
    // a password set.
    if (!d->Password.empty() && password.value_or("") != d->Password)
        return {kConnectPasswordRequired, "Password required"};
    return {0, "Connected to '" + address + "'"};
}

TReply TFleet::Command(const std::shared_ptr<TDevice>& device, std::string_view command) {
    std::shared_ptr<TDevice> d = device;
    char answer = 'A';
    std::string status;
    // A bare "A" does not take this branch and is handled as an ordinary command.
    if (!command.empty() && command[0] == 'A' && command.size() > 1) {
        // "A<mac>/<password>/<new ip>", sent to the broadcast address
        std::vector<std::string> parts;
        std::string rest(command.substr(1));
        for (std::size_t at = 0;;) {
            const auto slash = rest.find('/', at);
            parts.push_back(rest.substr(at, slash == std::string::npos ? slash : slash - at));
            if (slash == std::string::npos)
                break;
            at = slash + 1;
        }
        d = parts.size() == 3 ? ByTarget(parts[0], false) : nullptr;
        if (!d)
            return {kCommandFailed, "No device with MAC '" + (parts.empty() ? "" : parts[0]) + "'",
                    ""};
        // A wrong password answers 'D' and leaves the IP unchanged, but the call still returns
        // code 0.
        if (!d->Password.empty() && parts[1] != d->Password) {
            answer = 'D';
            status = "Password required";
        } else {
            d->Ip = parts[2];
            status = "IP address changed";
        }
    } else if (!d) {
        return {kCommandFailed, "Not connected", ""};
    } else if (command == "B") {
        status = "Device buzzed";
    } else if (command == "EC" || command == "E") {
        // A new MAC takes effect as the device starts again.
        if (!d->NewMac.empty())
            d->Mac = std::exchange(d->NewMac, std::string());
        status = "Device reboots";
    } else if (!command.empty() && command[0] == 'H') {
        // Kept until the reboot that follows: the device still answers at
        // its old MAC until then.
        d->NewMac = std::string(command.substr(1));
        status = "MAC address changed";
    } else {
        answer = '?';
        status = "Unknown command";
    }
    // A configured Reply replaces the answer letter for every command that reached a device,
    // unknown ones included.
    if (d && !d->Reply.empty())
        answer = d->Reply[0];
    return {0, status, std::string(1, answer)};
}

bool TFleet::Accepts(const TDevice& device, std::string_view path, int kind) {
    // Only kinds 0, 7 and 8 are accepted, and the path must name an existing regular file. Its
    // extension, without the dot, is refused when it matches a Refuse entry ignoring case.
    if (kind != 0 && kind != 7 && kind != 8)
        return false;
    std::error_code ec;
    const std::filesystem::path p{std::string(path)};
    if (!std::filesystem::is_regular_file(p, ec))
        return false;
    std::string ext = p.extension().string();
    if (!ext.empty())
        ext.erase(0, 1);
    for (const auto& r : device.Refuse)
        if (SameIgnoringCase(r, ext))
            return false;
    return true;
}

// With no configured load result, the upload succeeds. Code 1223 reads as a cancel; any other code
// reads as a rejection that carries the code.
TOutcome TFleet::LoadResult(const TDevice& device) {
    const int code = device.Load.value_or(0);
    if (code == 0)
        return {0, "Upload completed"};
    if (code == 1223)
        return {code, "Upload cancelled"};
    return {code, "The device rejected the upload (error " + std::to_string(code) + ")"};
}

} // namespace devaccess
